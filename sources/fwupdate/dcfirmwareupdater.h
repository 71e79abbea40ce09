#pragma once

#include "base/singleton.h"
#include "fwupdate/firmwareupdaterbase.h"

// Keeps the desktop controllers' firmware up to date from the update server.
class DCFirmwareUpdater : public FirmwareUpdaterBase
{
    Q_OBJECT
public:
    static DCFirmwareUpdater* instance();

private:
    friend class Singleton<DCFirmwareUpdater>;
    explicit DCFirmwareUpdater(QObject* parent = nullptr);
};
