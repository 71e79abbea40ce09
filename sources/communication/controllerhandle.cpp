#include "communication/controllerhandle.h"

#include "base/constants.h"
#include "communication/controllerline.h"
#include "communication/discoveryanswer.h"
#include "communication/framedecoder.h"
#include "communication/metatypes.h"
#include "communication/socketqueue.h"
#include "communication/socketwrite.h"
#include "communication/tcpclient.h"

#include <QNetworkProxy>
#include <QDebug>
#include <QTcpSocket>
#include <QTimer>

#include <utility>

namespace {

const QString buttonBrightnessName = QStringLiteral("Button Brightness");
const QString controlledNodeName = QStringLiteral("Controlled Node");
const QString bassMgmtLockName = QStringLiteral("DisabelBMButton");
const QString soloLockName = QStringLiteral("DisabelSpeakerSoloButton");
const QString muteLockName = QStringLiteral("DisabelSpeakerMuteButton");

const QString attributeFolder = QStringLiteral(R"(\\this\Node\AT\)");

// An answer names the attribute with or without "\\this".
bool isAttribute(const QString& path, const QString& attribute)
{
    return path.endsWith(QStringLiteral(R"(\AT\)") + attribute);
}

int stallLimitMs = ControllerHandle::DefaultStallLimitMs;
int settleMs = ControllerHandle::SettleMs;
int pollIntervalMs = ControllerHandle::PollIntervalMs;

} // namespace

const QString ControllerHandle::InstanceNameAttribute = QStringLiteral("Instance_Name");
const QString ControllerHandle::NodeAddressAttribute = QStringLiteral("NodeAddress");

QString ControllerHandle::attributePath(const QString& attribute)
{
    return attributeFolder + attribute;
}

void ControllerHandle::askAttribute(const QString& attribute)
{
    DataFromDevice request;
    request.command = GET;
    request.path = attributePath(attribute);
    send(request);
}

void ControllerHandle::setPollInterval(int ms)
{
    pollIntervalMs = ms;
}

int ControllerHandle::pollInterval()
{
    return pollIntervalMs;
}

void ControllerHandle::setStallLimit(int ms)
{
    stallLimitMs = ms;
}

int ControllerHandle::stallLimit()
{
    return stallLimitMs;
}

void ControllerHandle::setSettleTime(int ms)
{
    settleMs = ms;
}

int ControllerHandle::settleTime()
{
    return settleMs;
}

ControllerHandle::ControllerHandle(QObject* parent)
    : QObject(parent)
{
    registerDeviceLinkMetaTypes();
    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(ConnectTimeoutMs);
    QObject::connect(m_connectTimer, &QTimer::timeout, this, &ControllerHandle::onTimedOut);

    m_deliveryTimer = new QTimer(this);
    m_deliveryTimer->setInterval(DeliveryCheckMs);
    QObject::connect(m_deliveryTimer, &QTimer::timeout, this, [this] { checkDelivery(); });

    m_receiveBuffer.clear();
    m_socket = new QTcpSocket(this);
    m_socket->setProxy(QNetworkProxy::NoProxy);
    // A controller that floods is read a bounded piece per pass.
    m_socket->setReadBufferSize(MaxPendingBytes);
    const auto unique = Qt::UniqueConnection;
    QObject::connect(m_socket, &QTcpSocket::connected, this, &ControllerHandle::onConnected, unique);
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, &ControllerHandle::onDisconnected, unique);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &ControllerHandle::onMessageReceived, unique);
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, &ControllerHandle::onError, unique);

    resetTransfer();
    // Every step of a transfer runs from the event loop, never inside the
    // socket's own signal.
    QObject::connect(this, &ControllerHandle::write, this, &ControllerHandle::onWrite, Qt::QueuedConnection);
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, &ControllerHandle::onBytesWritten,
                     Qt::QueuedConnection);
    QObject::connect(this, &ControllerHandle::showProgress, this, &ControllerHandle::onUploadProgress,
                     Qt::QueuedConnection);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &ControllerHandle::onReadyRead);
    QObject::connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) { m_sentOnConnection += bytes; });

    m_pollTimer = new QTimer(this);
    m_pollPath = attributePath(InstanceNameAttribute);
    QObject::connect(m_pollTimer, &QTimer::timeout, this, &ControllerHandle::onRepollTimeout);
}

ControllerHandle::~ControllerHandle()
{
    // Going away reports nothing; a transfer still running is reset.
    m_socket->disconnect();
    if (m_inProgress)
        resetConnection(*m_socket, m_watch);
    else
        closeWatchDescriptor(m_watch);
    m_watch = -1;
    delete m_socket;
    m_socket = nullptr;
}

bool ControllerHandle::isConnected() const
{
    return m_socket && m_socket->state() != QAbstractSocket::UnconnectedState;
}

void ControllerHandle::connect(const QString& hostAddress, qint16 messagePort)
{
    if (m_connectTimer->isActive())
        return;
    closeWithoutWaiting();
    m_hostAddress = hostAddress;
    m_port = messagePort;
    m_sentOnConnection = 0;
    m_connectTimer->start(ConnectTimeoutMs);
    qDebug().noquote() << QStringLiteral("Connecting to %1: %2").arg(m_hostAddress).arg(quint16(m_port));
    m_socket->connectToHost(m_hostAddress, quint16(m_port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void ControllerHandle::closeWithoutWaiting()
{
    // The close of a connection (its input dropped, a running transfer
    // failed and reset) as disconnectFromHost makes it.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        disconnectFromHost();
    // Still closing: what the system takes now goes out, and the close ends
    // there once nothing is left to write.
    if (m_socket->state() == QAbstractSocket::ClosingState)
        m_socket->flush();
    switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState:
        return;
    case QAbstractSocket::ClosingState:
        // A controller that stopped reading never lets the rest out: those
        // requests are dropped rather than waited for. What the system holds
        // still goes out before its close, and input is dropped first, so
        // that close is no reset either.
        qWarning().noquote() << "The connection to" << m_hostAddress << "could not close in order;"
                             << m_socket->bytesToWrite() << "bytes of requests were dropped unsent";
        dropPendingInput(*m_socket, MaxPendingBytes);
        break;
    default:
        // Looking up the host or connecting: nothing went out yet.
        break;
    }
    m_socket->abort();
}

void ControllerHandle::disconnectFromHost()
{
    m_connectTimer->stop();
    m_receiveBuffer.clear();
    m_pollTimer->stop();
    if (m_socket->state() == QAbstractSocket::UnconnectedState)
        return;
    // Cleared first: the socket may report the close from inside the call.
    for (DataFromDevice* reply : { &m_buttonBrightness, &m_controlledNode }) {
        reply->command.clear();
        reply->path.clear();
        reply->stringValue.clear();
    }
    if (m_inProgress) {
        failTransfer(QStringLiteral("The connection to the controller was closed."));
        return;
    }
    m_held.clear();
    dropPendingInput(*m_socket, MaxPendingBytes);
    m_socket->disconnectFromHost();
}

void ControllerHandle::send(const DataFromDevice& dataFormat)
{
    if (!TCPClient::isSafeRequest(dataFormat)) {
        qDebug() << Q_FUNC_INFO << "request refused: a line break or double quote in" << dataFormat.command
                 << dataFormat.path;
        return;
    }
    const auto state = m_socket->state();
    if (state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState)
        return;
    // On this connection a line now would become image bytes.
    if (m_inProgress) {
        holdRequest(dataFormat);
        return;
    }

    const QByteArray bytes = FrameDecoder::encodeMessage(dataFormat);
    if (!writeWhole(*m_socket, bytes)) {
        emit error(m_socket->errorString());
        return;
    }
    emit messageSent(bytes);
}

void ControllerHandle::holdRequest(const DataFromDevice& request)
{
    for (int i = 0; i < m_held.size(); ++i) {
        if (m_held.at(i).command == request.command && m_held.at(i).path == request.path) {
            m_held.removeAt(i);
            break;
        }
    }
    if (m_held.size() >= MaxHeldRequests) {
        qWarning().noquote() << "Request to" << m_hostAddress << "refused while the firmware goes out:"
                             << request.command << request.path;
        return;
    }
    qDebug().noquote() << "Request to" << m_hostAddress << "held until the firmware is in:" << request.command
                       << request.path;
    m_held.append(request);
}

void ControllerHandle::sendHeld()
{
    const QList<DataFromDevice> held = std::exchange(m_held, {});
    for (const DataFromDevice& request : held)
        send(request);
}

void ControllerHandle::onConnected()
{
    m_connectTimer->stop();
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    qDebug().noquote() << QStringLiteral("Connected to %1: %2").arg(m_hostAddress).arg(quint16(m_port));
    m_controlledNodeReports = 0;
    if (!m_sessionRequests) {
        emit connected(m_hostAddress);
        return;
    }
    for (const QString& path : { DC_CONTROLLED_NODE, DC_LABEL_BRIGHTNESS, DC_BUTTON_BRIGHTNESS, DC_DISABLE_BASSMGMT,
                                 DC_DISABLE_SPKR_SOLO, DC_DISABLE_SPKR_MUTE }) {
        DataFromDevice request;
        request.command = SUB;
        request.path = path;
        send(request);
    }
    emit connected(m_hostAddress);
    m_polls.reset();
    m_pollTimer->start(pollIntervalMs);
}

void ControllerHandle::onDisconnected()
{
    m_connectTimer->stop();
    m_pollTimer->stop();
    qDebug().noquote() << QStringLiteral("Disconnected from %1: %2").arg(m_hostAddress).arg(quint16(m_port));
    if (m_inProgress)
        checkDelivery(QStringLiteral("The controller closed the connection."));
    // After the controller's close the transfer still watches the connection.
    if (m_inProgress) {
        m_disconnectPending = true;
        return;
    }
    emit disconnected(m_hostAddress);
}

void ControllerHandle::endPendingDisconnect()
{
    if (!std::exchange(m_disconnectPending, false))
        return;
    if (!m_held.isEmpty())
        qDebug().noquote() << m_held.size() << "held requests to" << m_hostAddress << "dropped with the connection";
    m_held.clear();
    emit disconnected(m_hostAddress);
}

void ControllerHandle::onError(QAbstractSocket::SocketError socketError)
{
    m_connectTimer->stop();
    m_pollTimer->stop();
    const QString text = m_socket->errorString();
    qDebug().noquote() << "Error code: " << int(socketError) << ", Error String: " << text;
    if (m_inProgress)
        checkDelivery(text);
    else
        emit error(text);
}

void ControllerHandle::onTimedOut()
{
    emit timedOut();
}

void ControllerHandle::setPollsHeld(bool held)
{
    if (held == m_pollsHeld)
        return;
    m_pollsHeld = held;
    m_polls.reset();
}

void ControllerHandle::onRepollTimeout()
{
    // A transfer proves the connection its own way; the count starts afresh after it.
    if (m_inProgress || m_pollsHeld) {
        m_polls.reset();
        return;
    }
    switch (m_polls.tick(m_pollTimer->interval())) {
    case PollWatch::Tick::Wait:
        return;
    case PollWatch::Tick::Lost:
        // Switched off, or gone from the network: nothing more will come.
        qWarning().noquote() << "Controller" << m_hostAddress << "answered none of" << MissedPollLimit
                             << "polls; the session ends";
        m_pollTimer->stop();
        resetConnection(*m_socket, -1);
        return;
    case PollWatch::Tick::Poll:
        break;
    }
    DataFromDevice request;
    request.command = GET;
    request.path = m_pollPath;
    send(request);
}

void ControllerHandle::onMessageReceived()
{
    m_connectTimer->stop();
    QByteArray bytes = m_socket->readAll();
    if (!bytes.isEmpty())
        m_polls.answered();
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    m_receiveBuffer.append(bytes);

    int start = 0;
    int end;
    while ((end = m_receiveBuffer.indexOf('\n', start)) >= 0) {
        const QByteArray line = m_receiveBuffer.mid(start, end - start);
        start = end + 1;
        parseLine(line);
    }
    m_receiveBuffer.remove(0, start);
    if (m_receiveBuffer.size() > MaxPendingBytes) {
        qDebug() << Q_FUNC_INFO << "dropped" << m_receiveBuffer.size() << "bytes without a line end";
        m_receiveBuffer.clear();
    }
}

void ControllerHandle::parseLine(const QByteArray& line)
{
    DataFromDevice record;
    if (!parseControllerLine(line, record))
        return;

    // The latest value of each counts; they are announced once per pass.
    Pushes changed = NoPush;
    if (record.path.contains(buttonBrightnessName)) {
        m_buttonBrightness = record;
        changed = StatusPush;
    } else if (record.path.contains(controlledNodeName)) {
        m_controlledNode = record;
        ++m_controlledNodeReports;
        changed = StatusPush;
    } else if (record.path.contains(bassMgmtLockName)) {
        m_bassMgmtLock = record;
        changed = BassMgmtLockPush;
    } else if (record.path.contains(soloLockName)) {
        m_soloLock = record;
        changed = SoloLockPush;
    } else if (record.path.contains(muteLockName)) {
        m_muteLock = record;
        changed = MuteLockPush;
    } else if (isAttribute(record.path, InstanceNameAttribute)) {
        m_instanceName = record.stringValue.trimmed().left(DiscoveryMaxFieldLength);
        changed = InstanceNamePush;
    } else if (isAttribute(record.path, NodeAddressAttribute)) {
        m_nodeAddress = record.stringValue.trimmed().left(DiscoveryMaxFieldLength);
        changed = NodeAddressPush;
    }
    if (changed == NoPush)
        return;
    countPush();
    if (m_pendingPushes == NoPush)
        QMetaObject::invokeMethod(this, &ControllerHandle::announcePushes, Qt::QueuedConnection);
    m_pendingPushes |= changed;
}

void ControllerHandle::countPush()
{
    if (!m_pushClock.isValid())
        m_pushClock.start();
    ++m_pushCount;
    if (m_pushClock.elapsed() < FloodIntervalMs)
        return;
    if (m_pushCount > FloodPushes)
        qWarning().noquote() << "Controller" << m_hostAddress << "sent" << m_pushCount << "status pushes in"
                             << m_pushClock.elapsed() << "ms; only the latest of each is applied";
    m_pushCount = 0;
    m_pushClock.start();
}

void ControllerHandle::announcePushes()
{
    const int pending = m_pendingPushes;
    m_pendingPushes = NoPush;
    if (pending & StatusPush)
        emit messageReceived(m_hostAddress);
    if (pending & BassMgmtLockPush)
        emit disableButtonInfo(m_hostAddress, bassMgmtLockName, m_bassMgmtLock);
    if (pending & SoloLockPush)
        emit disableButtonInfo(m_hostAddress, soloLockName, m_soloLock);
    if (pending & MuteLockPush)
        emit disableButtonInfo(m_hostAddress, muteLockName, m_muteLock);
    if (pending & InstanceNamePush)
        emit attributeReported(m_hostAddress, InstanceNameAttribute, m_instanceName);
    if (pending & NodeAddressPush)
        emit attributeReported(m_hostAddress, NodeAddressAttribute, m_nodeAddress);
}

// Firmware transfer.

void ControllerHandle::resetTransfer()
{
    m_progress = 0;
    m_pieceLength = 0;
    m_imageSize = 0;
    m_bytesWritten = 0;
    m_pieceBytesWritten = 0;
    m_handedOver = 0;
    m_acknowledged = 0;
    m_lastPieceHandedOver = false;
    m_headerSent = false;
    m_settling = false;
    m_takenWhole = false;
    m_settleFrom = 0;
    m_lastReceivedAt = -1;
    m_lastLookAt = 0;
    m_segmentsReceived = -1;
    m_peerClosed = false;
    m_viewFailureLogged = false;
    m_deliveryTimer->stop();
    // The session goes on with the probes it had before.
    const qintptr descriptor = connectionDescriptor();
    if (m_keepAliveSet && descriptor >= 0 && !setKeepAliveTimes(descriptor, m_savedKeepAlive))
        qDebug() << Q_FUNC_INFO << "keep-alive times not restored";
    m_keepAliveSet = false;
    closeWatchDescriptor(m_watch);
    m_watch = -1;
}

void ControllerHandle::uploadDirectly(const QString& path, qint64 maxBytes, BoundedFile::Reach reach)
{
    resetTransfer();
    m_image.open(path, maxBytes, reach);
    sendImage(path);
}

void ControllerHandle::uploadDirectly(const BoundedFolder& folder, const QString& name, qint64 maxBytes)
{
    resetTransfer();
    m_image.open(folder, name, maxBytes);
    sendImage(folder.path() + QLatin1Char('/') + name);
}

void ControllerHandle::sendImage(const QString& path)
{
    qDebug() << Q_FUNC_INFO << path;
    // Sent from the descriptor that was checked.
    if (!m_image.isOpen()) {
        qWarning() << "Firmware file refused:" << path << m_image.problem();
        emit errorWhileUploading(m_image.missing()
                                     ? QStringLiteral("Firmware file not found")
                                     : QStringLiteral("Firmware file cannot be read: it %1.").arg(m_image.problem()));
        return;
    }

    m_inProgress = true;
    emit uploadInProgressChanged(true);
    m_imageSize = m_image.size();
    qInfo() << "Initiating Firmware Transfer total bytes - " << m_imageSize;

    const QByteArray header = "write firmware " + QByteArray::number(m_imageSize) + " \n";
    qDebug() << "Command: " << header;
    m_watch = watchDescriptor(*m_socket);
    if (m_watch < 0)
        qWarning().noquote() << "No second descriptor of the connection to" << m_hostAddress << "(" + qt_error_string()
                + "); if the controller closes it, the transfer fails";
    m_transferClock.start();
    // A controller that has gone answers a probe with a fresh reset.
    const qintptr descriptor = connectionDescriptor();
    if (!keepAliveTimes(descriptor, &m_savedKeepAlive))
        m_savedKeepAlive = { 7200 * 1000, 1000, 10 }; // the system's defaults
    m_keepAliveSet = setKeepAliveTimes(descriptor, { ProbeIdleMs, ProbeIntervalMs, ProbeCount });
    if (!m_keepAliveSet)
        qWarning().noquote() << "No keep-alive probes on the connection to" << m_hostAddress
                             << "; the transfer cannot be shown done";
    m_headerSent = true;
    if (m_socket->write(header) != header.size()) {
        failTransfer(QStringLiteral("The controller did not take the firmware header: ") + m_socket->errorString());
        return;
    }
    m_handedOver = header.size();
    m_sinceProgress.start();
    m_deliveryTimer->start();
}

void ControllerHandle::onBytesWritten(qint64 bytes)
{
    if (!m_inProgress)
        return;
    qDebug() << Q_FUNC_INFO << bytes;
    m_bytesWritten += bytes;
    m_pieceBytesWritten += bytes;
    if (quint64(m_pieceBytesWritten) >= quint64(m_pieceLength)) {
        emit showProgress(m_bytesWritten, m_imageSize);
        sendFwUpdate(PieceSize);
    } else {
        qCritical() << "Initial command or data pending to be transferred";
    }
}

void ControllerHandle::sendFwUpdate(qint64 maxLength)
{
    if (m_lastPieceHandedOver)
        return;
    QByteArray piece;
    if (!m_image.read(maxLength, &piece)) {
        // A short read must not pass for the end of the image.
        failTransfer(QStringLiteral("Firmware file cannot be read: it %1.").arg(m_image.problem()));
        return;
    }
    m_pieceLength = piece.size();
    m_pieceBytesWritten = 0;
    if (!piece.isEmpty()) {
        emit write(piece);
        return;
    }
    m_image.close();
    m_lastPieceHandedOver = true;
    checkDelivery();
}

void ControllerHandle::checkDelivery(const QString& endReason)
{
    if (!m_inProgress)
        return;
    // Taken before the view: an arrival is never placed later than it came.
    const qint64 now = m_transferClock.elapsed();
    ConnectionView view = viewConnection(connectionDescriptor(), m_sentOnConnection);
    if (m_viewFilter)
        view = m_viewFilter(view, now);
    QString lost = endReason.isEmpty() ? QStringLiteral("The connection to the controller was lost.") : endReason;
    // The system gave it up: the probes went unanswered.
    if (view.timedOut || endReason == timedOutText())
        lost = QStringLiteral("The controller did not answer.");
    if (!view.failure.isEmpty()) {
        const QString unseen = QStringLiteral("The connection to %1 cannot be seen (%2)").arg(m_hostAddress, view.failure);
        // Where the system shows every connection, nothing is shown without it.
        if (ConnectionViewRequired) {
            qWarning().noquote() << unseen;
            failTransfer(endReason.isEmpty() ? QStringLiteral("The controller's receipt of the firmware cannot be checked.")
                                             : lost);
            return;
        }
        // Elsewhere it is treated as a system that shows nothing.
        if (!std::exchange(m_viewFailureLogged, true))
            qWarning().noquote() << unseen + QStringLiteral("; only what was handed over counts");
    }
    noteReceived(view, now);
    const bool socketUp = m_socket->state() == QAbstractSocket::ConnectedState;
    const bool allHandedOver = m_lastPieceHandedOver && m_socket->bytesToWrite() == 0;
    // Where the system does not count unacknowledged bytes, handed over is
    // all that can be seen.
    const qint64 unacknowledged = qMax<qint64>(0, view.unacknowledged);
    const bool allAcknowledged = allHandedOver && unacknowledged == 0;
    switch (view.state) {
    case ConnectionView::Gone:
        failTransfer(lost);
        return;
    case ConnectionView::PeerClosed:
        // A close counts only where the count shows every byte acknowledged.
        if (!allHandedOver || view.unacknowledged != 0) {
            failTransfer(QStringLiteral("The controller closed the connection."));
            return;
        }
        // A close may be half of one: the controller can still reset the
        // connection with input unread. The settle starts again from it.
        if (!m_peerClosed) {
            m_peerClosed = true;
            m_settling = false;
        }
        break;
    case ConnectionView::Open:
    case ConnectionView::Unknown:
        // Without a view of its own, an end the socket reports is a failure:
        // an orderly close cannot be told from a reset.
        if (!socketUp) {
            failTransfer(lost);
            return;
        }
        break;
    }
    if (allAcknowledged) {
        m_takenWhole = true;
        // A controller that breaks off resets the connection even after its
        // kernel took every byte: the connection must stand a moment longer,
        // and the controller answer a probe after that.
        if (!m_settling)
            startSettle(view, now);
        if (settled(view, now))
            transferDelivered();
        else if (now - m_settleFrom >= settleMs + ProbeIdleMs + (ProbeCount + 1) * ProbeIntervalMs)
            failTransfer(QStringLiteral("The controller did not answer."));
        return;
    }
    // The count rose again (an estimate on some systems): the settle starts over.
    m_settling = false;
    const qint64 acknowledged = m_handedOver - m_socket->bytesToWrite() - unacknowledged;
    if (acknowledged > m_acknowledged) {
        m_acknowledged = acknowledged;
        m_sinceProgress.restart();
    } else if (m_sinceProgress.elapsed() >= stallLimitMs) {
        failTransfer(QStringLiteral("The controller stopped taking the firmware."));
    }
}

void ControllerHandle::noteReceived(const ConnectionView& view, qint64 now)
{
    if (view.sinceLastReceivedMs >= 0) {
        m_lastReceivedAt = now - view.sinceLastReceivedMs;
    } else if (view.segmentsReceived >= 0) {
        // Counted only: it arrived after the look before.
        if (m_segmentsReceived >= 0 && view.segmentsReceived > m_segmentsReceived)
            m_lastReceivedAt = m_lastLookAt;
        m_segmentsReceived = view.segmentsReceived;
    }
    m_lastLookAt = now;
}

void ControllerHandle::startSettle(const ConnectionView& view, qint64 now)
{
    m_settling = true;
    // From the acknowledgement of the last byte (or the close) where the
    // system shows when it came.
    m_settleFrom = view.sinceLastReceivedMs >= 0 ? qMin(now, m_lastReceivedAt) : now;
}

bool ControllerHandle::settled(const ConnectionView& view, qint64 now) const
{
    if (now - m_settleFrom < settleMs)
        return false;
    // Where the system shows when it came, at the settle's end or later.
    if (view.sinceLastReceivedMs >= 0)
        return m_lastReceivedAt >= m_settleFrom + settleMs;
    // Where it only counts arrivals, each is placed at the look before it.
    if (view.segmentsReceived >= 0)
        return m_lastReceivedAt >= m_settleFrom + settleMs - ProofToleranceMs;
    // Where no arrival can be seen, long enough for a probe to have gone out
    // and its reset to have come back.
    return now - m_settleFrom >= qMax(settleMs, ProbeIdleMs + ProbeIntervalMs);
}

qintptr ControllerHandle::connectionDescriptor() const
{
    const qintptr own = openDescriptor(*m_socket);
    return own >= 0 ? own : m_watch;
}

void ControllerHandle::transferDelivered()
{
    m_image.close();
    m_deliveryTimer->stop();
    const qint64 now = m_transferClock.elapsed();
    const qint64 settled = now - m_settleFrom;
    const qint64 answered = m_lastReceivedAt >= 0 ? m_lastReceivedAt - m_settleFrom : -1;
    const bool afterClose = m_peerClosed;
    onUploadDone();
    qInfo().noquote() << QStringLiteral("File transfer completed in %1 ms: the connection stood %2 ms%3, the controller "
                                        "last answered at %4 ms")
                             .arg(now)
                             .arg(settled)
                             .arg(afterClose ? QStringLiteral(" after its close") : QString())
                             .arg(answered);
    if (m_disconnectPending)
        endPendingDisconnect();
    else
        sendHeld();
}

void ControllerHandle::onWrite(const QByteArray& data)
{
    qDebug() << Q_FUNC_INFO << data.size();
    if (!m_inProgress)
        return;
    if (!writeWhole(*m_socket, data)) {
        failTransfer(m_socket->errorString());
        return;
    }
    m_handedOver += data.size();
}

void ControllerHandle::onUploadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    // An empty image is complete once its header is out.
    m_progress = bytesTotal > 0 ? float(double(bytesReceived) / double(bytesTotal)) * 100 : 100.0f;
    qDebug().noquote() << "progress - " << m_progress << ",Total - " << bytesTotal << ",Rcv - " << bytesReceived;
    emit progressChanged(m_progress);
}

void ControllerHandle::onUploadDone()
{
    qInfo() << "Upload done";
    m_inProgress = false;
    resetTransfer();
    emit uploadInProgressChanged(false);
    emit uploadDone();
}

void ControllerHandle::onReadyRead()
{
    // The line reader has already taken the input of this signal; the
    // receiver's answer paces nothing in practice.
    QByteArray bytes = m_socket->readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (m_inProgress && bytes == "writer OK\n")
        sendFwUpdate(PieceSize);
}

void ControllerHandle::failTransfer(const QString& reason, bool resetLink)
{
    qWarning().noquote() << "Firmware transfer to" << m_hostAddress << "failed:" << reason;
    m_image.close();
    m_inProgress = false;
    const bool reset = resetLink && m_headerSent;
    const qintptr watch = m_watch;
    m_watch = -1;
    resetTransfer();
    if (!m_held.isEmpty())
        qDebug().noquote() << m_held.size() << "held requests to" << m_hostAddress << "dropped with the connection";
    m_held.clear();
    // The controller must not take what is still queued as the rest of the
    // image; the session comes back as after any lost connection.
    if (reset)
        resetConnection(*m_socket, watch);
    else
        closeWatchDescriptor(watch);
    emit uploadInProgressChanged(false);
    emit errorWhileUploading(reason);
    endPendingDisconnect();
}
