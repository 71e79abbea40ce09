#pragma once

#include "base/singleton.h"
#include "fwupdate/firmwareupdaterbase.h"

// Keeps the processor's firmware up to date from the update server.
class FirmwareUpdater : public FirmwareUpdaterBase
{
    Q_OBJECT
public:
    static FirmwareUpdater* instance();

private:
    friend class Singleton<FirmwareUpdater>;
    explicit FirmwareUpdater(QObject* parent = nullptr);
};
