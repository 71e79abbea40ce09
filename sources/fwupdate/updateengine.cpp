#include "fwupdate/updateengine.h"

#include <QMetaObject>
#include <QNetworkReply>
#include <QTimer>

UpdateEngine::UpdateEngine(QObject* parent)
    : QObject(parent)
{
    m_noProgressTimer = new QTimer(this);
    m_noProgressTimer->setSingleShot(true);
    m_noProgressTimer->setInterval(NoProgressTimeoutMs);
}

void UpdateEngine::resetEngine(bool announce)
{
    m_noProgressTimer->stop();
    if (!m_isIdle) {
        m_isIdle = true;
        if (announce)
            emit isIdleChanged(true);
    }
    if (m_reply) {
        QNetworkReply* reply = m_reply;
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    m_latestVersion.clear();
    m_imageUrl.clear();
    m_installerInfo.clear();
    m_downloadInProgress = false;
    m_progress = 0;
    if (!announce)
        return;
    emit latestVersionChanged(m_latestVersion);
    emit latestVersionWithUrl(m_latestVersion, m_imageUrl);
    emit downloadInProgressChanged(false);
    emit progressChanged(0);
    setUpdateState(CheckForUpdate);
}

void UpdateEngine::setUpdateState(UpdateState state)
{
    m_updateState = state;
    emit updateStateChanged(state);
}

void UpdateEngine::checkForUpdate()
{
    // No update server is set up in this build: the check ends at once, as a
    // failed check does, after the caller has returned.
    QMetaObject::invokeMethod(
        this, [this] { emit error(QStringLiteral("No update server is configured.")); }, Qt::QueuedConnection);
}
