#pragma once

#include <QWidget>

class FtpClientThread;
class QTimer;

// Backup and restore of the whole processor over FTP. A widget so that it can
// parent its file dialogs.
class DeviceBackup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int StopWaitMs = 5000;
    static constexpr int WatchdogMs = 30000;

    explicit DeviceBackup(QWidget* parent = nullptr);
    ~DeviceBackup() override;

    // Starts the FTP worker thread; nothing without a worker.
    void startThread();
    // Stops the worker (waiting a bounded time) and reports disconnected().
    void stopThread();
    bool isThreadRunning() const;
    // Closes the FTP connection; harmless when there is none.
    Q_INVOKABLE void disconnectFTP();

signals:
    void disconnected();

private:
    FtpClientThread* m_ftpThread = nullptr;
    QTimer* m_watchdog = nullptr;
};
