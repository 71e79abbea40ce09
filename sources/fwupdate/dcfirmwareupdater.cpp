#include "fwupdate/dcfirmwareupdater.h"

namespace {
FirmwareUpdateVariant controllerVariant()
{
    FirmwareUpdateVariant v;
    v.productionCatalogue = QStringLiteral("/velmor-sorellan24-update/DesktopController.xml");
    v.validationCatalogue = QStringLiteral("/velmor-sorellan24-update-test/DesktopController.xml");
    v.validationAtStart = false;
    v.query = QStringLiteral("/Config/Brand[@Name='Velmor']/Family[@Name='Sorellan24']/Product[@Name='DesktopController' "
                             "and @ProductID='0x3']/Revisions/Revision/string(concat(@Version,\"|\",@ImageUrl))");
    v.fieldsPerEntry = 2;
    v.cacheFolder = QStringLiteral("/Download/FWUpdate/Controller");
    v.newerThanInstalled = false;
    v.cachedImageFallback = false;
    return v;
}
} // namespace

DCFirmwareUpdater* DCFirmwareUpdater::instance()
{
    return Singleton<DCFirmwareUpdater>::instance();
}

DCFirmwareUpdater::DCFirmwareUpdater(QObject* parent)
    : FirmwareUpdaterBase(controllerVariant(), parent)
{
}
