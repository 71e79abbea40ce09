#pragma once

#include <QThread>

// The FTP worker: a thread of its own that serialises the FTP operations of
// one owner and reports their results as signals.
class FtpClientThread : public QThread
{
    Q_OBJECT
public:
    explicit FtpClientThread(QObject* parent = nullptr);
    ~FtpClientThread() override;

    // Asks the worker to close its FTP connection (queued to the worker thread).
    void closeConnection();

signals:
    void closeRequested();
    void connectionClosed();

protected slots:
    void onCloseRequested();
};
