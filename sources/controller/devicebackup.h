#pragma once

#include <QByteArray>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class BaseController;
class DeviceBackup;
class FtpClientThread;

// The questions of the backup: the file to save into, the file to restore
// from, whether an existing file may be replaced. Each opens without blocking
// (no event loop of its own) and gives its answer later through the function
// it was given: a file name, empty when cancelled; true to replace. close()
// takes down whatever is open without an answer. Tests supply their own.
class BackupFileDialogs
{
public:
    using FileAnswer = std::function<void(const QString&)>;
    using ReplaceAnswer = std::function<void(bool)>;

    virtual ~BackupFileDialogs() = default;
    virtual void askSaveFile(DeviceBackup* owner, const QString& caption, const QString& dir, const QString& filter,
                             FileAnswer answer) = 0;
    virtual void askOpenFile(DeviceBackup* owner, const QString& caption, const QString& dir, const QString& filter,
                             FileAnswer answer) = 0;
    virtual void askOverwrite(DeviceBackup* owner, const QString& fileName, ReplaceAnswer answer) = 0;
    virtual void close() = 0;
};

// Backup and restore of the whole processor over FTP. A widget so that it can
// parent its file dialogs; it is never shown.
//
// Backup from QML: askBackup(asker) asks for the file (and whether to replace
// one), then starts the backup itself (backupStarted): the processor packs its
// archive, which is downloaded once packed (backupDone or error).
// Restore: restore(asker) asks for the file, checks it and uploads it;
// restoreDone follows, and RestartDelayMs later the processor is told to
// restart and restartRequested() is emitted (the window then returns to
// discovery). A question whose asker goes (its page replaced) or whose session
// ends is closed and starts nothing; an answer given goes on here, whatever
// page is shown.
class DeviceBackup : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int operation READ operation NOTIFY operationChanged)
public:
    enum Operation { Idle = 0, BackingUp = 1, Restoring = 2 };
    Q_ENUM(Operation)
    enum ErrorType { FileError = 0, BackupError = 1, RestoreError = 2 };
    Q_ENUM(ErrorType)

    static constexpr int StopWaitMs = 5000;
    // An operation fails when this long passes without progress: the
    // processor's packing, or a transfer moving no byte.
    static constexpr int WatchdogMs = 180000;
    static constexpr int RestartDelayMs = 5000;
    // The largest backup file restored or downloaded: a processor's archive
    // of its settings and presets is far smaller.
    static constexpr qint64 MaxBackupBytes = qint64(256) * 1024 * 1024;

    explicit DeviceBackup(QWidget* parent = nullptr);
    ~DeviceBackup() override;

    // Starts the FTP worker thread; nothing without a worker.
    void startThread();
    // Stops the worker (aborting a transfer, waiting a bounded time) and reports disconnected().
    void stopThread();
    // The processor session ended: a running operation ends with an error,
    // and the worker stops.
    void endSession();
    bool isThreadRunning() const;

    void backup();
    // Closes the FTP connection; harmless when there is none.
    Q_INVOKABLE void disconnectFTP();
    // Asks for the backup file (".back" is added when missing, then an
    // existing file is replaced only when the person says so) and starts the
    // backup into it. Nothing starts when cancelled or when the asker goes first.
    Q_INVOKABLE void askBackup(QObject* asker = nullptr);
    // Asks for a backup file and restores it.
    Q_INVOKABLE void restore(QObject* asker = nullptr);
    // Checks the file and uploads it; the processor restarts afterwards.
    void restoreFrom(const QString& fileName);
    // Asks the processor to pack its archive into localFile() and, once it
    // reports it ready (BackupSystem goes 1, then 0), runs backup(). The
    // watchdog covers the packing.
    void startBackup();
    // A question is open.
    bool isAsking() const { return m_question != NoQuestion; }

    int operation() const { return m_operation; }
    // The file a backup writes; askBackup() sets it from the person's answer.
    QString localFile() const { return m_localFile; }
    void setLocalFile(const QString& name) { m_localFile = name; }

    // Null gives back the application's own dialogs.
    void setFileDialogs(std::unique_ptr<BackupFileDialogs> dialogs);
    void setWatchdogInterval(int ms) { m_watchdog.setInterval(ms); }
    void setRestartDelay(int ms) { m_restartTimer.setInterval(ms); }
    bool isWatchdogActive() const { return m_watchdog.isActive(); }
    FtpClientThread* ftpWorker() const { return m_ftpThread; }

signals:
    void restoreStarted();
    void backupStarted();
    void backupDone(int total, int finished);
    void restoreDone(int total, int finished);
    void error(int errorType, const QString& errorString);
    void disconnected();
    void progressChanged(float progress);
    void restartRequested();
    void operationChanged(int operation);

    // Requests to the FTP worker.
    void connectToHost(const QString& hostAddress, const QString& user, const QString& password);
    void disconnectFromHost();
    void getFile(const QString& dir, const QString& savedir, const QString& fileFullName);
    void putFile(const QByteArray& fileData, const QString& dir, const QString& fileFullName);
    void removeFile(const QString& dir, const QString& remFile);
    void rawCommand(const QString& cmd);

private slots:
    void onConnected();
    void onDisconnected();
    void onError(const QString& text);
    void onFileDownLoaded(const QString& name);
    void onFileUpLoaded(const QString& name);
    void timedout();
    void onDeleteLater();

private:
    void setOperation(int operation);
    void startOperation(int operation);
    void fail(int type, const QString& text);
    void connectFtp();
    void onPackingValue(float value);
    void dropPackingWatch();
    void requestRestart();
    void removeArchive();
    enum Question { NoQuestion, SaveFile, Overwrite, OpenFile };
    bool ask(Question question, QObject* asker);
    bool answered(Question question, quint64 ticket);
    void closeQuestion();
    void backupFileChosen(QString name);
    void startChosenBackup(const QString& name);

    QString m_localFile;
    QString m_remoteFile;
    FtpClientThread* m_ftpThread = nullptr;
    int m_operation = Idle;
    QTimer m_watchdog;
    QTimer m_restartTimer;
    QByteArray m_restoreData;
    BaseController* m_packingWatch = nullptr;
    bool m_packingSeen = false;
    bool m_loggedIn = false; // the running operation reached the FTP server
    bool m_requestTimedOut = false; // the worker's next error is a time-out
    int m_removalsPending = 0;
    std::unique_ptr<BackupFileDialogs> m_dialogs;
    Question m_question = NoQuestion;
    quint64 m_ticket = 0; // the open question's; an older answer is stale
    QPointer<QObject> m_asker;
};
