/*
 * Wraps one accepted TCP socket for the simulator. Incoming bytes pass an optional read pace in
 * takeInput, then onReadyRead splits them into lines or raw chunks. Outgoing writes and resets
 * wait in a queue of due times that one single-shot timer drains through flushDue. Every ending
 * path (peer disconnect, reset, vanish) sets m_finished and emits finished once; after that,
 * reading, queuing and flushing stop. The pacing and fault helpers act on the kernel socket
 * through its descriptor.
 */
#include "simconnection.h"

#include <QTcpSocket>

#include <linux/filter.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {
// Longest line kept while waiting for its line feed.
constexpr int maxLineLength = 1 << 20;
} // namespace

SimConnection::SimConnection(QTcpSocket* socket, QObject* parent)
    : QObject(parent)
    , m_socket(socket)
{
    // The socket becomes a child, so it is destroyed with this object.
    m_socket->setParent(this);
    m_clock.start();
    // Single shot: flushDue rearms it for the next head of the queue.
    m_timer.setSingleShot(true);
    m_paceTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &SimConnection::flushDue);
    connect(m_socket, &QTcpSocket::readyRead, this, &SimConnection::onReadyRead);
    // A close by the peer ends the connection like the local paths do, and m_finished keeps
    // finished from firing twice.
    connect(m_socket, &QTcpSocket::disconnected, this, [this] {
        if (!m_finished) {
            m_finished = true;
            m_timer.stop();
            m_queue.clear();
            emit finished();
        }
    });
}

SimConnection::~SimConnection()
{
    // The socket, as a child, is destroyed after this body runs; cutting its connections first
    // keeps its last signals, such as disconnected, from reaching a half-destroyed object.
    m_socket->disconnect(this);
}

qintptr SimConnection::descriptor() const
{
    return m_socket->socketDescriptor();
}

void SimConnection::setReadPace(qint64 bytes, int intervalMs)
{
    m_paceBytes = qMax<qint64>(0, bytes);
    m_allowance = m_paceBytes;
    // Qt stops taking from the kernel once its own buffer holds this much.
    m_socket->setReadBufferSize(qMax<qint64>(1, m_paceBytes));
    m_paceTimer.stop();
    if (intervalMs > 0) {
        // Drops the lambda of an earlier call, so repeated calls do not refill twice per tick.
        m_paceTimer.disconnect(this);
        connect(&m_paceTimer, &QTimer::timeout, this, [this] {
            m_allowance = m_paceBytes;
            onReadyRead();
        });
        m_paceTimer.start(intervalMs);
    }
}

void SimConnection::stopPacing()
{
    m_paceTimer.stop();
    // -1 lifts the limit in takeInput, and a read buffer size of 0 lets Qt buffer without limit.
    // The deferred read picks up bytes held back while paced, since no new readyRead may come for
    // them.
    m_allowance = -1;
    m_socket->setReadBufferSize(0);
    QTimer::singleShot(0, this, &SimConnection::onReadyRead);
}

bool SimConnection::shutdownWriting()
{
    // Hands Qt's buffered writes to the kernel first, because after SHUT_WR nothing more can be
    // sent.
    m_socket->flush();
    const qintptr fd = m_socket->socketDescriptor();
    return fd >= 0 && ::shutdown(int(fd), SHUT_WR) == 0;
}

bool SimConnection::vanish()
{
    if (m_finished)
        return false;
    const qintptr fd = m_socket->socketDescriptor();
    const int on = 1;
    // In repair mode the kernel lets the connection go without telling the peer.
    if (fd < 0 || ::setsockopt(int(fd), IPPROTO_TCP, TCP_REPAIR, &on, sizeof on) != 0) {
        resetConnection();
        return false;
    }
    m_timer.stop();
    m_queue.clear();
    m_socket->abort();
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
    return true;
}

bool SimConnection::fallSilent()
{
    const qintptr fd = m_socket->socketDescriptor();
    // A socket filter that keeps nothing: the kernel drops each segment
    // before the connection sees it.
    struct sock_filter dropAll[] = { BPF_STMT(BPF_RET | BPF_K, 0) };
    struct sock_fprog program = {};
    program.len = 1;
    program.filter = dropAll;
    if (fd < 0 || ::setsockopt(int(fd), SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) != 0)
        return false;
    m_timer.stop();
    m_queue.clear();
    // An allowance of 0 with no refill means takeInput reads nothing more.
    setReadPace(0, 0);
    return true;
}

void SimConnection::takeInput()
{
    if (m_allowance < 0) {
        m_buffer.append(m_socket->readAll());
        return;
    }
    // Example: with an allowance of 100 and 250 bytes available, this reads 100 and leaves 150 in
    // the socket until the pace timer refills the allowance.
    const qint64 n = qMin(m_allowance, m_socket->bytesAvailable());
    if (n <= 0)
        return;
    m_buffer.append(m_socket->read(n));
    m_allowance -= n;
}

void SimConnection::onReadyRead()
{
    if (m_finished)
        return;
    takeInput();
    int start = 0;
    for (;;) {
        // Raw mode: the next m_rawRemaining bytes go out as rawReceived chunks, possibly over
        // several calls, and line splitting resumes where they end.
        if (m_rawRemaining > 0) {
            const qint64 n = qMin<qint64>(m_rawRemaining, m_buffer.size() - start);
            if (n <= 0)
                break;
            const QByteArray chunk = m_buffer.mid(start, int(n));
            start += int(n);
            m_rawRemaining -= n;
            emit rawReceived(chunk);
            // A slot may have ended the connection, so stop before touching the buffer again.
            if (m_finished)
                return;
            continue;
        }
        const int end = m_buffer.indexOf('\n', start);
        if (end < 0)
            break;
        QByteArray line = m_buffer.mid(start, end - start);
        start = end + 1;
        // Accepts both LF and CRLF line endings.
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineReceived(QString::fromUtf8(line));
        if (m_finished)
            return;
    }
    // Consumed bytes are removed; an unfinished tail longer than maxLineLength (1 MiB) is dropped
    // whole rather than left to grow.
    m_buffer.remove(0, start);
    if (m_buffer.size() > maxLineLength)
        m_buffer.clear();
}

void SimConnection::send(const QByteArray& bytes, int delayMs)
{
    enqueue({ 0, bytes, false }, delayMs);
}

qint64 SimConnection::bytesToWrite() const
{
    // Once finished, the socket's own count is left out; every path that sets m_finished also
    // clears the queue.
    qint64 total = m_finished ? 0 : m_socket->bytesToWrite();
    for (const Pending& pending : m_queue)
        total += pending.bytes.size();
    return total;
}

void SimConnection::abortAfterQueued(int delayMs)
{
    enqueue({ 0, QByteArray(), true }, delayMs);
}

void SimConnection::enqueue(Pending pending, int delayMs)
{
    if (m_finished)
        return;
    const qint64 now = m_clock.elapsed();
    // The due time is now plus the delay, but never before the last queued entry, which keeps
    // order. With spacing it is also at least m_spacingMs after the previous due time, which
    // m_lastDue keeps even after the queue empties. Example: spacing 50, previous due 1000, now
    // 1010, delay 0 gives due 1050.
    pending.due = now + qMax(0, delayMs);
    if (!m_queue.isEmpty())
        pending.due = qMax(pending.due, m_queue.last().due);
    if (m_spacingMs > 0 && m_lastDue >= 0)
        pending.due = qMax(pending.due, m_lastDue + m_spacingMs);
    m_lastDue = pending.due;
    m_queue.enqueue(pending);
    // Only an entry that is alone and already due is written at once. Otherwise the timer, if
    // idle, is set for the head, which is due no later than this entry.
    if (pending.due <= now && m_queue.size() == 1)
        flushDue();
    else if (!m_timer.isActive())
        m_timer.start(int(qMax<qint64>(0, m_queue.head().due - now)));
}

void SimConnection::flushDue()
{
    const qint64 now = m_clock.elapsed();
    while (!m_finished && !m_queue.isEmpty() && m_queue.head().due <= now) {
        const Pending pending = m_queue.dequeue();
        // An abort entry resets the connection, which also drops every entry behind it.
        if (pending.abort) {
            resetConnection();
            return;
        }
        m_socket->write(pending.bytes);
    }
    // Rearms for the next entry still in the future.
    if (!m_finished && !m_queue.isEmpty())
        m_timer.start(int(qMax<qint64>(0, m_queue.head().due - now)));
}

void SimConnection::discardQueued()
{
    m_queue.clear();
    m_timer.stop();
}

void SimConnection::abortNow()
{
    discardQueued();
    resetConnection();
}

void SimConnection::closeNow()
{
    discardQueued();
    // disconnectFromHost closes once Qt's pending writes are out, and the disconnected handler
    // then emits finished.
    if (!m_finished)
        m_socket->disconnectFromHost();
}

void SimConnection::resetConnection()
{
    if (m_finished)
        return;
    m_timer.stop();
    m_queue.clear();
    // Hand what was written to the kernel, then close with a reset rather
    // than an orderly shutdown, as a device that drops the link would.
    m_socket->flush();
    const qintptr fd = m_socket->socketDescriptor();
    if (fd >= 0) {
        const struct linger reset = { 1, 0 };
        ::setsockopt(int(fd), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    m_socket->abort();
    if (!m_finished) {
        m_finished = true;
        emit finished();
    }
}
