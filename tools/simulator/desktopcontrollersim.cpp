/*
 * Turns a DeviceSimulator into a simulated desktop controller by replacing its table with
 * controller defaults, turning off the greeting and installing a line hook that sees each TCP line
 * before the simulator's own handling. A firmware header opens a Transfer for its connection. The
 * image bytes then arrive through rawReceived into takeImageBytes, which applies the fault
 * switches (half-close, break off, session drops) and calls finishTransfer once the announced
 * count is in. The connection of the latest header is watched through a duplicated descriptor so
 * that imageLink can read its kernel TCP state. letGoOfImageConnection releases that watch when
 * another connection takes over and when this object is destroyed. A zero-interval timer drives
 * the optional push flood.
 */
#include "desktopcontrollersim.h"

#include "base/constants.h"
#include "simconnection.h"
#include "svdefaults_dc.h"

#include <QRegularExpression>
#include <QTimer>

#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bind requests are recognised by the parsed key, so any "set" whose path parses to this key
// counts, whatever aspect it names.
const QString controlledNodeKey = SvPath::parse(DC_CONTROLLED_NODE).key;
// The receive buffer of a controller that reads slowly or not at all.
constexpr int smallReceiveBuffer = 4096;
// TCP states in the kernel's numbering.
constexpr int tcpClose = 7;
constexpr int tcpCloseWait = 8;

} // namespace

// m_owned is declared before m_device, so it is built first and m_device can take its pointer in
// this list.
DesktopControllerSim::DesktopControllerSim(const QHostAddress& address, const QString& instanceName,
                                           const QString& nodeAddress, QObject* parent)
    : QObject(parent)
    , m_owned(std::make_unique<DeviceSimulator>(address))
    , m_device(m_owned.get())
{
    becomeController(instanceName, nodeAddress);
}

// m_owned stays null here, so destroying this object leaves the caller's device in place.
DesktopControllerSim::DesktopControllerSim(DeviceSimulator& device, const QString& instanceName,
                                           const QString& nodeAddress, QObject* parent)
    : QObject(parent)
    , m_device(&device)
{
    becomeController(instanceName, nodeAddress);
}

// Closes the duplicated descriptor, if any, and keeps the link state it showed last.
DesktopControllerSim::~DesktopControllerSim()
{
    letGoOfImageConnection();
}

// The table is replaced wholesale, so values set on the device before this call are lost. The hook
// returns handleLine's result: true means the device does nothing more with the line. Each new
// connection arms its own one-shot timer until the device is silent.
void DesktopControllerSim::becomeController(const QString& instanceName, const QString& nodeAddress)
{
    m_device->svTable() = desktopControllerDefaults(instanceName, nodeAddress);
    m_device->setGreeting(false);
    m_device->setLineHook([this](SimConnection* connection, const QString& line) {
        return handleLine(connection, line);
    });
    connect(m_device, &DeviceSimulator::clientConnected, this, [this] {
        if (m_goSilentAfterMs >= 0 && !m_device->isSilent())
            QTimer::singleShot(m_goSilentAfterMs, this, &DesktopControllerSim::goSilent);
    });
}

// The flood is stopped too: pushRawFields still counts subscribers while sends are dropped in
// silence, so the timer would go on counting lines that never leave.
void DesktopControllerSim::goSilent()
{
    m_device->setSilent(true);
    m_device->setUdpSilent(true);
    m_device->stopReading();
    setFloodPushes(false);
}

// The smaller buffer is set on the listening socket, so only connections accepted after this call
// get it.
void DesktopControllerSim::setImageReadPace(qint64 bytes, int intervalMs)
{
    m_paceBytes = bytes;
    m_paceIntervalMs = intervalMs;
    m_device->setReceiveBuffer(smallReceiveBuffer);
}

void DesktopControllerSim::setStopReadingAfterImageBytes(qint64 count)
{
    m_stopReadingAfter = count;
    m_device->setReceiveBuffer(smallReceiveBuffer);
}

QString DesktopControllerSim::controlledNode() const
{
    return m_device->value(DC_CONTROLLED_NODE);
}

// The header is checked first, so a new image is taken even while quiet. For example, "write
// firmware 4096 " (the trailing space is required) begins a 4096-byte transfer. A false return
// lets the device answer the line as usual, with echo and pushes.
bool DesktopControllerSim::handleLine(SimConnection* connection, const QString& line)
{
    static const QRegularExpression header(QStringLiteral("^write firmware (\\d{1,12}) $"));
    const QRegularExpressionMatch match = header.match(line);
    if (match.hasMatch()) {
        beginTransfer(connection, match.captured(1).toLongLong());
        return true;
    }
    if (m_quietWhileTaking && takingImage())
        return true;
    // For a line of the form set "path" "value", quote section 1 is the path and section 3 the
    // value.
    const bool bindRequest = line.startsWith(SET + QLatin1Char(' '))
        && SvPath::parse(line.section(QLatin1Char('"'), 1, 1)).key == controlledNodeKey;
    if (bindRequest && m_holdControlledNode) {
        m_device->reply(connection, QStringLiteral("%1 \"%2\" \"%3\"").arg(SET, DC_CONTROLLED_NODE, controlledNode()));
        return true;
    }
    // No echo is sent; the later setValue pushes to every subscriber, the writer included.
    if (bindRequest && m_bindDelayMs > 0) {
        const QString value = line.section(QLatin1Char('"'), 3, 3);
        QTimer::singleShot(m_bindDelayMs, this, [this, value] { m_device->setValue(DC_CONTROLLED_NODE, value); });
        return true;
    }
    return false;
}

// The signal connections are made once per connection, because the Transfer entry outlives
// finishTransfer and is erased only when the connection finishes. A transfer counts as incomplete
// only if announced bytes are still missing then; a finished one has announced 0.
void DesktopControllerSim::beginTransfer(SimConnection* connection, qint64 size)
{
    ++m_transfersBegun;
    if (!m_transfers.contains(connection)) {
        connect(connection, &SimConnection::rawReceived, this, [this, connection](const QByteArray& bytes) {
            takeImageBytes(connection, bytes);
        });
        connect(connection, &SimConnection::finished, this, [this, connection] {
            if (connection == m_imageConnection)
                letGoOfImageConnection();
            const auto it = m_transfers.find(connection);
            if (it == m_transfers.end())
                return;
            if (it->bytes.size() < it->announced) {
                ++m_incomplete;
                emit firmwareIncomplete(it->bytes.size(), it->announced);
            }
            m_transfers.erase(it);
        });
    }
    // A second header on the same connection starts over: any bytes already taken are dropped.
    Transfer& transfer = m_transfers[connection];
    transfer.announced = size;
    transfer.bytes.clear();
    transfer.breaking = false;
    m_bytesTaken = 0;
    // The old watch is released first so that its last state is kept. dup keeps a second
    // descriptor, so the kernel's TCP info stays readable for this connection.
    if (connection != m_imageConnection) {
        letGoOfImageConnection();
        m_imageConnection = connection;
        m_imageWatch = ::dup(int(connection->descriptor()));
    }
    transfer.sinceHalfClose = -1;
    // The timers are bound to the connection, so they do not fire once it is destroyed; the
    // half-close is timed from the answer, not from the header.
    if (m_headerAnswerMs >= 0) {
        QTimer::singleShot(m_headerAnswerMs, connection, [this, connection] {
            m_device->reply(connection, QStringLiteral("writer OK"));
            if (m_halfCloseMs >= 0)
                QTimer::singleShot(m_halfCloseMs, connection, [this, connection] { halfClose(connection); });
        });
    }
    connection->receiveRaw(size);
    // Pacing takes the first case that applies: a half-close scenario reads nothing until
    // halfClose; otherwise a stop count reads that many bytes and then nothing, as with (65536,
    // 0); otherwise the regular pace.
    if (m_halfCloseMs >= 0 && m_headerAnswerMs >= 0)
        connection->setReadPace(0, 0);
    else if (m_stopReadingAfter >= 0)
        connection->setReadPace(m_stopReadingAfter, 0);
    else if (m_paceBytes > 0)
        connection->setReadPace(m_paceBytes, m_paceIntervalMs);
    // An empty image gets no bytes, so it is finished at once.
    if (size == 0)
        finishTransfer(connection);
}

// Finished transfers have announced 0, so only transfers still missing bytes count here.
bool DesktopControllerSim::takingImage() const
{
    for (const Transfer& transfer : m_transfers) {
        if (transfer.announced > 0 && transfer.bytes.size() < transfer.announced)
            return true;
    }
    return false;
}

// The checks run in this order: half-close limit, one-shot session drop, break-off, completion.
// With a close-after of 1000 and no break delay, the chunk that brings the count to 1000 or more
// resets the connection, and its bytes past 1000 are still counted.
void DesktopControllerSim::takeImageBytes(SimConnection* connection, const QByteArray& bytes)
{
    Transfer& transfer = m_transfers[connection];
    if (transfer.breaking)
        return;
    transfer.bytes.append(bytes);
    m_bytesTaken = transfer.bytes.size();
    if (transfer.sinceHalfClose >= 0) {
        transfer.sinceHalfClose += bytes.size();
        if (m_halfCloseRead >= 0 && transfer.sinceHalfClose >= m_halfCloseRead
            && transfer.bytes.size() < transfer.announced) {
            // The rest stays unread: the close resets the connection.
            transfer.breaking = true;
            connection->closeNow();
            return;
        }
    }
    if (m_dropSessionsAfter >= 0 && transfer.bytes.size() >= m_dropSessionsAfter) {
        // Cleared so the session drop happens once, not on every later chunk.
        m_dropSessionsAfter = -1;
        dropSessionConnections();
    }
    if (m_closeAfter >= 0 && transfer.bytes.size() >= m_closeAfter) {
        if (m_breakDelayMs <= 0) {
            breakOff(connection);
            return;
        }
        // Its kernel goes on taking what fits; the reset drops it.
        transfer.breaking = true;
        connection->setReadPace(0, 0);
        QTimer::singleShot(m_breakDelayMs, connection, [this, connection] { breakOff(connection); });
        return;
    }
    // finishTransfer clears the entry's bytes through this same reference; sinceHalfClose is left
    // as it was, so the close below still applies.
    if (transfer.bytes.size() >= transfer.announced) {
        finishTransfer(connection);
        // Half-closed, it goes once it has it all, as after a restart.
        if (transfer.sinceHalfClose >= 0)
            connection->closeNow();
    }
}

// An abort resets the connection. With the reset lost, vanish is tried instead, and only a success
// is counted.
void DesktopControllerSim::breakOff(SimConnection* connection)
{
    if (!m_resetLost) {
        connection->abortNow();
        return;
    }
    if (connection->vanish())
        ++m_lostResets;
    else
        qWarning("the controller's reset could not be lost: it went out");
}

// Nothing happens if the transfer is gone or already breaking off. From here on, takeImageBytes
// counts bytes since the half-close: with a read limit it takes that many and then closes,
// otherwise pacing stops and the image is read whole.
void DesktopControllerSim::halfClose(SimConnection* connection)
{
    const auto it = m_transfers.find(connection);
    if (it == m_transfers.end() || it->breaking)
        return;
    if (!connection->shutdownWriting())
        qWarning("the controller could not half-close its connection");
    it->sinceHalfClose = 0;
    if (m_halfCloseRead >= 0)
        connection->setReadPace(m_halfCloseRead, 0);
    else
        connection->stopPacing();
}

// After a release this returns the saved snapshot. A failing getsockopt gives the defaults, with
// bytesReceived left at -1.
DesktopControllerSim::ImageLink DesktopControllerSim::imageLink() const
{
    if (m_imageWatch < 0)
        return m_lastLink;
    ImageLink link;
    struct tcp_info info = {};
    socklen_t length = sizeof info;
    if (::getsockopt(m_imageWatch, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return link;
    link.bytesReceived = qint64(info.tcpi_bytes_received);
    // A reset ends the connection here; an orderly close leaves it half open.
    link.reset = info.tcpi_state == tcpClose;
    link.closedInOrder = info.tcpi_state == tcpCloseWait;
    return link;
}

// The snapshot has to be taken before the close, because imageLink reads through m_imageWatch. A
// second call snapshots m_lastLink itself, so the saved state stays.
void DesktopControllerSim::letGoOfImageConnection()
{
    // What it showed last stays; the watch must not hold this side's close.
    m_lastLink = imageLink();
    if (m_imageWatch >= 0)
        ::close(m_imageWatch);
    m_imageWatch = -1;
    m_imageConnection = nullptr;
}

// Any connection with a Transfer entry is spared, even after its image has finished, since entries
// go only when the connection finishes.
void DesktopControllerSim::dropSessionConnections()
{
    const QList<SimConnection*> connections = m_device->connections();
    for (SimConnection* connection : connections) {
        if (!m_transfers.contains(connection))
            connection->abortNow();
    }
}

// The keys are copied first, so entries erased from m_transfers while the connections close do not
// disturb the loop.
void DesktopControllerSim::closeImageConnections()
{
    const QList<SimConnection*> connections = m_transfers.keys();
    for (SimConnection* connection : connections)
        connection->closeNow();
}

// The timer is made on first use; goSilent also creates it when switching the flood off. An
// interval of 0 fires on every pass of the event loop.
void DesktopControllerSim::setFloodPushes(bool on)
{
    if (!m_floodTimer) {
        m_floodTimer = new QTimer(this);
        m_floodTimer->setInterval(0);
        connect(m_floodTimer, &QTimer::timeout, this, &DesktopControllerSim::floodOnce);
    }
    if (on)
        m_floodTimer->start();
    else
        m_floodTimer->stop();
}

void DesktopControllerSim::floodOnce()
{
    // Keeps a bounded backlog: the flood goes as fast as the peer reads.
    static constexpr qint64 Backlog = 256 * 1024;
    static constexpr int LinesPerPass = 200;
    for (int i = 0; i < LinesPerPass && m_device->bytesToWrite() < Backlog; ++i) {
        const QString brightness = QString::number(m_floodLines % 10);
        if (m_device->pushRawFields(DC_BUTTON_BRIGHTNESS, { brightness }) == 0)
            return;
        m_floodBrightness = brightness;
        if (m_floodLines % 5 == 0) {
            m_floodMuteLock = QString::number((m_floodLines / 5) % 2);
            m_device->pushRawFields(DC_DISABLE_SPKR_MUTE, { m_floodMuteLock });
        }
        ++m_floodLines;
    }
}

// Zeroing announced keeps the finished handler from counting this transfer as incomplete and ends
// takingImage. "writer OK" is sent here only if it was not sent after the header and the
// controller is not falling silent; firmwareReceived is emitted in every case.
void DesktopControllerSim::finishTransfer(SimConnection* connection)
{
    Transfer& transfer = m_transfers[connection];
    m_lastImage = transfer.bytes;
    transfer.announced = 0;
    transfer.bytes.clear();
    ++m_imagesReceived;
    if (m_fallSilent) {
        if (!connection->fallSilent())
            qWarning("the controller could not fall silent");
    } else if (m_headerAnswerMs < 0) {
        m_device->reply(connection, QStringLiteral("writer OK"));
    }
    emit firmwareReceived(m_lastImage);
}
