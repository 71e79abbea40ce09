#pragma once

#include "communication/deviceinfo.h"

#include <QAbstractListModel>
#include <QList>

// A list of device records with one role per field; rows come and go one by one.
class DeviceInfoListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        ClassName = Qt::UserRole + 1,
        InstanceName,
        IPAddress,
        SoftwareVersion,
        HardwareVersion,
        NodeAddress,
        IsFWUploaded
    };

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void clear();

    // A record's field for one of the roles above, and the role names.
    static QVariant field(const DeviceInfo& record, int role);
    static QHash<int, QByteArray> fieldRoleNames();

protected:
    explicit DeviceInfoListModel(QObject* parent = nullptr);

    QList<DeviceInfo> m_rows;
};
