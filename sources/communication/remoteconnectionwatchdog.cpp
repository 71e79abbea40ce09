/*
 * Keeps an authenticated processor session busy with a periodic GET of m_pollPath and turns its
 * silence into a single connectionLost signal. Authentication starts the repoll timer, and each
 * timeout asks PollWatch whether to send, wait or give up. The first record after a poll marks it
 * answered and detaches the listener. Disconnects and client-side loss only stop polling.
 * onConnectionLost clears the availability flag first, so the signal goes out once per session.
 */
#include "communication/remoteconnectionwatchdog.h"

#include "communication/clientconnectionwatchdog.h"
#include "base/constants.h"
#include "communication/tcpclient.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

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
    // With no path or no live session, polling stops and any awaited poll is dropped, so a later
    // session starts clean.
    if (m_pollPath.isEmpty() || !session->isConnected()) {
        stopPolling();
        return;
    }
    // The timer's current interval feeds the stall check, so setPollInterval changes that check
    // too.
    switch (m_polls.tick(m_repollTimer->interval())) {
    case PollWatch::Tick::Wait:
        return;
    case PollWatch::Tick::Lost:
        qDebug() << Q_FUNC_INFO << "no answer to" << PollWatch::MissedLimit << "polls";
        stopPolling();
        // Goes through onConnectionLost, so the signal fires only if the session still counted as
        // available.
        onConnectionLost();
        return;
    case PollWatch::Tick::Poll:
        break;
    }
    // Any record proves the processor alive; listen only until the first one.
    connect(session, &TCPClient::dataAvailable, this, &RemoteConnectionWatchDog::onPollAnswered,
            Qt::UniqueConnection);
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
    // Stopping first clears any poll the previous session left awaited before the timer restarts.
    stopPolling();
    m_polls.reset();
    m_repollTimer->start();
}

void RemoteConnectionWatchDog::onPollAnswered()
{
    m_polls.answered();
    disconnect(TCPClient::instance(), &TCPClient::dataAvailable, this, &RemoteConnectionWatchDog::onPollAnswered);
}

void RemoteConnectionWatchDog::stopPolling()
{
    m_repollTimer->stop();
    // An awaited poll still has its dataAvailable listener attached; onPollAnswered detaches it
    // and clears the misses.
    if (m_polls.awaiting())
        onPollAnswered();
}

void RemoteConnectionWatchDog::onSessionClosed()
{
    m_connectionAvailable = false;
    stopPolling();
}

void RemoteConnectionWatchDog::onConnectionLost()
{
    if (!m_connectionAvailable)
        return;
    m_connectionAvailable = false;
    stopPolling();
    emit connectionLost();
}

void RemoteConnectionWatchDog::onDisconnected()
{
    stopPolling();
}

void RemoteConnectionWatchDog::onClientConnectionLost()
{
    stopPolling();
}

void RemoteConnectionWatchDog::onRepollTimeout()
{
    sendDataRequest();
}
