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

void FirmwareUpdater::setUpdateState(UpdateState state)
{
    m_updateState = state;
    emit updateStateChanged(state);
}

void FirmwareUpdater::resetAll()
{
    resetEngine(true);
}
