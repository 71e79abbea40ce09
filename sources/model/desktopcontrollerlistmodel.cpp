#include "desktopcontrollerlistmodel.h"

#include "clientconnectionwatchdog.h"
#include "connectedcontroller.h"
#include "discovercontroller.h"
#include "tcpclient.h"

#include <QDebug>

DesktopControllerListModel::DesktopControllerListModel(QObject* parent)
    : QAbstractListModel(parent)
{
    m_discovery = new DesktopControllerDiscovery(this);
    m_connected = new ConnectedController(this);
    TCPClient* session = TCPClient::instance();
    connect(session, &TCPClient::authenticated, this, &DesktopControllerListModel::authenticated);
    connect(session, &TCPClient::timeOutError, this, &DesktopControllerListModel::connectionTimeOut);
    connect(session, &TCPClient::connectionLost, this, &DesktopControllerListModel::connectionTimeOut);
    connect(ClientConnectionWatchDog::instance(), &ClientConnectionWatchDog::networkAvailableChanged, this,
            &DesktopControllerListModel::networkAvailableChanged);
}

int DesktopControllerListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

QVariant DesktopControllerListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const DeviceInfo& row = m_rows.at(index.row());
    switch (role) {
    case ClassName: return row.ClassName;
    case InstanceName: return row.InstanceName;
    case IPAddress: return row.IPAddress;
    case SoftwareVersion: return row.SoftwareVersion;
    case NodeAddress: return row.NodeAddress;
    case IsFWUploaded: return row.IsFWUploaded;
    default: return QVariant();
    }
}

QHash<int, QByteArray> DesktopControllerListModel::roleNames() const
{
    return {{ClassName, "ClassName"},         {InstanceName, "InstanceName"}, {IPAddress, "IPAddress"},
            {SoftwareVersion, "SoftwareVersion"}, {NodeAddress, "NodeAddress"}, {IsFWUploaded, "IsFWUploaded"}};
}

void DesktopControllerListModel::processorDisconnected()
{
    qDebug() << Q_FUNC_INFO;
    m_discovery->stopScanning();
    for (int row = m_rows.size() - 1; row >= 0; --row) {
        beginRemoveRows(QModelIndex(), row, row);
        m_rows.removeAt(row);
        endRemoveRows();
    }
    m_connected->clear();
}
