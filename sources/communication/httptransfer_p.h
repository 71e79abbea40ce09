#pragma once

#include <QtGlobal>

// Test seams of HttpTransfer, for tests only: no part of its interface.
namespace httptransfertesting {

// While set, start() acts as if no thread could be made.
void refuseThreads(bool refuse);
// How many times the transfer threads' loops have turned so far, in all
// transfers together: once per wait for the sockets.
quint64 loopTurns();
// libcurl's receive buffer (CURLOPT_BUFFERSIZE) for transfers started from
// now on; 0 for the transfer's own.
void setReceiveBufferBytes(long bytes);

} // namespace httptransfertesting
