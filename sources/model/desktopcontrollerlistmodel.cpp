#include "model/desktopcontrollerlistmodel.h"

#include "communication/clientconnectionwatchdog.h"
#include "model/connectedcontroller.h"
#include "communication/discovercontroller.h"
#include "communication/tcpclient.h"

#include <QDebug>

DesktopControllerListModel::DesktopControllerListModel(QObject* parent)
    : DeviceInfoListModel(parent)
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

void DesktopControllerListModel::processorDisconnected()
{
    qDebug() << Q_FUNC_INFO;
    m_discovery->stopScanning();
    clear();
    m_connected->clear();
}
