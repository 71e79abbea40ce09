#include "fwupdate/firmwareupdater.h"

namespace {
FirmwareUpdateVariant processorVariant()
{
    FirmwareUpdateVariant v;
    v.productionCatalogue = QStringLiteral("/velmor-sorellan24-update/updateSorellan.xml");
    v.validationCatalogue = QStringLiteral("/velmor-sorellan24-update-test/updateSorellan.xml");
    v.validationAtStart = true;
    v.query = QStringLiteral("/Config/Brand[@Name='Velmor']/Family[@Name='Tessaline']/Product[@Name='Sorellan24' "
                             "and @ProductID='0x1']/Revisions/Revision/string(concat(@Version,\"|\",@ImageUrl,\"|\","
                             "@SpecialPostInstructions))");
    v.fieldsPerEntry = 3;
    v.cacheFolder = QStringLiteral("/Download/FWUpdate");
    v.newerThanInstalled = true;
    v.cachedImageFallback = true;
    return v;
}
} // namespace

FirmwareUpdater* FirmwareUpdater::instance()
{
    return Singleton<FirmwareUpdater>::instance();
}

FirmwareUpdater::FirmwareUpdater(QObject* parent)
    : FirmwareUpdaterBase(processorVariant(), parent)
{
}
