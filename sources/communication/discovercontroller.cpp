#include "discovercontroller.h"

#include "constants.h"

DesktopControllerDiscovery::DesktopControllerDiscovery(QObject* parent)
    : DeviceDiscovery(TARGET_CONTROLLER_CLASS_NAME, parent)
{
}
