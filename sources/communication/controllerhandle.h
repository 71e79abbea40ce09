#pragma once

#include "base/boundedfile.h"
#include "communication/datafromdevice.h"
#include "communication/pollwatch.h"
#include "communication/socketqueue.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QTcpSocket;
class QTimer;

// One TCP session with one desktop controller: subscribes to its settings,
// keeps their last replies, polls its name and carries the firmware transfer
// ("write firmware <size> \n" followed by the raw image) on the same socket.
// A transfer is done when the controller has acknowledged every byte, the
// connection then stood for the settle time (counted again from the
// controller's close, if it closes) and the controller answered a keep-alive
// probe after it; a failed one resets the connection. Requests sent while an
// image is on its way are held until it has arrived. A controller that answers
// none of MissedPollLimit name polls in a row has gone: the session ends (not
// while a transfer runs, which has its own proof).
class ControllerHandle : public QObject
{
    Q_OBJECT
public:
    static constexpr int ConnectTimeoutMs = 5000;
    static constexpr int PollIntervalMs = 5000;
    static constexpr int MissedPollLimit = PollWatch::MissedLimit;
    static constexpr qint64 PieceSize = 8192;
    // Bytes kept while waiting for a line feed; a longer line is dropped.
    static constexpr int MaxPendingBytes = 64 * 1024;
    // A transfer whose acknowledged byte count does not grow for this long fails.
    static constexpr int DefaultStallLimitMs = 30000;
    // How long the connection must stand once every byte is acknowledged
    // (a reset then is a failure). No line of the controller shortens it:
    // its "writer OK" answers the header.
    static constexpr int SettleMs = 1000;
    // Keep-alive probes while a transfer runs: a controller that has gone
    // answers one with a fresh reset, one still there with an acknowledgement
    // (the settle ends only on one that arrived the settle time after it
    // began; where the system only counts arrivals, each is placed at the look
    // before it, and one up to ProofToleranceMs earlier counts). Systems that
    // count in seconds round up.
    static constexpr int ProbeIdleMs = 1000;
    static constexpr int ProbeIntervalMs = 1000;
    static constexpr int ProbeCount = 5;
    static constexpr int ProofToleranceMs = 50;
    // Requests held while an image is on its way (the latest per verb and path).
    static constexpr int MaxHeldRequests = 64;
    // How often a running transfer looks at the acknowledged count.
    static constexpr int DeliveryCheckMs = 20;
    // More status pushes than this in one interval are logged once, as a flood.
    static constexpr int FloodPushes = 200;
    static constexpr int FloodIntervalMs = 1000;

    explicit ControllerHandle(QObject* parent = nullptr);
    ~ControllerHandle() override;

    // True while the socket is anything but unconnected (looking up the
    // host, connecting, connected, closing).
    bool isConnected() const;
    QString hostAddress() const { return m_hostAddress; }
    QString brightness() const { return m_buttonBrightness.stringValue; }
    QString controlledNode() const { return m_controlledNode.stringValue; }
    // The controller's own attributes read over the session ("get"): its name
    // (also the poll's answer) and its device id. Each answer is reported with
    // attributeReported.
    static const QString InstanceNameAttribute;
    static const QString NodeAddressAttribute;
    static QString attributePath(const QString& attribute);
    void askAttribute(const QString& attribute);
    bool uploadInProgress() const { return m_inProgress; }
    // The running transfer's image was acknowledged whole by the controller;
    // its end (the settle) is not proven yet.
    bool imageTakenWhole() const { return m_inProgress && m_takenWhole; }

    // Sends the local file at path as a firmware image: a regular file of at
    // most maxBytes, never a link of either kind when reach is Own (a file of
    // the cache).
    void uploadDirectly(const QString& path, qint64 maxBytes, BoundedFile::Reach reach);
    // Sends the file name of folder (opened once, as the cache is): a
    // regular file of at most maxBytes that is no link of either kind.
    void uploadDirectly(const BoundedFolder& folder, const QString& name, qint64 maxBytes);

    // The name poll's interval in sessions that come up from now on
    // (PollIntervalMs by default; tests shorten it).
    static void setPollInterval(int ms);
    static int pollInterval();
    // Without session requests the connection carries only firmware
    // transfers: no subscriptions and no name poll.
    void setSessionRequests(bool on) { m_sessionRequests = on; }
    // While held, the name poll waits as during a transfer of this session's
    // own (a firmware load to the controller on another connection); the
    // count of unanswered polls starts afresh when it is released.
    void setPollsHeld(bool held);
    bool pollsHeld() const { return m_pollsHeld; }
    // The stall limit of transfers started from now on, in every session.
    static void setStallLimit(int ms);
    static int stallLimit();
    // The settle time, in every session (SettleMs by default; tests shorten
    // it for controllers that never break off).
    static void setSettleTime(int ms);
    static int settleTime();
    // "Controlled Node" reports received on this connection.
    int controlledNodeReports() const { return m_controlledNodeReports; }
    // Tests change what the system shows of the connection (a view that
    // fails, an arrival placed in time): the filter sees every look of a
    // transfer's, with its time in ms since the transfer began.
    using ViewFilter = std::function<ConnectionView(const ConnectionView&, qint64 atMs)>;
    void setViewFilter(ViewFilter filter) { m_viewFilter = std::move(filter); }

public slots:
    void connect(const QString& hostAddress, qint16 messagePort);
    // Drops unread input first (one bounded pass): a close with input unread
    // would reset the connection and take from the controller what it has
    // not read yet. A running transfer fails, and its connection is reset.
    void disconnectFromHost();
    // Refused (with a debug line) when a sent field holds CR, LF or a double
    // quote. While an image is on its way the request is held (the latest per
    // verb and path) and sent once it has arrived; a failed transfer drops
    // what is held with its connection.
    void send(const DataFromDevice& dataFormat);
    // Requests held until the running transfer ends.
    int heldRequests() const { return m_held.size(); }

    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError socketError);
    void onMessageReceived();
    void onTimedOut();
    void onRepollTimeout();

    void onBytesWritten(qint64 bytes);
    void onReadyRead();
    void onUploadDone();

protected slots:
    void onWrite(const QByteArray& data);
    void onUploadProgress(qint64 bytesReceived, qint64 bytesTotal);

signals:
    void connected(const QString& host);
    void disconnected(const QString& host);
    void error(const QString& errorString);
    void messageSent(const QByteArray& message);
    void messageReceived(const QString& host);
    void disableButtonInfo(const QString& host, const QString& name, const DataFromDevice& data);
    // The controller answered one of its attributes (trimmed, cut to the
    // length discovery keeps).
    void attributeReported(const QString& host, const QString& attribute, const QString& value);
    void timedOut();

    void uploadDone();
    void showProgress(qint64 bytesReceived, qint64 bytesTotal);
    void uploadInProgressChanged(bool inProgress);
    void progressChanged(float progress);
    void write(const QByteArray& data);
    void errorWhileUploading(const QString& errorString);

private:
    enum Pushes
    {
        NoPush = 0,
        StatusPush = 1,
        BassMgmtLockPush = 2,
        SoloLockPush = 4,
        MuteLockPush = 8,
        InstanceNamePush = 16,
        NodeAddressPush = 32
    };
    void parseLine(const QByteArray& line);
    void countPush();
    void announcePushes();
    void sendFwUpdate(qint64 maxLength);
    void resetTransfer();
    // Starts the transfer of the image just opened (m_image), named path.
    void sendImage(const QString& path);
    // Ends a broken transfer: the state is cleared, the connection reset
    // (once the header went out) and the failure reported.
    void failTransfer(const QString& reason, bool resetLink = true);
    // The one rule that ends a transfer, run while it runs and when the
    // socket reports its end (endReason: what it said).
    void checkDelivery(const QString& endReason = QString());
    void transferDelivered();
    // The socket's own descriptor while it has one, then the watch.
    qintptr connectionDescriptor() const;
    // Settle bookkeeping: when the controller's last segment arrived, when
    // the settle began, whether it is over.
    void noteReceived(const ConnectionView& view, qint64 now);
    void startSettle(const ConnectionView& view, qint64 now);
    bool settled(const ConnectionView& view, qint64 now) const;
    // Ends the present connection without waiting on it: in order where the
    // system takes what is left to write, else dropping that.
    void closeWithoutWaiting();
    void holdRequest(const DataFromDevice& request);
    void endPendingDisconnect();
    void sendHeld();

    QTcpSocket* m_socket = nullptr;
    QString m_hostAddress;
    qint16 m_port = 0;
    QTimer* m_connectTimer = nullptr;
    QByteArray m_receiveBuffer;
    DataFromDevice m_buttonBrightness;
    DataFromDevice m_controlledNode;
    DataFromDevice m_bassMgmtLock;
    DataFromDevice m_soloLock;
    DataFromDevice m_muteLock;
    QString m_instanceName;
    QString m_nodeAddress;
    // Pushes received since the last announcement (Pushes bits).
    int m_pendingPushes = NoPush;
    QElapsedTimer m_pushClock;
    int m_pushCount = 0;
    QTimer* m_pollTimer = nullptr;
    QString m_pollPath;
    PollWatch m_polls;

    BoundedFile m_image;
    bool m_inProgress = false;
    float m_progress = 0;
    qint64 m_pieceLength = 0;
    qint64 m_imageSize = 0;
    qint64 m_bytesWritten = 0;
    qint64 m_pieceBytesWritten = 0;
    // Bytes of the transfer handed to the socket, and acknowledged by the peer.
    qint64 m_handedOver = 0;
    qint64 m_acknowledged = 0;
    bool m_lastPieceHandedOver = false;
    bool m_headerSent = false;
    bool m_settling = false;
    // Every byte of the running transfer was acknowledged at some look.
    bool m_takenWhole = false;
    // On m_transferClock: the settle's start, the controller's last segment
    // (its earliest possible arrival; -1: not seen), the previous look.
    QElapsedTimer m_transferClock;
    qint64 m_settleFrom = 0;
    qint64 m_lastReceivedAt = -1;
    qint64 m_lastLookAt = 0;
    qint64 m_segmentsReceived = -1;
    bool m_peerClosed = false;
    // The socket closed while the transfer still watched the connection: the
    // session ends once the transfer has.
    bool m_disconnectPending = false;
    bool m_viewFailureLogged = false;
    // The keep-alive times before the transfer set its own.
    KeepAliveTimes m_savedKeepAlive;
    bool m_keepAliveSet = false;
    QList<DataFromDevice> m_held;
    // Bytes handed to the system on this connection, all requests included.
    qint64 m_sentOnConnection = 0;
    // Outlives the socket's close (after the controller's), to tell an
    // orderly close from a reset; -1 when no descriptor was left for it.
    qintptr m_watch = -1;
    ViewFilter m_viewFilter;
    QTimer* m_deliveryTimer = nullptr;
    QElapsedTimer m_sinceProgress;
    bool m_sessionRequests = true;
    bool m_pollsHeld = false;
    int m_controlledNodeReports = 0;
};
