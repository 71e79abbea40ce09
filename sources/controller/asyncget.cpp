/*
 * Re-reads one SV with asyncget: getSVDetail stores the path and runs pollStep, and each
 * single-shot tick runs it again. After a reply the next tick sends at once; without one, the
 * request repeats on the tenth silent tick.
 */
#include "controller/asyncget.h"

#include "base/constants.h"

#include <QTimer>

AsyncGet::AsyncGet(QObject* parent)
    : SVDetail(parent)
{
    timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(DefaultTickMs);
    connect(timer, &QTimer::timeout, this, &AsyncGet::onTimeOut);
}

AsyncGet::~AsyncGet()
{
    timer->stop();
}

void AsyncGet::setTickInterval(int ms)
{
    timer->setInterval(ms);
}

void AsyncGet::getSVDetail(const QString& path, const QString&)
{
    pollPath = path;
    pollStep();
}

void AsyncGet::dataReceived(const QString&)
{
    answered = true;
}

void AsyncGet::onTimeOut()
{
    pollStep();
}

void AsyncGet::pollStep()
{
    // An empty path leaves the timer stopped, which ends the polling.
    if (pollPath.isEmpty()) {
        answered = true;
        return;
    }
    if (!answered && ++silentTicks < SilentTicksBeforeRetry) {
        timer->start();
        return;
    }
    answered = false;
    silentTicks = 0;
    SVDetail::getSVDetail(pollPath, ASYNCGET);
    timer->start();
}
