#pragma once

#include "deviceinfo.h"

#include <QAbstractListModel>
#include <QList>

// The desktop controllers with an open session.
class ConnectedController : public QAbstractListModel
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

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void clear();

private:
    QList<DeviceInfo> m_rows;
};
