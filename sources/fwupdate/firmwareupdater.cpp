#include "fwupdate/firmwareupdater.h"

FirmwareUpdater* FirmwareUpdater::instance()
{
    return Singleton<FirmwareUpdater>::instance();
}

FirmwareUpdater::FirmwareUpdater(QObject* parent)
    : UpdateEngine(parent)
{
}

void FirmwareUpdater::resetAll()
{
    resetEngine(true);
}
