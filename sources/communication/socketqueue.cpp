#include "communication/socketqueue.h"

#include <QAbstractSocket>

#if defined(Q_OS_UNIX)
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#if defined(Q_OS_LINUX)
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#endif

qint64 unacknowledgedBytes(const QAbstractSocket& socket)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        return -1;
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return -1;
#if defined(Q_OS_LINUX)
    // A reset empties the send queue: the count means something only while
    // the connection stands.
    struct tcp_info info = {};
    socklen_t length = sizeof info;
    if (::getsockopt(int(fd), IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return -1;
    if (info.tcpi_state != TCP_ESTABLISHED && info.tcpi_state != TCP_CLOSE_WAIT)
        return -1;
    int queued = 0;
    if (::ioctl(int(fd), SIOCOUTQ, &queued) != 0)
        return -1;
    return queued;
#elif defined(Q_OS_MACOS)
    int queued = 0;
    socklen_t length = sizeof queued;
    if (::getsockopt(int(fd), SOL_SOCKET, SO_NWRITE, &queued, &length) != 0)
        return -1;
    return queued;
#else
    return 0;
#endif
}

int watchDescriptor(const QAbstractSocket& socket)
{
#if defined(Q_OS_UNIX)
    const qintptr fd = socket.socketDescriptor();
    return fd < 0 ? -1 : ::dup(int(fd));
#else
    Q_UNUSED(socket)
    return -1;
#endif
}

void closeWatchDescriptor(int watchFd)
{
#if defined(Q_OS_UNIX)
    if (watchFd >= 0)
        ::close(watchFd);
#else
    Q_UNUSED(watchFd)
#endif
}

bool peerClosedAfterTakingAll(int watchFd)
{
    if (watchFd < 0)
        return false;
#if defined(Q_OS_LINUX)
    // A peer that closes with input unread resets the connection; an
    // orderly close leaves it half open here.
    struct tcp_info info = {};
    socklen_t length = sizeof info;
    if (::getsockopt(watchFd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || info.tcpi_state != TCP_CLOSE_WAIT)
        return false;
    int queued = 0;
    return ::ioctl(watchFd, SIOCOUTQ, &queued) == 0 && queued == 0;
#else
    Q_UNUSED(watchFd)
    return false;
#endif
}

void dropPendingInput(QAbstractSocket& socket)
{
    socket.readAll();
#if defined(Q_OS_UNIX)
    const qintptr fd = socket.socketDescriptor();
    if (fd < 0)
        return;
    char scratch[4096];
    while (::recv(int(fd), scratch, sizeof scratch, MSG_DONTWAIT) > 0) {
    }
#endif
}
