/*
 * Sets up the processor-firmware update engine. processorVariant fills in the catalogue paths, the
 * catalogue query fields and the cache folder, with validation mode on from the start. The single
 * instance is made through the Singleton template's access to the private constructor.
 */
#include "fwupdate/firmwareupdater.h"

namespace {
FirmwareUpdateVariant processorVariant()
{
    FirmwareUpdateVariant v;
    v.kind = UpdateVariant::Kind::ProcessorFirmware;
    v.productionCatalogue = QStringLiteral("/velmor-sorellan24-update/updateSorellan.xml");
    v.validationCatalogue = QStringLiteral("/velmor-sorellan24-update-test/updateSorellan.xml");
    v.validationAtStart = true;
    v.family = QStringLiteral("Tessaline");
    v.product = QStringLiteral("Sorellan24");
    v.productId = QStringLiteral("0x1");
    v.cacheFolder = QStringLiteral("/Download/FWUpdate");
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
