#pragma once

#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include <memory>

class BaseController;
class DeviceBackup;
class FtpClientThread;

// The file dialogs of the backup; tests supply their own.
class BackupFileDialogs
{
public:
    virtual ~BackupFileDialogs() = default;
    // The file chosen to save into or to read from; empty when cancelled.
    virtual QString saveFileName(DeviceBackup* owner, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    virtual QString openFileName(DeviceBackup* owner, const QString& caption, const QString& dir,
                                 const QString& filter) = 0;
    // Whether an existing file may be replaced.
    virtual bool confirmOverwrite(DeviceBackup* owner, const QString& fileName) = 0;
};

// Backup and restore of the whole processor over FTP. A widget so that it can
// parent its file dialogs; it is never shown.
//
// Backup from QML: setBackupFile(), then startBackup(), which asks the processor
// to pack its archive and downloads it once packed (backupDone or error).
// Restore: restore() asks for the file, checks it and uploads it; restoreDone
// follows, and RestartDelayMs later the processor is told to restart and
// restartRequested() is emitted (the page then runs the shell's restartDevice()).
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

    Q_INVOKABLE void backup();
    Q_INVOKABLE void restore();
    // Closes the FTP connection; harmless when there is none.
    Q_INVOKABLE void disconnectFTP();
    // Asks for the backup file (".back" is added when missing); empty when cancelled.
    Q_INVOKABLE QString setBackupFile();
    // Asks the processor to pack its archive and, once it reports it ready
    // (BackupSystem goes 1, then 0), runs backup(). The watchdog covers the packing.
    Q_INVOKABLE void startBackup();

    int operation() const { return m_operation; }
    QString localFile() const { return m_localFile; }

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
};
