#pragma once

#include "base/singleton.h"
#include "fwupdate/firmwareupdaterbase.h"

// Keeps the desktop controllers' firmware up to date from the update server.
// Its watchdog, like the others', ends the stalled request with the
// connection-lost message, so the page's next click starts a new check.
class DCFirmwareUpdater : public FirmwareUpdaterBase
{
    Q_OBJECT
public:
    static DCFirmwareUpdater* instance();

private:
    friend class Singleton<DCFirmwareUpdater>;
    explicit DCFirmwareUpdater(QObject* parent = nullptr);
};
