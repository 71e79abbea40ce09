#pragma once

#include "updateengine.h"

// Keeps the desktop controllers' firmware up to date from the update server.
class DCFirmwareUpdater : public UpdateEngine
{
    Q_OBJECT
public:
    static DCFirmwareUpdater* instance();

    // Back to the idle start.
    Q_INVOKABLE void resetAll();

private:
    explicit DCFirmwareUpdater(QObject* parent = nullptr);
};
