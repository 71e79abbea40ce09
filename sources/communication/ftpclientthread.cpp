#include "communication/ftpclientthread.h"

FtpClientThread::FtpClientThread(QObject* parent)
    : QThread(parent)
{
    moveToThread(this);
    connect(this, &FtpClientThread::closeRequested, this, &FtpClientThread::onCloseRequested, Qt::QueuedConnection);
}

FtpClientThread::~FtpClientThread()
{
    quit();
    wait();
}

void FtpClientThread::closeConnection()
{
    emit closeRequested();
}

void FtpClientThread::onCloseRequested()
{
    emit connectionClosed();
}
