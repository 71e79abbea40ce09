#include "controller/devicebackup.h"

#include "communication/ftpclientthread.h"

#include <QDebug>
#include <QTimer>

DeviceBackup::DeviceBackup(QWidget* parent)
    : QWidget(parent)
{
    m_ftpThread = new FtpClientThread();
    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(WatchdogMs);
}

DeviceBackup::~DeviceBackup()
{
    m_watchdog->stop();
    if (m_ftpThread) {
        m_ftpThread->quit();
        if (m_ftpThread->wait(StopWaitMs))
            delete m_ftpThread;
    }
}

void DeviceBackup::startThread()
{
    if (m_ftpThread)
        m_ftpThread->start(QThread::InheritPriority);
}

void DeviceBackup::stopThread()
{
    if (!m_ftpThread)
        return;
    m_ftpThread->quit();
    if (!m_ftpThread->wait(StopWaitMs))
        qWarning() << Q_FUNC_INFO << "the FTP worker did not stop in time";
    emit disconnected();
}

bool DeviceBackup::isThreadRunning() const
{
    return m_ftpThread && m_ftpThread->isRunning();
}

void DeviceBackup::disconnectFTP()
{
    qDebug() << Q_FUNC_INFO;
    m_watchdog->stop();
    if (m_ftpThread && m_ftpThread->isRunning())
        m_ftpThread->closeConnection();
}
