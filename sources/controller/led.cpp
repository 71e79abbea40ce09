/*
 * Polls one SV through a single-shot timer that both paces and retries: each request arms it for
 * retryMs, each answer re-arms it for tickMs, and its time-out sends the next asyncget.
 */
#include "controller/led.h"

#include "base/constants.h"

#include <QTimer>

LED::LED(QObject* parent)
    : SVDetail(parent)
{
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, &LED::onTimeOut);
}

LED::~LED()
{
    timer->stop();
}

void LED::setIntervals(int tick, int retry)
{
    tickMs = tick;
    retryMs = retry;
}

void LED::getSVDetail(const QString& path, const QString& cmd)
{
    pollPath = path;
    // An empty path stops polling, and onTimeOut sends nothing while it stays empty.
    if (pollPath.isEmpty()) {
        timer->stop();
        return;
    }
    request(cmd);
}

void LED::dataReceived(const QString&)
{
    timer->start(tickMs);
}

void LED::onTimeOut()
{
    if (!pollPath.isEmpty())
        request(ASYNCGET);
}

void LED::request(const QString& cmd)
{
    SVDetail::getSVDetail(pollPath, cmd);
    // Asked again if the answer never comes.
    timer->start(retryMs);
}
