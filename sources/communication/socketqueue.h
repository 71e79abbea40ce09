#pragma once

#include <QtGlobal>

class QAbstractSocket;

// Bytes handed to the kernel that the peer has not acknowledged yet; -1 when
// the socket has no open connection (closed, reset, or not connected).
qint64 unacknowledgedBytes(const QAbstractSocket& socket);

// Another descriptor of the socket's connection, which outlives the socket's
// own close (-1 on failure); closeWatchDescriptor() closes it.
int watchDescriptor(const QAbstractSocket& socket);
void closeWatchDescriptor(int watchFd);

// Whether the peer of a watched connection closed it in order (not with a
// reset) after acknowledging everything sent: it had read all of it.
bool peerClosedAfterTakingAll(int watchFd);

// Reads and drops whatever input the socket and the kernel still hold, so a
// close that follows is an orderly one and not a reset.
void dropPendingInput(QAbstractSocket& socket);
