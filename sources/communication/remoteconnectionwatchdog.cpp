#include "communication/remoteconnectionwatchdog.h"

#include "communication/clientconnectionwatchdog.h"
#include "base/constants.h"
#include "communication/tcpclient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

namespace {
}

RemoteConnectionWatchDog* RemoteConnectionWatchDog::instance()
{
    return Singleton<RemoteConnectionWatchDog>::instance();
}

RemoteConnectionWatchDog::RemoteConnectionWatchDog()
    : m_pollPath(QStringLiteral(R"(\\this\Node\AT\Class_Name)"))
{
    m_repollTimer = new QTimer(this);
    m_repollTimer->setInterval(DefaultPollIntervalMs);

    TCPClient* session = TCPClient::instance();
    connect(session, &TCPClient::authenticated, this, &RemoteConnectionWatchDog::onDevConnected);
    connect(m_repollTimer, &QTimer::timeout, this, &RemoteConnectionWatchDog::onRepollTimeout);
    connect(session, &TCPClient::disconnected, this, &RemoteConnectionWatchDog::onDisconnected);
    connect(session, &TCPClient::connectionLost, this, &RemoteConnectionWatchDog::onConnectionLost);
    connect(ClientConnectionWatchDog::instance(), &ClientConnectionWatchDog::connectionLost, this,
            &RemoteConnectionWatchDog::onClientConnectionLost);
}

RemoteConnectionWatchDog::~RemoteConnectionWatchDog()
{
    m_repollTimer->stop();
}

bool RemoteConnectionWatchDog::connectionAvailable() const
{
    return m_connectionAvailable;
}

void RemoteConnectionWatchDog::setPollInterval(int ms)
{
    m_repollTimer->setInterval(ms);
}

void RemoteConnectionWatchDog::sendDataRequest()
{
    TCPClient* session = TCPClient::instance();
    if (m_pollPath.isEmpty() || !session->isConnected()) {
        m_repollTimer->stop();
        return;
    }
    DataFromDevice request;
    request.command = GET;
    request.path = m_pollPath;
    session->sendRequest(request);
}

void RemoteConnectionWatchDog::onDevConnected(bool status)
{
    qDebug() << Q_FUNC_INFO << (status ? "true" : "false");
    if (!status)
        return;
    m_connectionAvailable = true;
    m_repollTimer->start();
}

void RemoteConnectionWatchDog::onConnectionLost()
{
    if (!m_connectionAvailable)
        return;
    m_connectionAvailable = false;
    m_repollTimer->stop();
    emit connectionLost();
}

void RemoteConnectionWatchDog::onDisconnected()
{
    m_repollTimer->stop();
}

void RemoteConnectionWatchDog::onClientConnectionLost()
{
    m_repollTimer->stop();
}

void RemoteConnectionWatchDog::onRepollTimeout()
{
    sendDataRequest();
}
