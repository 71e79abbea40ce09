#pragma once

#include <QString>
#include <QtGlobal>

class QAbstractSocket;

// What the system shows of a TCP connection this application sends on.
struct ConnectionView
{
    enum State
    {
        Unknown, // the system shows nothing
        Open,
        PeerClosed, // the peer closed its side in order
        Gone // reset, or closed from this side
    };
    State state = Unknown;
    // Bytes handed to the system that the peer has not acknowledged yet; -1
    // where the system does not show it.
    qint64 unacknowledged = -1;
    // How long ago the peer's last segment arrived, in ms (-1: not shown).
    qint64 sinceLastReceivedMs = -1;
    // Segments received on the connection so far (-1: not shown).
    qint64 segmentsReceived = -1;
    // Gone because the system gave the connection up: the peer answered
    // neither its keep-alive probes nor its retransmissions.
    bool timedOut = false;
    // Why the system showed nothing, when it failed to (empty: it did not fail).
    QString failure;
};

// Where the system shows every connection (Linux, macOS), a view that fails
// is a fault; elsewhere a view may show nothing.
#if defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
constexpr bool ConnectionViewRequired = true;
#else
constexpr bool ConnectionViewRequired = false;
#endif

// The error text a socket reports for a connection the system gave up
// (timedOut above).
QString timedOutText();

// The view through one descriptor of the connection. handedOver counts every
// byte handed to the system on the connection (a system that counts only
// what it sent still holds the rest).
ConnectionView viewConnection(qintptr descriptor, qint64 handedOver);

// Keep-alive probes on the connection: the first after idleMs without a
// segment from the peer, then every intervalMs, and the connection is given
// up after count unanswered ones. Systems that count in seconds round up.
// False when the system refused (the caller logs it); what was set before
// is then set again.
struct KeepAliveTimes
{
    int idleMs = 0;
    int intervalMs = 0;
    int count = 0;
};
bool setKeepAliveTimes(qintptr descriptor, const KeepAliveTimes& times);
// What is set now; false where the system does not tell (Windows).
bool keepAliveTimes(qintptr descriptor, KeepAliveTimes* times);

// The socket's descriptor while it is open; -1 once it is closed, also while
// the socket reports its end and still names the descriptor it has closed.
qintptr openDescriptor(const QAbstractSocket& socket);

// Another descriptor of the socket's connection, which outlives the socket's
// own close (after the peer's) (-1 on failure, as when no descriptor is
// left); closeWatchDescriptor() closes it. While it is open the connection
// itself stays open.
qintptr watchDescriptor(const QAbstractSocket& socket);
void closeWatchDescriptor(qintptr watch);

// Ends the sending side of a descriptor's connection in order (the peer
// reads the end after every queued byte); the descriptor stays open, so the
// queue can still be viewed.
void endSending(qintptr descriptor);
// Closes a descriptor; with reset, the connection ends with a reset and the
// bytes still queued are dropped.
void closeDescriptor(qintptr descriptor, bool reset);
// Ends a descriptor's connection both ways from any thread, so a call
// waiting on it returns at once; the descriptor stays open for its owner,
// whose close then resets the connection.
void breakConnection(qintptr descriptor);

// Ends the connection now with a reset, so the bytes still queued are
// dropped, not sent; closes watch (a descriptor of the same connection) too.
void resetConnection(QAbstractSocket& socket, qintptr watch);

// Reads and drops the input the socket and the system hold, at most limit
// bytes in one pass, so a close that follows is an orderly one unless the
// peer keeps writing.
void dropPendingInput(QAbstractSocket& socket, qint64 limit);
