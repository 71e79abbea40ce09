#pragma once

#include "updateengine.h"

// Keeps the processor's firmware up to date from the update server.
class FirmwareUpdater : public UpdateEngine
{
    Q_OBJECT
public:
    static FirmwareUpdater* instance();

    // Back to the idle start.
    Q_INVOKABLE void resetAll();

private:
    explicit FirmwareUpdater(QObject* parent = nullptr);
};
