/*
 * Configures the shared update engine for the application installer and opens a downloaded
 * installer. applicationVariant fills the engine's settings: catalogue paths, product identity,
 * cache folder, the ".dmg" suffix and behaviour flags. installUpdate only emits
 * requestInstallUpdate; through the queued connection, onRequestInstallUpdate runs on a later pass
 * of the event loop. It checks the state, the cached file and its digest, opens the file through
 * the replaceable launcher, and quits through the replaceable quit action only after a successful
 * open.
 */
#include "fwupdate/applicationupdater.h"

#include "base/constants.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>

namespace {
UpdateVariant applicationVariant()
{
    UpdateVariant v;
    v.kind = UpdateVariant::Kind::Application;
    v.productionCatalogue = QStringLiteral("/velmor-sorellan24-update/updateSorellan.xml");
    v.validationCatalogue = QStringLiteral("/velmor-sorellan24-update-test/updateSorellan.xml");
    v.validationAtStart = true;
    v.family = QStringLiteral("Tessaline");
    v.product = QStringLiteral("Sorellan24");
    v.productId = QStringLiteral("0x2");
    v.platform = QStringLiteral("Mac");
    v.cacheFolder = QStringLiteral("/Download/AppUpdate");
    v.fileSuffix = QStringLiteral(".dmg");
    v.busyGuard = false;
    v.reportCancel = false;
    v.errorClearsAnnounced = true;
    v.silentReset = true;
    v.clearCacheProgressFirst = true;
    return v;
}
} // namespace

ApplicationUpdater* ApplicationUpdater::instance()
{
    return Singleton<ApplicationUpdater>::instance();
}

ApplicationUpdater::ApplicationUpdater(QObject* parent)
    : UpdateEngine(applicationVariant(), parent)
    , m_launcher([](const QUrl& url) { return QDesktopServices::openUrl(url); })
    , m_quit([] { QCoreApplication::quit(); })
{
    setInstalledVersion(CURRENT_APP_VERSION);
    // Queued, so the install runs after installUpdate's caller has returned rather than inside it.
    connect(this, &ApplicationUpdater::requestInstallUpdate, this, &ApplicationUpdater::onRequestInstallUpdate,
            Qt::QueuedConnection);
}

void ApplicationUpdater::installUpdate()
{
    emit requestInstallUpdate();
}

void ApplicationUpdater::onRequestInstallUpdate()
{
    const QString path = imageFilePath();
    // Opened by its path: only a file of the cache that is no link of either
    // kind, in a cache folder reached through none.
    if (updateState() != InstallUpdate || !hasCachedImage()) {
        qWarning() << "No downloaded installer to open:" << path;
        emit error(QStringLiteral("The installer could not be opened."));
        return;
    }
    // Checked after presence, so a file that exists but fails the digest gets its own message.
    if (!cachedImageIsIntact()) {
        qWarning() << "Installer does not match the catalogue's digest:" << path;
        emit error(QStringLiteral("The downloaded update is incomplete or damaged. Please try again."));
        return;
    }
    // If the launcher returns false the application stays running with an error; m_quit is reached
    // only after a successful open.
    if (!m_launcher(QUrl::fromLocalFile(path))) {
        qWarning() << "The installer could not be opened:" << path;
        emit error(QStringLiteral("The installer could not be opened."));
        return;
    }
    m_quit();
}
