#pragma once

#include "base/singleton.h"

#include <QHostAddress>
#include <QList>
#include <QObject>

#include <functional>

class QTimer;

// What the network test needs to know of one host interface.
struct NetworkInterfaceFacts
{
    bool valid = false;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool pointToPoint = false;
    QList<QHostAddress> addresses;
};

// Watches the host: is any usable IPv4 interface there? Polls every 5 s and
// repeats connectionLost() on every poll while there is none.
class ClientConnectionWatchDog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool networkAvailable READ networkAvailable NOTIFY networkAvailableChanged)
public:
    static constexpr int DefaultPollIntervalMs = 5000;
    using InterfaceSource = std::function<QList<NetworkInterfaceFacts>()>;

    static ClientConnectionWatchDog* instance();

    static bool isConnectedToNetwork();
    static bool isConnectedToNetwork(const QList<NetworkInterfaceFacts>& interfaces);
    // The host's interfaces as the platform lists them.
    static QList<NetworkInterfaceFacts> hostInterfaces();
    // Replaces the interface enumeration (tests); an empty function restores the host's.
    static void setInterfaceSource(InterfaceSource source);

    bool networkAvailable() const;
    // Interval of the following polls; the running poll is re-armed with it.
    void setPollInterval(int ms);

signals:
    void networkAvailableChanged(bool available);
    void connectionLost();

public slots:
    void onPollingTimeout();

private:
    ClientConnectionWatchDog();
    friend class Singleton<ClientConnectionWatchDog>;

    bool m_networkAvailable = true;
    int m_pollIntervalMs = DefaultPollIntervalMs;
    QTimer* m_pollTimer = nullptr;
};
