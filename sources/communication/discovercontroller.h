#pragma once

#include "communication/devicediscovery.h"

// The discovery engine for desktop controllers.
class DesktopControllerDiscovery : public DeviceDiscovery
{
    Q_OBJECT
public:
    explicit DesktopControllerDiscovery(QObject* parent = nullptr);
};
