#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QQueue>
#include <QTimer>

class QTcpSocket;

// One client connection of the simulator: cuts the received bytes into lines,
// keeps the connection's subscriptions and writes the replies, each after the
// delay in force when it was queued and never out of order.
class SimConnection : public QObject
{
    Q_OBJECT
public:
    // Takes ownership of the connected socket.
    SimConnection(QTcpSocket* socket, QObject* parent = nullptr);
    ~SimConnection() override;

    // Queues bytes to be written after delayMs.
    void send(const QByteArray& bytes, int delayMs);
    // Queues an abort (connection reset) behind what is queued.
    void abortAfterQueued(int delayMs);
    // Drops what is queued and resets the connection now.
    void abortNow();
    // Drops what is queued, writes out what the socket holds and closes.
    void closeNow();
    // Forgets what is queued and not yet written.
    void discardQueued();
    // Every write goes out at least ms after the one before (0: no spacing).
    void setSpacing(int ms) { m_spacingMs = qMax(0, ms); }
    // From now on takes at most bytes from the socket every intervalMs; with
    // intervalMs 0 it takes bytes in all and then stops reading.
    void setReadPace(qint64 bytes, int intervalMs);
    // Reads as fast as bytes come again.
    void stopPacing();
    // Shuts this side's writing (an orderly half-close); reading goes on.
    bool shutdownWriting();
    // Closes without a word: nothing, not even a reset, reaches the peer, as
    // if its reset were lost on the way; its next segment draws a fresh one
    // from the kernel. False where the system refused (the connection is
    // then reset as usual).
    bool vanish();
    // Answers nothing more and stays: every segment the peer sends is dropped
    // unseen (no acknowledgement, no reset), nothing is read or sent. False
    // where the system refused.
    bool fallSilent();
    // Hands the next count received bytes over as raw data, not as lines.
    void receiveRaw(qint64 count) { m_rawRemaining = count; }
    qint64 rawRemaining() const { return m_rawRemaining; }
    // The connection's descriptor (-1 once closed).
    qintptr descriptor() const;
    // Bytes written to the socket and not yet sent, and those still queued.
    qint64 bytesToWrite() const;

    bool loggedIn() const { return m_loggedIn; }
    void setLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }

    // SV key -> path as the client sent it in its "sub" request.
    QMap<QString, QString>& subscriptions() { return m_subscriptions; }
    const QMap<QString, QString>& subscriptions() const { return m_subscriptions; }

signals:
    void lineReceived(const QString& line);
    void rawReceived(const QByteArray& bytes);
    // The connection is gone; the owner deletes the object.
    void finished();

private:
    struct Pending
    {
        qint64 due; // on m_clock
        QByteArray bytes;
        bool abort;
    };

    void onReadyRead();
    void enqueue(Pending pending, int delayMs);
    void flushDue();
    void resetConnection();
    void takeInput();

    QTcpSocket* m_socket;
    QByteArray m_buffer;
    bool m_loggedIn = false;
    bool m_finished = false;
    qint64 m_rawRemaining = 0;
    QMap<QString, QString> m_subscriptions;
    QQueue<Pending> m_queue;
    QElapsedTimer m_clock;
    QTimer m_timer;
    int m_spacingMs = 0;
    qint64 m_lastDue = -1;
    // Bytes the pace still lets in (-1: no pace).
    qint64 m_allowance = -1;
    qint64 m_paceBytes = 0;
    QTimer m_paceTimer;
};
