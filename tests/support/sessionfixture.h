#pragma once

// Helpers shared by the tests that talk to the simulated processor. Every test
// runs inside its own network namespace (tools/netns-run), so the fixed port
// 19272 is free on the test addresses 10.77.0.10 to 10.77.0.13.

#include "base/constants.h"
#include "devicesimulator.h"
#include "base/persistency.h"
#include "communication/tcpclient.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace testsupport {

inline const QString DeviceAddress = QStringLiteral("10.77.0.10");
inline const QString SecondDeviceAddress = QStringLiteral("10.77.0.11");

inline std::unique_ptr<DeviceSimulator> startSimulator(const QString& address = DeviceAddress)
{
    auto sim = std::make_unique<DeviceSimulator>(QHostAddress(address));
    QString error;
    if (!sim->start(&error))
        qFatal("simulator on %s did not start: %s", qPrintable(address), qPrintable(error));
    return sim;
}

// A device that answers discovery broadcasts too, with the given identity.
inline std::unique_ptr<DeviceSimulator> startBroadcastingDevice(const QString& address, const QString& className,
                                                                const QString& name, const QString& node)
{
    auto sim = std::make_unique<DeviceSimulator>(QHostAddress(address));
    sim->setBroadcastAddress(QHostAddress(QStringLiteral("10.77.0.255")));
    sim->setClassName(className);
    sim->setValue(QStringLiteral(R"(\\this\Node\AT\Instance_Name)"), name);
    sim->setValue(QStringLiteral(R"(\\this\Node\AT\NodeAddress)"), node);
    QString error;
    if (!sim->start(&error))
        qFatal("simulator on %s did not start: %s", qPrintable(address), qPrintable(error));
    return sim;
}

// Connects the one session to address and waits for the login.
inline bool connectSession(const QString& address = DeviceAddress, int timeoutMs = 5000)
{
    Persistency().setValue(IPADDRESS, address);
    TCPClient* session = TCPClient::instance();
    QSignalSpy authenticated(session, &TCPClient::authenticated);
    session->doConnect();
    return authenticated.wait(timeoutMs) && session->isAuthenticated();
}

// Ends the session and waits until the socket is closed.
inline bool disconnectSession(int timeoutMs = 5000)
{
    TCPClient* session = TCPClient::instance();
    session->doDisconnect();
    QElapsedTimer clock;
    clock.start();
    while (session->isConnected() && clock.elapsed() < timeoutMs)
        QTest::qWait(10);
    return !session->isConnected();
}

// Waits until the simulator has received a line equal to line.
inline bool waitForLine(const DeviceSimulator& sim, const QString& line, int timeoutMs = 3000)
{
    QElapsedTimer clock;
    clock.start();
    while (!sim.receivedLines().contains(line)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

// Lets what the previous case sent on its way out arrive, then forgets it all.
inline void settleAndClear(DeviceSimulator& sim)
{
    QTest::qWait(50);
    sim.clearReceivedLines();
}

inline int countLines(const DeviceSimulator& sim, const QString& line)
{
    return sim.receivedLines().count(line);
}

} // namespace testsupport
