/*
 * Sets up the controller-firmware singleton by passing a FirmwareUpdateVariant to
 * FirmwareUpdaterBase: catalogue paths, product identity, cache folder and the flags that set it
 * apart from the other updaters. With newerThanInstalled off, the newest catalogue entry is
 * offered and each page makes its own comparison.
 */
#include "fwupdate/dcfirmwareupdater.h"

namespace {
FirmwareUpdateVariant controllerVariant()
{
    FirmwareUpdateVariant v;
    v.kind = UpdateVariant::Kind::ControllerFirmware;
    v.productionCatalogue = QStringLiteral("/velmor-sorellan24-update/DesktopController.xml");
    v.validationCatalogue = QStringLiteral("/velmor-sorellan24-update-test/DesktopController.xml");
    v.validationAtStart = false;
    v.family = QStringLiteral("Sorellan24");
    v.product = QStringLiteral("DesktopController");
    v.productId = QStringLiteral("0x3");
    v.cacheFolder = QStringLiteral("/Download/FWUpdate/Controller");
    // The newest in the catalogue: each controller page compares it with its own version.
    v.newerThanInstalled = false;
    v.sweepTemporaries = false;
    v.silentProgressReset = true;
    v.cachedHitComparesInstalled = false;
    v.finishAnnouncesIdleState = false;
    v.downloadedBeforeState = true;
    v.cachedImageFallback = false;
    return v;
}
} // namespace

// The single instance Singleton holds; the constructor is private and befriended for it.
DCFirmwareUpdater* DCFirmwareUpdater::instance()
{
    return Singleton<DCFirmwareUpdater>::instance();
}

DCFirmwareUpdater::DCFirmwareUpdater(QObject* parent)
    : FirmwareUpdaterBase(controllerVariant(), parent)
{
}
