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

void DCFirmwareUpdater::setUpdateState(UpdateState state)
{
    m_updateState = state;
    emit updateStateChanged(state);
}

void DCFirmwareUpdater::resetAll()
{
    resetEngine(true);
}
