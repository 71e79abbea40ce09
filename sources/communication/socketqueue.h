#pragma once

#include <QtGlobal>

class QAbstractSocket;

// Bytes handed to the kernel that the peer has not acknowledged yet; -1 when
// the socket has no open connection (closed, reset, or not connected).
qint64 unacknowledgedBytes(const QAbstractSocket& socket);

// Reads and drops whatever input the socket and the kernel still hold, so a
// close that follows is an orderly one and not a reset.
void dropPendingInput(QAbstractSocket& socket);
