/*
 * Fetches one value with a GET through the shared TCPClient. getProfile records the normalized
 * path as the pending fetch and listens for replies; the first reply whose path plus "\$" equals
 * it ends the fetch through cancel. It then emits profileData, or profileCut when the reply
 * carried more than one value. An empty m_path means nothing is pending.
 */
#include "controller/transferprofiledevtofs.h"

#include "base/constants.h"
#include "communication/tcpclient.h"
#include "controller/cleanpath.h"

#include <QDebug>

TransferProfileDevToFS::TransferProfileDevToFS(QObject* parent)
    : QObject(parent)
{
}

void TransferProfileDevToFS::getProfile(const QString& path)
{
    if (path.isEmpty()) {
        qDebug() << Q_FUNC_INFO << "Path is empty";
        return;
    }
    m_path = normalizeLeadingBackslashes(path);
    TCPClient* session = TCPClient::instance();
    // A second getProfile replaces m_path, so only the latest path's reply is taken.
    connect(session, &TCPClient::dataAvailable, this, &TransferProfileDevToFS::onDataAvailable, Qt::UniqueConnection);
    DataFromDevice request;
    request.command = GET;
    request.path = m_path;
    session->sendRequest(request);
}

void TransferProfileDevToFS::cancel()
{
    m_path.clear();
    disconnect(TCPClient::instance(), &TCPClient::dataAvailable, this, &TransferProfileDevToFS::onDataAvailable);
}

void TransferProfileDevToFS::onDataAvailable(const DataFromDevice& data)
{
    // Replies carry the path without its aspect.
    if (m_path.isEmpty() || data.path + QStringLiteral("\\$") != m_path)
        return;
    // Copied first because cancel clears m_path.
    const QString path = m_path;
    cancel();
    if (data.valueCount > 1) {
        qCritical() << Q_FUNC_INFO << "a double quote cut the value of" << path;
        emit profileCut(path);
        return;
    }
    qDebug() << Q_FUNC_INFO << "Path matching data retrive";
    emit profileData(data.stringValue);
}
