/*
 * Polls the host's interfaces on a single-shot timer and reports whether any could reach a network
 * over IPv4. Each poll takes the list from the replaceable source, or from the platform when none
 * is set, tests it, and re-arms the timer.
 */
#include "communication/clientconnectionwatchdog.h"

#include <QCoreApplication>
#include <QNetworkInterface>
#include <QTimer>

namespace {
// Empty at start, which means hostInterfaces() is used.
ClientConnectionWatchDog::InterfaceSource s_interfaceSource;
}

ClientConnectionWatchDog* ClientConnectionWatchDog::instance()
{
    return Singleton<ClientConnectionWatchDog>::instance();
}

ClientConnectionWatchDog::ClientConnectionWatchDog()
{
    m_pollTimer = new QTimer(this);
    m_pollTimer->setSingleShot(true);
    connect(m_pollTimer, &QTimer::timeout, this, &ClientConnectionWatchDog::onPollingTimeout);
    // The first poll comes one interval after construction; until then networkAvailable reports
    // true.
    m_pollTimer->start(m_pollIntervalMs);
}

QList<NetworkInterfaceFacts> ClientConnectionWatchDog::hostInterfaces()
{
    QList<NetworkInterfaceFacts> result;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        NetworkInterfaceFacts facts;
        const auto flags = iface.flags();
        facts.valid = iface.isValid();
        facts.up = flags.testFlag(QNetworkInterface::IsUp);
        facts.running = flags.testFlag(QNetworkInterface::IsRunning);
        facts.loopback = flags.testFlag(QNetworkInterface::IsLoopBack);
        facts.pointToPoint = flags.testFlag(QNetworkInterface::IsPointToPoint);
        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries)
            facts.addresses.append(entry.ip());
        result.append(facts);
    }
    return result;
}

void ClientConnectionWatchDog::setInterfaceSource(InterfaceSource source)
{
    s_interfaceSource = std::move(source);
}

bool ClientConnectionWatchDog::isConnectedToNetwork(const QList<NetworkInterfaceFacts>& interfaces)
{
    for (const NetworkInterfaceFacts& iface : interfaces) {
        // Only a valid, up, running interface that is neither loopback nor point-to-point counts,
        // and it needs a non-null, non-loopback IPv4 address; an interface with only IPv6
        // addresses gives false.
        if (!iface.valid || !iface.up || !iface.running || iface.loopback || iface.pointToPoint)
            continue;
        for (const QHostAddress& address : iface.addresses) {
            if (!address.isNull() && !address.isLoopback()
                && address.protocol() == QAbstractSocket::IPv4Protocol)
                return true;
        }
    }
    return false;
}

bool ClientConnectionWatchDog::isConnectedToNetwork()
{
    return isConnectedToNetwork(s_interfaceSource ? s_interfaceSource() : hostInterfaces());
}

bool ClientConnectionWatchDog::networkAvailable() const
{
    return m_networkAvailable;
}

void ClientConnectionWatchDog::setPollInterval(int ms)
{
    m_pollIntervalMs = ms;
    // Inside onPollingTimeout the single-shot timer is inactive; the restart at its end picks up
    // the new interval.
    if (m_pollTimer->isActive())
        m_pollTimer->start(m_pollIntervalMs);
}

void ClientConnectionWatchDog::onPollingTimeout()
{
    const bool available = isConnectedToNetwork();
    if (available != m_networkAvailable) {
        m_networkAvailable = available;
        emit networkAvailableChanged(available);
    }
    // Repeated on every poll while unavailable, not only on the change.
    if (!m_networkAvailable)
        emit connectionLost();
    // Re-armed after the check, so the interval runs from the end of each poll.
    m_pollTimer->start(m_pollIntervalMs);
}
