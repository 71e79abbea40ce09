#pragma once

#include "model/deviceinfolistmodel.h"

// The desktop controllers whose session has come up, with the result of the
// last firmware transfer to each (QML connectedController). Only the
// controller list changes it.
class ConnectedController : public DeviceInfoListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        ClassName = Qt::UserRole + 1,
        InstanceName,
        IPAddress,
        SoftwareVersion,
        IsFWUploaded
    };

    explicit ConnectedController(QObject* parent = nullptr);

    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Lists a controller under the record's address; a listed one keeps its entry.
    void deviceAdded(const DeviceInfo& info);
    // Only the address of the record is used.
    void deviceRemoved(const DeviceInfo& info);
    // Shows a listed controller's new name.
    void deviceRenamed(const QString& ip, const QString& name);
    // Stores a transfer result text for a listed controller.
    void isFWUploaded(const QString& ip, const QString& text);
};
