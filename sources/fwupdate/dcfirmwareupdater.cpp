#include "dcfirmwareupdater.h"

DCFirmwareUpdater* DCFirmwareUpdater::instance()
{
    static DCFirmwareUpdater updater;
    return &updater;
}

DCFirmwareUpdater::DCFirmwareUpdater(QObject* parent)
    : UpdateEngine(parent)
{
}

void DCFirmwareUpdater::resetAll()
{
    resetEngine(true);
}
