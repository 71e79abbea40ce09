/*
 * Reads a limit pseudo-SV once: subscribes it on the TCP session, keeps the first non-empty
 * matching answer, then stops listening and unsubscribes. Subclasses pick the answer's field and
 * the signal.
 */
#include "controller/limitvalue.h"

#include "base/constants.h"
#include "communication/tcpclient.h"

LimitValue::LimitValue(const QString& suffix, QObject* parent)
    : QObject(parent)
    , m_suffix(suffix)
{
}

void LimitValue::subscribe(const QString& limitPath)
{
    path = limitPath;
    TCPClient* session = TCPClient::instance();
    connect(session, &TCPClient::dataAvailable, this, &LimitValue::onDataAvailable, Qt::UniqueConnection);
    DataFromDevice request;
    request.command = SUB;
    request.path = limitPath;
    session->sendRequest(request);
}

void LimitValue::onDataAvailable(const DataFromDevice& data)
{
    const QString limit = limitOf(data);
    // Answers name the SV itself: with suffix \Max, an answer for path X matches the subscribed
    // X\Max.
    if (limit.isEmpty() || data.path + m_suffix != path)
        return;
    disconnect(TCPClient::instance(), &TCPClient::dataAvailable, this, &LimitValue::onDataAvailable);
    value = limit;
    announce(limit);
    DataFromDevice request;
    request.command = UNSUB;
    request.path = path;
    TCPClient::instance()->sendRequest(request);
}
