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

void ApplicationUpdater::resetAll()
{
    resetEngine(false);
}
