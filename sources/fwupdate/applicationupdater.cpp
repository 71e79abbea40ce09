#include "applicationupdater.h"

ApplicationUpdater* ApplicationUpdater::instance()
{
    static ApplicationUpdater updater;
    return &updater;
}

ApplicationUpdater::ApplicationUpdater(QObject* parent)
    : UpdateEngine(parent)
{
}

void ApplicationUpdater::setUpdateState(UpdateState state)
{
    m_updateState = state;
    emit updateStateChanged(state);
}

void ApplicationUpdater::resetAll()
{
    resetEngine(false);
}
