/*
 * Finds processors on the local network over UDP. Each scan cycle opens one socket per broadcast
 * address of every usable IPv4 interface and sends the discovery query to each of them. It gathers
 * the parsed answers, keyed by sender address, until the single-shot window timer fires, then
 * reports the list and, while scanning, starts a new cycle. A QSignalMapper routes every broadcast
 * socket's readyRead to onReadyRead along with that socket. Separately, one probe socket asks a
 * single address for its details under its own timeout, and another socket sends one-off set
 * lines.
 */
#include "communication/devicediscovery.h"

#include "base/constants.h"
#include "base/persistency.h"
#include "communication/discoveryanswer.h"
#include "communication/tcpclient.h"

#include <QNetworkProxy>
#include <QDebug>
#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QSignalMapper>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>

DeviceDiscovery::DeviceDiscovery(QObject* parent)
    : DeviceDiscovery(TARGET_HARDWARE_CLASS_NAME, parent)
{
}

DeviceDiscovery::DeviceDiscovery(const QString& className, QObject* parent)
    : QObject(parent)
    , m_className(className)
{
    // The query is built once, each line in Latin-1 and ended by a line feed, and every broadcast
    // and probe sends it unchanged.
    for (const QString& line : discoveryQueryLines())
        m_discoveryCommand += line.toLatin1() + '\n';

    m_scanTimer = new QTimer(this);
    m_scanTimer->setObjectName(QStringLiteral("scanWindowTimer"));
    m_scanTimer->setSingleShot(true);
    m_scanTimer->setTimerType(Qt::PreciseTimer);
    m_mapper = new QSignalMapper(this);
}

DeviceDiscovery::~DeviceDiscovery()
{
    // Closes the broadcast sockets; the probe socket and the timers are children of this object
    // and go with it.
    stopBroadcasting();
    if (m_setSocket) {
        m_setSocket->disconnect();
        delete m_setSocket;
        m_setSocket = nullptr;
    }
}

void DeviceDiscovery::startScanning()
{
    // UniqueConnection keeps repeated startScanning calls from running onTimeout more than once
    // per window.
    connect(m_scanTimer, &QTimer::timeout, this, &DeviceDiscovery::onTimeout, Qt::UniqueConnection);
    m_scanning = true;
    startBroadcasting();
}

void DeviceDiscovery::stopScanning()
{
    m_scanning = false;
    // The broadcast sockets stay open: onReadyRead still takes their answers but announces no
    // device while m_scanning is false.
    disconnect(m_scanTimer, &QTimer::timeout, nullptr, nullptr);
    m_scanTimer->stop();
}

void DeviceDiscovery::closeBroadcastSockets()
{
    for (const auto& pair : qAsConst(m_broadcastSockets)) {
        QUdpSocket* socket = pair.first;
        socket->disconnect();
        socket->close();
        // The mapper must hold no mapping to a socket that is about to be deleted.
        m_mapper->removeMappings(socket);
        // Teardown may run inside one of this socket's own signals.
        socket->deleteLater();
    }
    m_broadcastSockets.clear();
    // This drops all of the mapper's connections; startBroadcasting makes its connection again.
    disconnect(m_mapper, nullptr, nullptr, nullptr);
}

void DeviceDiscovery::startBroadcasting()
{
    // Sockets are rebuilt every cycle, so interfaces that appeared or vanished since the last
    // cycle are followed.
    closeBroadcastSockets();

    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& iface : interfaces) {
        const auto flags = iface.flags();
        if (!iface.isValid() || !flags.testFlag(QNetworkInterface::IsUp)
            || !flags.testFlag(QNetworkInterface::IsRunning) || !flags.testFlag(QNetworkInterface::CanBroadcast)
            || flags.testFlag(QNetworkInterface::IsLoopBack) || flags.testFlag(QNetworkInterface::IsPointToPoint))
            continue;

        const auto entries = iface.addressEntries();
        for (const QNetworkAddressEntry& entry : entries) {
            const QHostAddress broadcast = entry.broadcast();
            // Entries that share a broadcast address get one socket, bound to the first such
            // entry's address.
            const bool known = std::any_of(m_broadcastSockets.cbegin(), m_broadcastSockets.cend(),
                                           [&](const auto& pair) { return pair.second == broadcast; });
            if (known)
                continue;
            const QHostAddress ip = entry.ip();
            if (ip.isNull() || ip.isLoopback() || ip.protocol() != QAbstractSocket::IPv4Protocol
                || broadcast.isNull())
                continue;

            auto* socket = new QUdpSocket(this);
            socket->setProxy(QNetworkProxy::NoProxy);
            // Binding to the interface's own address on an ephemeral port sends the query out of
            // that interface and brings answers back to this socket; a failed bind is only logged,
            // and the socket is used anyway.
            if (!socket->bind(ip, 0))
                qDebug() << Q_FUNC_INFO << "bind to" << ip.toString() << "failed:" << socket->errorString();
            socket->setMulticastInterface(iface);
            socket->open(QIODevice::ReadWrite);
            connect(socket, &QUdpSocket::readyRead, m_mapper, qOverload<>(&QSignalMapper::map));
            m_mapper->setMapping(socket, socket);
            m_broadcastSockets.append(qMakePair(socket, broadcast));
        }
    }

    connect(m_mapper, &QSignalMapper::mappedObject, this, &DeviceDiscovery::onReadyRead, Qt::UniqueConnection);
    m_waitForPassword = false;
    broadcastDatagram();
    // The window is counted from after the query was sent.
    m_scanTimer->start(m_scanWindowMs);
}

void DeviceDiscovery::stopBroadcasting()
{
    m_scanning = false;
    disconnect(m_scanTimer, &QTimer::timeout, nullptr, nullptr);
    m_scanTimer->stop();
    closeBroadcastSockets();
}

void DeviceDiscovery::broadcastDatagram()
{
    m_waitForPassword = false;
    // Every cycle starts with empty results and an empty list of who holds places under the cap.
    m_foundDevices.clear();
    m_newcomers.clear();
    m_returned.clear();
    m_deviceCapLogged = false;
    const QHostAddress stored(Persistency().value(IPADDRESS, QString()).toString());
    // The stored address is read again each cycle; anything that is not IPv4 leaves no stored
    // address.
    m_storedAddress = stored.protocol() == QAbstractSocket::IPv4Protocol ? stored.toString() : QString();
    // Measures the whole cycle, so extensions of the window in onReadyRead stay within
    // MaxWindowsPerCycle windows.
    m_cycleClock.start();
    for (const auto& pair : qAsConst(m_broadcastSockets)) {
        qDebug().noquote() << Q_FUNC_INFO << pair.first->localAddress().toString() << "->" << pair.second.toString()
                           << m_discoveryCommand.size() << "bytes";
        pair.first->writeDatagram(m_discoveryCommand, pair.second, DEVICE_PORT);
    }
}

void DeviceDiscovery::onReadyRead(QObject* sender)
{
    auto* socket = qobject_cast<QUdpSocket*>(sender);
    if (!socket)
        return;

    QStringList answered;
    while (socket->hasPendingDatagrams()) {
        // Datagrams longer than MaxDatagramBytes are cut to that length.
        const QNetworkDatagram datagram = socket->receiveDatagram(MaxDatagramBytes);
        if (takeAnswer(datagram))
            answered << datagram.senderAddress().toString();
    }
    if (answered.isEmpty())
        return;
    // Only an accepted answer keeps the window open, and only for so long.
    if (m_scanTimer->isActive()) {
        const qint64 left = qint64(m_scanWindowMs) * MaxWindowsPerCycle - m_cycleClock.elapsed();
        // The timer restarts with whatever is left of the cycle's budget, at most one window and
        // at least zero; for example, with a 1000 ms window and a cap of three windows, an answer
        // at 2600 ms leaves 400 ms, an answer at 500 ms gets the full 1000 ms, and one past the
        // cap fires the timer at once.
        m_scanTimer->start(int(qBound<qint64>(0, left, m_scanWindowMs)));
    }
    emit answerReceived();
    // Receivers may stop the scan meanwhile: what it no longer holds is not told.
    for (const QString& key : qAsConst(answered)) {
        if (!m_scanning)
            break;
        // A later datagram in the same batch may already have taken this sender's place under the
        // cap.
        const auto found = m_foundDevices.constFind(key);
        if (found == m_foundDevices.cend())
            continue;
        const DeviceInfo device = *found;
        emit deviceAnswered(device);
    }
}

bool DeviceDiscovery::takeAnswer(const QNetworkDatagram& datagram)
{
    const QHostAddress from = datagram.senderAddress();
    if (from.isNull() || from.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    QByteArray bytes = datagram.data();
    // The answer's text ends at its first NUL byte.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    const QString key = from.toString();

    DeviceInfo record;
    record.IPAddress = key;
    if (!parseDatagram(QString::fromUtf8(bytes), record))
        return false;
    const auto found = m_foundDevices.find(key);
    // A repeated answer from a known sender refreshes its name and node address and still counts
    // as accepted.
    if (found != m_foundDevices.end()) {
        found->InstanceName = record.InstanceName;
        found->NodeAddress = record.NodeAddress;
        return true;
    }
    const bool stored = key == m_storedAddress;
    const bool returned = !stored && m_listed.contains(key);
    // Once the cap is reached, a stored sender takes a newcomer's place, or else a returned
    // sender's; a returned sender takes only a newcomer's place; a newcomer is rejected, with a
    // warning logged once per cycle.
    if (m_foundDevices.size() >= MaxDevices) {
        // The newest newcomer gives up its place; for the stored processor, if
        // none is left, the newest sender of the last report.
        QStringList* giver = !m_newcomers.isEmpty() ? &m_newcomers : stored ? &m_returned : nullptr;
        if (!(stored || returned) || !giver || giver->isEmpty()) {
            if (!m_deviceCapLogged)
                qWarning().noquote() << "Discovery: more than" << MaxDevices
                                     << "devices answered; the others are ignored until the next scan.";
            m_deviceCapLogged = true;
            return false;
        }
        m_foundDevices.remove(giver->takeLast());
    }
    // The stored address joins neither list, so it never gives up its place.
    m_foundDevices.insert(key, record);
    if (returned)
        m_returned.append(key);
    else if (!stored)
        m_newcomers.append(key);
    return true;
}

bool DeviceDiscovery::parseDatagram(const QString& text, DeviceInfo& record) const
{
    return parseDiscoveryAnswer(text, m_className, record);
}

void DeviceDiscovery::onTimeout()
{
    // The addresses of this report are the ones the next cycle treats as returned.
    m_listed.clear();
    for (auto it = m_foundDevices.cbegin(); it != m_foundDevices.cend(); ++it)
        m_listed.insert(it.key());
    // The list is emitted even when it is empty, followed by noDeviceFound.
    emit deviceList(m_foundDevices);
    if (m_foundDevices.isEmpty())
        emit noDeviceFound();
    // A receiver may have stopped scanning or started a probe meanwhile.
    if (m_scanning)
        startBroadcasting();
}

void DeviceDiscovery::getDeviceDetailsForIP(const QString& ip)
{
    m_waitForPassword = false;
    stopBroadcasting();

    if (!m_probeSocket) {
        m_probeSocket = new QUdpSocket(this);
        m_probeSocket->setObjectName(QStringLiteral("probeSocket"));
        m_probeSocket->setProxy(QNetworkProxy::NoProxy);
        // Bound to any IPv4 address, so answers arriving on any interface reach this socket.
        m_probeSocket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
        m_probeTimer = new QTimer(this);
        m_probeTimer->setObjectName(QStringLiteral("probeTimer"));
        m_probeTimer->setSingleShot(true);
        m_probeTimer->setTimerType(Qt::PreciseTimer);
    }
    // Late answers to an earlier probe must not count for this one.
    while (m_probeSocket->hasPendingDatagrams())
        m_probeSocket->receiveDatagram();

    // cancelDeviceDetailsRequest and ignoreDeviceDetailsResponse cut readyRead, so each probe
    // connects it again; UniqueConnection stops duplicates.
    connect(m_probeSocket, &QUdpSocket::readyRead, this, &DeviceDiscovery::onReadyReadForManual,
            Qt::UniqueConnection);
    connect(m_probeTimer, &QTimer::timeout, this, &DeviceDiscovery::cancelDeviceDetailsRequest,
            Qt::UniqueConnection);

    m_probeAddress = QHostAddress(ip);
    m_probePending = true;
    if (m_probeAddress.isNull()) {
        qDebug().noquote() << Q_FUNC_INFO << "not an address:" << ip;
    } else {
        qDebug().noquote() << Q_FUNC_INFO << "probe" << m_probeAddress.toString() << m_discoveryCommand.size()
                           << "bytes";
        m_probeSocket->writeDatagram(m_discoveryCommand, m_probeAddress, DEVICE_PORT);
    }
    // The timer runs even for an address that could not be parsed, so the timeout path still ends
    // that probe.
    m_probeTimer->start(m_probeTimeoutMs);
}

void DeviceDiscovery::onReadyReadForManual()
{
    while (m_probeSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_probeSocket->receiveDatagram();
        // Datagrams arriving while no probe is pending are read and thrown away.
        if (!m_probePending)
            continue;
        // The comparison also matches an IPv4-mapped IPv6 form of the same address.
        if (!datagram.senderAddress().isEqual(m_probeAddress, QHostAddress::ConvertV4MappedToIPv4)) {
            qDebug().noquote() << Q_FUNC_INFO << "ignored answer from" << datagram.senderAddress().toString();
            continue;
        }

        // Ending the probe first means only one of deviceConfirmed or invalidIP is emitted per
        // probe; later datagrams in this loop are drained and ignored.
        endProbe();
        QByteArray bytes = datagram.data().left(MaxDatagramBytes);
        const int nul = bytes.indexOf('\0');
        if (nul >= 0)
            bytes.truncate(nul);
        DeviceInfo record;
        record.IPAddress = m_probeAddress.toString();
        if (parseDatagram(QString::fromUtf8(bytes), record))
            emit deviceConfirmed(record.SoftwareVersion);
        else
            emit invalidIP();
    }
}

void DeviceDiscovery::endProbe()
{
    m_probePending = false;
    if (m_probeTimer) {
        disconnect(m_probeTimer, &QTimer::timeout, nullptr, nullptr);
        m_probeTimer->stop();
    }
    // The socket stays connected: reading drains what still comes, so a later
    // probe is told of its own answers.
}

void DeviceDiscovery::cancelDeviceDetailsRequest()
{
    endProbe();
    if (m_probeSocket)
        disconnect(m_probeSocket, &QUdpSocket::readyRead, nullptr, nullptr);
    // invalidIP is held back once waitForPassword(true) has been called;
    // ignoreDeviceDetailsResponse is the variant that never emits it.
    if (!m_waitForPassword)
        emit invalidIP();
}

void DeviceDiscovery::ignoreDeviceDetailsResponse()
{
    endProbe();
    if (m_probeSocket)
        disconnect(m_probeSocket, &QUdpSocket::readyRead, nullptr, nullptr);
}

void DeviceDiscovery::waitForPassword(bool wait)
{
    m_waitForPassword = wait;
}

void DeviceDiscovery::sendUDPMessge(const QString& path, const QString& ip, const QString& value)
{
    // The same rule as for the session's requests.
    DataFromDevice request;
    request.command = SET;
    request.path = path;
    request.stringValue = value;
    if (!TCPClient::isSafeRequest(request)) {
        qDebug() << Q_FUNC_INFO << "refused: path or value holds CR, LF or a double quote";
        return;
    }
    const QHostAddress target(ip);
    // The line is built as: set "path" "value" followed by a line feed, one line per datagram sent
    // to DEVICE_PORT; an unparsable target is logged and then sends nothing.
    const QByteArray line = QStringLiteral("%1 \"%2\" \"%3\"\n").arg(SET, path, value).toUtf8();
    qDebug().noquote() << Q_FUNC_INFO << ip << line.trimmed();
    if (target.isNull())
        return;
    if (!m_setSocket) {
        // Created on first use and reused for every later set line.
        m_setSocket = new QUdpSocket(this);
        m_setSocket->setProxy(QNetworkProxy::NoProxy);
        m_setSocket->bind(QHostAddress(QHostAddress::AnyIPv4), 0);
    }
    m_setSocket->writeDatagram(line, target, DEVICE_PORT);
}
