#include "firmwareupdater.h"

FirmwareUpdater* FirmwareUpdater::instance()
{
    static FirmwareUpdater updater;
    return &updater;
}

FirmwareUpdater::FirmwareUpdater(QObject* parent)
    : UpdateEngine(parent)
{
}

void FirmwareUpdater::resetAll()
{
    resetEngine(true);
}
