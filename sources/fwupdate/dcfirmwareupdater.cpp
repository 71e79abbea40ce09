#include "fwupdate/dcfirmwareupdater.h"

DCFirmwareUpdater* DCFirmwareUpdater::instance()
{
    return Singleton<DCFirmwareUpdater>::instance();
}

DCFirmwareUpdater::DCFirmwareUpdater(QObject* parent)
    : UpdateEngine(parent)
{
}

void DCFirmwareUpdater::resetAll()
{
    resetEngine(true);
}
