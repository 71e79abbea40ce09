/*
 * Sends one request for a path through the shared TCPClient session and keeps the first non-empty
 * string reply for that path. getSVDetail normalizes the path, listens and sends; onDataAvailable
 * filters replies by path, stops listening, stores the value, emits strDataAvailable and then
 * calls the dataReceived hook.
 */
#include "controller/svdetail.h"

#include "controller/cleanpath.h"
#include "communication/tcpclient.h"

#include <QDebug>
#include <QPointer>

SVDetail::SVDetail(QObject* parent)
    : QObject(parent)
{
}

void SVDetail::getSVDetail(const QString& svPath, const QString& cmd)
{
    if (svPath.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "Path is empty";
        return;
    }
    path = normalizeLeadingBackslashes(svPath);
    TCPClient* session = TCPClient::instance();
    // Qt::UniqueConnection keeps repeated requests from connecting twice and handling each reply
    // twice.
    connect(session, &TCPClient::dataAvailable, this, &SVDetail::onDataAvailable, Qt::UniqueConnection);
    DataFromDevice request;
    request.command = cmd;
    request.path = path;
    session->sendRequest(request);
}

QString SVDetail::getData() const
{
    return data;
}

void SVDetail::dataReceived(const QString&)
{
}

void SVDetail::onDataAvailable(const DataFromDevice& reply)
{
    if (reply.path != path || reply.stringValue.isEmpty())
        return;
    disconnect(TCPClient::instance(), &TCPClient::dataAvailable, this, &SVDetail::onDataAvailable);
    data = reply.stringValue;
    // A receiver of strDataAvailable may delete this object, so the hook runs only if it still
    // exists.
    QPointer<SVDetail> alive(this);
    emit strDataAvailable(data);
    if (alive)
        dataReceived(data);
}
