#pragma once

#include "updateengine.h"

// Keeps the application's installer up to date from the update server.
class ApplicationUpdater : public UpdateEngine
{
    Q_OBJECT
public:
    static ApplicationUpdater* instance();

    // Back to the idle start. The reset announces nothing and keeps the update state.
    Q_INVOKABLE void resetAll();

private:
    explicit ApplicationUpdater(QObject* parent = nullptr);
};
