#pragma once

#include "communication/deviceinfo.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

class QSignalMapper;
class QTimer;
class QUdpSocket;

// Finds devices of one class on the local IPv4 networks: broadcasts the
// discovery query on UDP from every usable local address, collects the answers
// until the network has been quiet for one window, reports them and starts
// over. Also probes one address and sends one-shot "set" lines.
//
// This class accepts processors; DesktopControllerDiscovery accepts desktop
// controllers.
class DeviceDiscovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultScanWindowMs = 10000;
    static constexpr int DefaultProbeTimeoutMs = 10000;

    explicit DeviceDiscovery(QObject* parent = nullptr);
    ~DeviceDiscovery() override;

    QString acceptedClassName() const { return m_className; }

    void startScanning();
    // Stops reporting; the sockets of the last cycle stay open.
    void stopScanning();
    // Ends broadcasting and asks one address; scanning does not resume by itself.
    void getDeviceDetailsForIP(const QString& ip);
    // Drops a pending probe: nothing is reported for it any more.
    void ignoreDeviceDetailsResponse();
    // While set, a probe that times out reports nothing.
    void waitForPassword(bool wait);
    // One unacknowledged "set" line to ip. Refused when path or value holds
    // CR, LF or a double quote: the protocol has no escaping.
    void sendUDPMessge(const QString& path, const QString& ip, const QString& value);

    // Quiet time that closes a scan window, and the probe's time-out.
    void setScanWindow(int ms) { m_scanWindowMs = ms; }
    int scanWindow() const { return m_scanWindowMs; }
    void setProbeTimeout(int ms) { m_probeTimeoutMs = ms; }
    int probeTimeout() const { return m_probeTimeoutMs; }

signals:
    void deviceList(const QMap<QString, DeviceInfo>& devices);
    void noDeviceFound();
    void deviceConfirmed(const QString& deviceType);
    void invalidIP();

protected:
    DeviceDiscovery(const QString& className, QObject* parent);

protected slots:
    void onTimeout();
    void onReadyRead(QObject* sender);
    void onReadyReadForManual();
    void cancelDeviceDetailsRequest();

private:
    void startBroadcasting();
    void stopBroadcasting();
    void closeBroadcastSockets();
    void broadcastDatagram();
    bool parseDatagram(const QString& text, DeviceInfo& record) const;
    void endProbe();

    const QString m_className;
    QByteArray m_discoveryCommand;
    QStringList m_answerCommands;

    QList<QPair<QUdpSocket*, QHostAddress>> m_broadcastSockets;
    DeviceInfoMap m_foundDevices;
    QTimer* m_scanTimer = nullptr;
    QSignalMapper* m_mapper = nullptr;
    bool m_scanning = false;

    QUdpSocket* m_probeSocket = nullptr;
    QTimer* m_probeTimer = nullptr;
    QHostAddress m_probeAddress;
    bool m_probePending = false;

    QUdpSocket* m_setSocket = nullptr;
    bool m_waitForPassword = false;

    int m_scanWindowMs = DefaultScanWindowMs;
    int m_probeTimeoutMs = DefaultProbeTimeoutMs;
};
