#pragma once

#include "model/deviceinfolistmodel.h"

class ConnectedController;
class DesktopControllerDiscovery;

// The desktop controllers found on the network (QML desktopController). It is the
// first user of the processor session and the network watchdog, and relays their
// state to its pages.
class DesktopControllerListModel : public DeviceInfoListModel
{
    Q_OBJECT
public:
    explicit DesktopControllerListModel(QObject* parent = nullptr);

    ConnectedController* connectedController() const { return m_connected; }
    DesktopControllerDiscovery* discovery() const { return m_discovery; }

    // Ends everything that belongs to the processor connection; harmless to repeat.
    Q_INVOKABLE void processorDisconnected();

signals:
    void authenticated(bool status);
    void connectionTimeOut();
    void networkAvailableChanged(bool available);

private:
    ConnectedController* m_connected = nullptr;
    DesktopControllerDiscovery* m_discovery = nullptr;
};
