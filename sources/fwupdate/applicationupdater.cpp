#include "fwupdate/applicationupdater.h"

#include "base/constants.h"

#include <QDebug>

ApplicationUpdater* ApplicationUpdater::instance()
{
    return Singleton<ApplicationUpdater>::instance();
}

ApplicationUpdater::ApplicationUpdater(QObject* parent)
    : UpdateEngine(parent)
{
}

void ApplicationUpdater::resetAll()
{
    resetEngine(false);
}

QString ApplicationUpdater::applicationVersion() const
{
    return CURRENT_APP_VERSION;
}

void ApplicationUpdater::downLoadUpdate()
{
    qDebug() << Q_FUNC_INFO << "no installer to download";
    emit error(QStringLiteral("No update server is configured."));
}

void ApplicationUpdater::installUpdate()
{
    qDebug() << Q_FUNC_INFO << "no downloaded installer";
    emit error(QStringLiteral("No downloaded installer."));
}

void ApplicationUpdater::cancelDownload()
{
    resetEngine(true);
}
