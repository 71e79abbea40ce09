/*
 * Builds the discovery engine that accepts only the controller class name.
 */
#include "communication/discovercontroller.h"

#include "base/constants.h"

DesktopControllerDiscovery::DesktopControllerDiscovery(QObject* parent)
    : DeviceDiscovery(TARGET_CONTROLLER_CLASS_NAME, parent)
{
}
