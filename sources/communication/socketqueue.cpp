/*
 * Wraps the platform socket calls needed around one TCP connection: a read-only view of its state
 * and send queue, keep-alive timing, duplicate descriptors that hold the connection open, and
 * orderly or resetting ends. Each function takes a descriptor or a QAbstractSocket, returns early
 * on -1, and picks its system calls at compile time for each platform. Resets work through
 * SO_LINGER set to zero, so the reset goes out when the connection's last descriptor closes. On
 * Unix the keep-alive helpers read and write four options as one set and put back the old values
 * on a refusal.
 */
#include "communication/socketqueue.h"

#include <QAbstractSocket>

#if defined(Q_OS_WIN)
// The connection view needs SIO_TCP_INFO (Windows 10 1703): the build sets
// that target (NTDDI_VERSION); without it a transfer could end without proof.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <windows.h>
#if !defined(SIO_TCP_INFO)
#error "SIO_TCP_INFO is not declared: build for Windows 10 1703 or later (NTDDI_VERSION 0x0A000003)"
#endif
#elif defined(Q_OS_UNIX)
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#endif

#include <cerrno>
#include <cstring>

namespace {

// Size of the stack buffer that dropPendingInput reads through; dropping 10000 bytes takes recv
// calls of 4096, 4096 and 1808.
constexpr int ScratchBytes = 4096;

#if defined(Q_OS_MACOS)
// The connection states of the BSD stack (netinet/tcp_fsm.h).
constexpr int bsdEstablished = 4;
constexpr int bsdCloseWait = 5;
#endif

#if defined(Q_OS_WIN)
using Descriptor = SOCKET;
#else
using Descriptor = int;
#endif

// Arms an abortive close: linger on with zero seconds makes the close of the connection's last
// descriptor send a reset and drop the queued bytes. Returns false for -1 or when the system
// refuses.
bool setZeroLinger(qintptr descriptor)
{
    if (descriptor < 0)
        return false;
    struct linger reset = {};
    reset.l_onoff = 1;
    reset.l_linger = 0;
#if defined(Q_OS_WIN)
    return ::setsockopt(Descriptor(descriptor), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset),
                        int(sizeof reset))
        == 0;
#elif defined(Q_OS_UNIX)
    return ::setsockopt(Descriptor(descriptor), SOL_SOCKET, SO_LINGER, &reset, sizeof reset) == 0;
#else
    return false;
#endif
}

// The view's state from the system's: established, closed by the peer in
// order, or anything else (gone).
[[maybe_unused]] ConnectionView::State stateOf(long state, long established, long closeWait)
{
    // Each platform passes its own constants for the two states; every other state, such as
    // FIN_WAIT, TIME_WAIT or CLOSED, maps to Gone.
    if (state == established)
        return ConnectionView::Open;
    if (state == closeWait)
        return ConnectionView::PeerClosed;
    return ConnectionView::Gone;
}

#if defined(Q_OS_UNIX)
// The connection ended because the peer did not answer. The system tells
// its error once: a read of the socket's after this finds none.
[[maybe_unused]] bool gaveUp(Descriptor descriptor)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Only ETIMEDOUT counts; a reset or any other pending error leaves timedOut false.
    return ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == ETIMEDOUT;
}

#if defined(Q_OS_MACOS)
// macOS names the idle time TCP_KEEPALIVE; the other Unix builds use TCP_KEEPIDLE.
constexpr int idleOption = TCP_KEEPALIVE;
#else
constexpr int idleOption = TCP_KEEPIDLE;
#endif

// The options behind keep-alive times, in the order they are set: on, idle,
// interval, count.
struct SocketOption
{
    int level;
    int name;
};
constexpr SocketOption keepAliveOptions[] = {
    { SOL_SOCKET, SO_KEEPALIVE },
    { IPPROTO_TCP, idleOption },
    { IPPROTO_TCP, TCP_KEEPINTVL },
    { IPPROTO_TCP, TCP_KEEPCNT },
};
// Four entries. Every values array is sized by this count, so index 1 holds the idle time, 2 the
// interval and 3 the count.
constexpr int keepAliveOptionCount = int(sizeof keepAliveOptions / sizeof keepAliveOptions[0]);

bool readKeepAliveOptions(Descriptor descriptor, int (&values)[keepAliveOptionCount])
{
    // Stops at the first option the system will not report; the caller then gets false, with the
    // earlier entries already filled.
    for (int i = 0; i < keepAliveOptionCount; ++i) {
        socklen_t length = sizeof values[i];
        if (::getsockopt(descriptor, keepAliveOptions[i].level, keepAliveOptions[i].name, &values[i], &length) != 0)
            return false;
    }
    return true;
}

// Sets the values in order; when the system refuses one, those attempted
// get their old values again.
bool writeKeepAliveOptions(Descriptor descriptor, const int (&values)[keepAliveOptionCount])
{
    // The old values are read first, so a refusal partway through can put back what was already
    // changed.
    int old[keepAliveOptionCount] = {};
    if (!readKeepAliveOptions(descriptor, old))
        return false;
    for (int i = 0; i < keepAliveOptionCount; ++i) {
        const SocketOption& option = keepAliveOptions[i];
        if (::setsockopt(descriptor, option.level, option.name, &values[i], sizeof values[i]) == 0)
            continue;
        const int error = errno;
        // Restores from the refused option down to the first, including the refused one, and
        // ignores failures of these restore calls.
        for (int j = i; j >= 0; --j)
            ::setsockopt(descriptor, keepAliveOptions[j].level, keepAliveOptions[j].name, &old[j], sizeof old[j]);
        // errno is put back from the refused set, not from the restore calls, so a caller that
        // reads it sees the cause of the refusal.
        errno = error;
        return false;
    }
    return true;
}
#endif

// Formats the failed call's name with the last socket error: the WSAGetLastError number on
// Windows, the strerror(errno) text elsewhere. It must run before another call overwrites that
// error.
QString systemError(const char* what)
{
#if defined(Q_OS_WIN)
    return QStringLiteral("%1: error %2").arg(QLatin1String(what)).arg(::WSAGetLastError());
#else
    return QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(std::strerror(errno)));
#endif
}

} // namespace

// Fills what the platform exposes and leaves the rest at the struct's defaults (Unknown, -1,
// false). A non-empty failure usually means nothing was read; on Linux a failed SIOCOUTQ keeps the
// state already read.
ConnectionView viewConnection(qintptr descriptor, qint64 handedOver)
{
    ConnectionView view;
    if (descriptor < 0) {
        view.failure = QStringLiteral("no descriptor of the connection");
        return view;
    }
#if defined(Q_OS_LINUX)
    Q_UNUSED(handedOver)
    // The send queue holds every byte until the peer acknowledges it.
    struct tcp_info info = {};
    socklen_t length = sizeof info;
    if (::getsockopt(Descriptor(descriptor), IPPROTO_TCP, TCP_INFO, &info, &length) != 0) {
        view.failure = systemError("TCP_INFO");
        return view;
    }
    view.state = stateOf(long(info.tcpi_state), long(TCP_ESTABLISHED), long(TCP_CLOSE_WAIT));
    // gaveUp is asked only for a Gone connection, so reading SO_ERROR never consumes the pending
    // error of an open one.
    view.timedOut = view.state == ConnectionView::Gone && gaveUp(Descriptor(descriptor));
    // Every segment of the peer's carries an acknowledgement; data counts too.
    view.sinceLastReceivedMs = qint64(qMin(info.tcpi_last_ack_recv, info.tcpi_last_data_recv));
    int queued = 0;
    // If SIOCOUTQ is refused, unacknowledged stays -1 while the state and timing already filled
    // are kept.
    if (::ioctl(Descriptor(descriptor), SIOCOUTQ, &queued) == 0)
        view.unacknowledged = queued;
    else
        view.failure = systemError("SIOCOUTQ");
#elif defined(Q_OS_MACOS)
    Q_UNUSED(handedOver)
    // The send buffer holds every byte until the peer acknowledges it.
    struct tcp_connection_info info = {};
    socklen_t length = sizeof info;
    if (::getsockopt(Descriptor(descriptor), IPPROTO_TCP, TCP_CONNECTION_INFO, &info, &length) != 0) {
        view.failure = systemError("TCP_CONNECTION_INFO");
        return view;
    }
    view.state = stateOf(long(info.tcpi_state), long(bsdEstablished), long(bsdCloseWait));
    view.timedOut = view.state == ConnectionView::Gone && gaveUp(Descriptor(descriptor));
    // On macOS no receive timing is read, so sinceLastReceivedMs stays -1.
    view.unacknowledged = qint64(info.tcpi_snd_sbbytes);
    view.segmentsReceived = qint64(info.tcpi_rxpackets);
#elif defined(Q_OS_WIN)
    // Counts what was sent and what of it is in flight; the rest of what
    // was handed over still waits in the system.
    DWORD version = 0;
    // Query version 0; the returned byte count is required by the call but not checked.
    TCP_INFO_v0 info = {};
    DWORD returned = 0;
    if (::WSAIoctl(Descriptor(descriptor), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned,
                   nullptr, nullptr)
        != 0) {
        view.failure = systemError("SIO_TCP_INFO");
        return view;
    }
    view.state = stateOf(long(info.State), long(TCPSTATE_ESTABLISHED), long(TCPSTATE_CLOSE_WAIT));
    // Retransmitted bytes are taken out of BytesOut so that each byte counts once.
    const qint64 sent = qint64(info.BytesOut) - qint64(info.BytesRetrans);
    // Worked: 10000 handed over with 6500 sent leaves 3500 in the system; adding 1200 in flight
    // gives 4700. qMax keeps the in-system part from going negative.
    view.unacknowledged = qMax<qint64>(0, handedOver - sent) + qint64(info.BytesInFlight);
#else
    Q_UNUSED(handedOver)
#endif
    return view;
}

// Returns false for -1. On Windows it sets idle and interval in ms through SIO_KEEPALIVE_VALS; on
// Unix it converts to whole seconds and writes the four options as one set.
bool setKeepAliveTimes(qintptr descriptor, const KeepAliveTimes& times)
{
    if (descriptor < 0)
        return false;
#if defined(Q_OS_WIN)
    // Milliseconds; the count is the system's own (10).
    struct tcp_keepalive values = {};
    values.onoff = 1;
    // Zero or negative times become 1 ms, because the call takes unsigned milliseconds.
    values.keepalivetime = ULONG(qMax(1, times.idleMs));
    values.keepaliveinterval = ULONG(qMax(1, times.intervalMs));
    DWORD returned = 0;
    return ::WSAIoctl(Descriptor(descriptor), SIO_KEEPALIVE_VALS, &values, sizeof values, nullptr, 0, &returned,
                      nullptr, nullptr)
        == 0;
#elif defined(Q_OS_UNIX)
    // Rounds up: 1500 ms gives 2 s, 1000 ms gives 1 s, and 0 or less gives 1 s, so no option is
    // set to zero.
    const auto seconds = [](int ms) { return qMax(1, (ms + 999) / 1000); };
    // The order follows keepAliveOptions: on, idle, interval, count. A count below 1 becomes 1.
    const int values[keepAliveOptionCount] = { 1, seconds(times.idleMs), seconds(times.intervalMs),
                                               qMax(1, times.count) };
    return writeKeepAliveOptions(Descriptor(descriptor), values);
#else
    Q_UNUSED(times)
    return false;
#endif
}

// Unix only: reads the four options back and turns seconds into ms, so an idle time of 7 s reads
// as 7000; times is written there and left untouched on failure. The on/off value is read but not
// reported.
bool keepAliveTimes(qintptr descriptor, KeepAliveTimes* times)
{
    if (descriptor < 0)
        return false;
#if defined(Q_OS_UNIX)
    int values[keepAliveOptionCount] = {};
    if (!readKeepAliveOptions(Descriptor(descriptor), values))
        return false;
    times->idleMs = values[1] * 1000;
    times->intervalMs = values[2] * 1000;
    times->count = values[3];
    return true;
#else
    Q_UNUSED(times)
    return false;
#endif
}

QString timedOutText()
{
#if defined(Q_OS_WIN)
    return qt_error_string(WSAETIMEDOUT);
#else
    return qt_error_string(ETIMEDOUT);
#endif
}

qintptr openDescriptor(const QAbstractSocket& socket)
{
    return socket.isValid() ? socket.socketDescriptor() : -1;
}

// Makes a real duplicate of the handle: on Windows, WSADuplicateSocketW into this same process
// plus a new overlapped socket; on Unix, dup(). Both give -1 on any failure.
qintptr watchDescriptor(const QAbstractSocket& socket)
{
    const qintptr descriptor = openDescriptor(socket);
    if (descriptor < 0)
        return -1;
#if defined(Q_OS_WIN)
    WSAPROTOCOL_INFOW info = {};
    if (::WSADuplicateSocketW(Descriptor(descriptor), ::GetCurrentProcessId(), &info) != 0)
        return -1;
    const SOCKET watch = ::WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                                      WSA_FLAG_OVERLAPPED);
    return watch == INVALID_SOCKET ? -1 : qintptr(watch);
#elif defined(Q_OS_UNIX)
    return ::dup(Descriptor(descriptor));
#else
    return -1;
#endif
}

void closeWatchDescriptor(qintptr watch)
{
    if (watch < 0)
        return;
#if defined(Q_OS_WIN)
    ::closesocket(Descriptor(watch));
#elif defined(Q_OS_UNIX)
    ::close(Descriptor(watch));
#endif
}

void endSending(qintptr descriptor)
{
    if (descriptor < 0)
        return;
#if defined(Q_OS_WIN)
    ::shutdown(Descriptor(descriptor), SD_SEND);
#elif defined(Q_OS_UNIX)
    ::shutdown(Descriptor(descriptor), SHUT_WR);
#endif
}

// The close goes through closeWatchDescriptor, which just closes the handle; if setting linger
// fails, the close still happens, only without the reset.
void closeDescriptor(qintptr descriptor, bool reset)
{
    if (reset)
        setZeroLinger(descriptor);
    closeWatchDescriptor(descriptor);
}

void breakConnection(qintptr descriptor)
{
    if (descriptor < 0)
        return;
    // Zero linger is set before the shutdown, so the owner's later close sends a reset.
    setZeroLinger(descriptor);
#if defined(Q_OS_WIN)
    ::shutdown(Descriptor(descriptor), SD_BOTH);
#elif defined(Q_OS_UNIX)
    ::shutdown(Descriptor(descriptor), SHUT_RDWR);
#endif
}

void resetConnection(QAbstractSocket& socket, qintptr watch)
{
    // The option belongs to the connection, whichever descriptor sets it;
    // the reset goes out when its last descriptor closes.
    if (!setZeroLinger(openDescriptor(socket)))
        setZeroLinger(watch);
    // The watch closes before abort, so the socket's own close is the last one and carries the
    // reset.
    closeWatchDescriptor(watch);
    socket.abort();
}

// The bytes QAbstractSocket has buffered come out first, then the system's through recv. With
// limit 10000 and 3000 buffered, 7000 are left for recv. The loop stops at the first recv that
// returns 0 (peer closed) or an error, such as no data waiting.
void dropPendingInput(QAbstractSocket& socket, qint64 limit)
{
    qint64 left = limit - socket.read(qMin(limit, socket.bytesAvailable())).size();
    const qintptr descriptor = openDescriptor(socket);
    if (descriptor < 0)
        return;
    char scratch[ScratchBytes];
    while (left > 0) {
        const int want = int(qMin<qint64>(left, ScratchBytes));
#if defined(Q_OS_WIN)
        // The socket does not block.
        const int got = ::recv(Descriptor(descriptor), scratch, want, 0);
#elif defined(Q_OS_UNIX)
        // MSG_DONTWAIT keeps recv from blocking when the system holds fewer bytes than left.
        const qint64 got = ::recv(Descriptor(descriptor), scratch, size_t(want), MSG_DONTWAIT);
#else
        const int got = 0;
        Q_UNUSED(scratch)
        Q_UNUSED(want)
#endif
        if (got <= 0)
            return;
        left -= got;
    }
}
