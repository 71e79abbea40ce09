#pragma once

#include "communication/deviceinfo.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>

class QNetworkDatagram;
class QSignalMapper;
class QTimer;
class QUdpSocket;

// Finds devices of one class on the local IPv4 networks: broadcasts the
// discovery query on UDP from every usable local address, collects the answers
// until no accepted answer has come for one window (at most MaxWindowsPerCycle
// windows in all), reports them and starts over. Other datagrams change
// nothing. A window keeps at most MaxDevices devices. Once it is full, the
// processor at the stored address ("Dev/IPAddress") always takes a place: a
// newcomer's, or if none is left, that of another device of the last report;
// a device of the last report that answers again takes a newcomer's place if
// one is left; other new senders are dropped. Also probes one address and
// sends one-shot "set" lines.
//
// This class accepts processors; DesktopControllerDiscovery accepts desktop
// controllers.
class DeviceDiscovery : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultScanWindowMs = 10000;
    static constexpr int DefaultProbeTimeoutMs = 10000;
    // Answers make a window last at most this many quiet times.
    static constexpr int MaxWindowsPerCycle = 3;
    // Devices kept per window; further new senders are ignored until the next one.
    static constexpr int MaxDevices = 256;
    // Bytes of a datagram looked at; an answer is far shorter.
    static constexpr int MaxDatagramBytes = 4096;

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
    // A device answered the scan; it is reported with the window's end.
    void answerReceived();
    // The record of a device that answered the scan under way, as it stands
    // now (a device the window's cap drops later is not in the report).
    void deviceAnswered(const DeviceInfo& device);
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
    // Stores or updates the sender's record; false when the datagram is no accepted answer.
    bool takeAnswer(const QNetworkDatagram& datagram);
    void endProbe();

    const QString m_className;
    QByteArray m_discoveryCommand;

    QList<QPair<QUdpSocket*, QHostAddress>> m_broadcastSockets;
    DeviceInfoMap m_foundDevices;
    // This window's senders other than the stored processor, in arrival
    // order: those not in the last report, and those of it that answered again.
    QStringList m_newcomers;
    QStringList m_returned;
    // The addresses of the last report, and the stored processor address.
    QSet<QString> m_listed;
    QString m_storedAddress;
    QTimer* m_scanTimer = nullptr;
    // Started at each broadcast: answers keep a window open only so long.
    QElapsedTimer m_cycleClock;
    bool m_deviceCapLogged = false;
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
