#pragma once

#include "deviceinfo.h"

#include <QAbstractListModel>
#include <QList>

class ConnectedController;
class DesktopControllerDiscovery;

// The desktop controllers found on the network (QML desktopController). It is the
// first user of the processor session and the network watchdog, and relays their
// state to its pages.
class DesktopControllerListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Roles
    {
        ClassName = Qt::UserRole + 1,
        InstanceName,
        IPAddress,
        SoftwareVersion,
        NodeAddress,
        IsFWUploaded
    };

    explicit DesktopControllerListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    ConnectedController* connectedController() const { return m_connected; }
    DesktopControllerDiscovery* discovery() const { return m_discovery; }

    // Ends everything that belongs to the processor connection; harmless to repeat.
    Q_INVOKABLE void processorDisconnected();

signals:
    void authenticated(bool status);
    void connectionTimeOut();
    void networkAvailableChanged(bool available);

private:
    QList<DeviceInfo> m_rows;
    ConnectedController* m_connected = nullptr;
    DesktopControllerDiscovery* m_discovery = nullptr;
};
