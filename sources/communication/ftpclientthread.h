#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <memory>

class FtpWatch;
class QSaveFile;

// The FTP worker: a thread of its own that serialises the FTP requests of one
// owner and reports their results as signals. Owners connect their request
// signals to the on... slots; every request is queued into the worker thread.
class FtpClientThread : public QThread
{
    Q_OBJECT
public:
    // Command codes, as the log names them ("QFtp::<Name>").
    enum Command {
        None, SetTransferMode, SetProxy, ConnectToHost, Login, Close, List, NameList,
        Cd, Get, Put, Remove, Mkdir, Rmdir, Rename, RawCommand
    };
    Q_ENUM(Command)
    // Session states.
    enum State { Unconnected, HostLookup, Connecting, Connected, LoggedIn, Closing };
    Q_ENUM(State)

    static constexpr quint16 DefaultPort = 21;
    static constexpr int DefaultPacingMs = 1000;
    static constexpr int StopWaitMs = 5000;
    // A request during which no final reply line came and no byte moved
    // (what an upload's server has acknowledged counts) for this long ends
    // with an error; every final reply and every byte moved starts the count
    // again. A final reply line is one that ends libcurl's wait (three
    // digits and a blank at the fourth byte): every other line counts for
    // nothing.
    static constexpr int DefaultStallTimeoutS = 60;
    // A transfer (download, upload, listing) that moves fewer bytes than this
    // in a period (counted from its first byte) ends as stalled too: the
    // floor holds till the transfer's final reply, whatever length was
    // announced.
    static constexpr qint64 DefaultRateFloorBytes = 1024;
    static constexpr int DefaultRatePeriodMs = 60000;
    // A download longer than this, or than the length the server announced,
    // is refused at once and its partial file removed.
    static constexpr qint64 DefaultDownloadLimit = qint64(256) * 1024 * 1024;
    // A name listing is held in memory: a longer one is refused.
    static constexpr qint64 DefaultListingLimit = 1024 * 1024;
    // The close of a session (QUIT and its reply) takes at most this long.
    static constexpr int QuitTimeoutMs = 1000;

    explicit FtpClientThread(QObject* parent = nullptr);
    ~FtpClientThread() override;

    // Safe from any thread: true while the session is connected or logged in.
    bool isConnected() const;
    State state() const { return State(m_state.load()); }
    QString hostAddress() const;

    // Settings for the next requests; set the port before start().
    void setPort(quint16 port) { m_port = port; }
    // Safe from any thread; used by the next request.
    void setPacingMs(int ms) { m_pacingMs = qMax(0, ms); }
    // Safe from any thread; used by the next request.
    void setStallTimeoutS(int s) { m_stallTimeoutS = qMax(1, s); }
    // Safe from any thread; used by the next transfer.
    void setRateFloor(qint64 bytes, int periodMs)
    {
        m_rateFloorBytes = qMax<qint64>(0, bytes);
        m_ratePeriodMs = qMax(1, periodMs);
    }
    // Safe from any thread; used by the next download.
    void setDownloadLimit(qint64 bytes) { m_downloadLimit = qMax<qint64>(1, bytes); }
    // Safe from any thread; used by the next listing.
    void setListingLimit(qint64 bytes) { m_listingLimit = qMax<qint64>(1, bytes); }

    // Aborts the running transfer, ends the thread and waits at most
    // timeoutMs for it; false if it is still running afterwards. The thread
    // ends within about QuitTimeoutMs, whatever the server does.
    bool stop(int timeoutMs = StopWaitMs);
    // Safe from any thread: ends the request running now with an error,
    // within a fraction of a second whatever the server sends.
    void abortRequest();
    // Safe from any thread: how often the watch thread has woken so far.
    int watchWakes() const;

    // The log name of a command code; empty outside the table.
    static QString commandName(int command);
    // FTP has no escaping: names and commands holding CR, LF or NUL are refused.
    static bool isSafeArgument(const QString& text);

signals:
    void connected();
    void disconnected();
    void error(const QString& errorString);
    // The request ran out of time; the error() that follows says how.
    void timedOut();
    void fileList(const QString& dir, const QStringList& list);
    void fileData(const QByteArray& data, const QString& dir, const QString& fileName);
    void fileDownloaded(const QString& fileName);
    void actionFinished();
    // done: the bytes the server has acknowledged (upload) or sent
    // (download, listing); total: the file's size, 0 when unknown.
    void dataTransferProgress(qint64 done, qint64 total);
    void fileUploaded(const QString& fileName);
    void fileRemoved(const QString& fileName);

public slots:
    void onConnectToHost(const QString& hostAddress, const QString& user, const QString& password);
    void onDisconnectFromHost();
    void onRequestFileList(const QString& dir);
    void onGetFile(const QString& dir, const QString& saveFileName, const QString& fileFullName);
    void onPutFile(const QByteArray& fileData, const QString& dir, const QString& fileFullName);
    void onRemoveFile(const QString& dir, const QString& fileFullName);
    void onUpdateFile(const QByteArray& newFileData, const QString& dir, const QString& oldFileFullName,
                      const QString& newFileFullName);
    void onRawCommand(const QString& cmd);

private slots:
    void onStarted();
    void onFinished();

private:
    struct Client;
    struct Outcome;

    // One libcurl run on the session; the reply and command seen last are kept
    // for the error text.
    Outcome perform(Command command, const QString& remotePath, const QStringList& quote);
    QString failureText(int code) const;
    bool ready();
    bool refuseUnsafe(const QString& prefix, std::initializer_list<QString> arguments);
    QString masked(QString text) const;
    // Every failure leaves through here, the password masked.
    void report(const QString& text, bool timedOut = false);
    void closeSession(bool announce);
    void setState(State state);
    void pace();
    void finishCommand(Command command, const Outcome& outcome, const QString& prefix);
    bool removeFile(const QString& dir, const QString& fileFullName);
    void putFile(const QByteArray& fileData, const QString& dir, const QString& fileFullName);
    QString url(const QString& remotePath) const;

    // Judges the running request by its rules (and the close by its
    // limit) from a thread of its own, and breaks the connection when one
    // is broken.
    std::unique_ptr<FtpWatch> m_watch;
    std::unique_ptr<Client> m_client;
    QString m_host;
    QString m_user;
    QString m_password;
    QString m_dir;
    QString m_file;
    std::unique_ptr<QSaveFile> m_download;
    bool m_updating = false;
    bool m_connecting = false;
    quint16 m_port = DefaultPort;
    std::atomic<int> m_pacingMs { DefaultPacingMs };
    std::atomic<int> m_stallTimeoutS { DefaultStallTimeoutS };
    std::atomic<qint64> m_listingLimit { DefaultListingLimit };
    std::atomic<qint64> m_downloadLimit { DefaultDownloadLimit };
    std::atomic<qint64> m_rateFloorBytes { DefaultRateFloorBytes };
    std::atomic<int> m_ratePeriodMs { DefaultRatePeriodMs };
    std::atomic<int> m_state { Unconnected };
    std::atomic<bool> m_abort { false };
    std::atomic<bool> m_abortRequest { false };
    mutable QMutex m_hostMutex;
    QString m_hostCopy; // the host as last requested, for other threads
};
