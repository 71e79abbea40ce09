#pragma once

// Helpers shared by the tests that talk to the simulated processor. Every test
// runs inside its own network namespace (tools/netns-run), so the fixed port
// 19272 is free on the test addresses 10.77.0.10 to 10.77.0.13.

#include "base/constants.h"
#include "devicesimulator.h"
#include "base/persistency.h"
#include "communication/tcpclient.h"
#include "waits.h"

#include <QMutex>
#include <QRecursiveMutex>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>
#include <memory>

namespace testsupport {

// Collects the Qt warnings of every thread from the first connect on, so that a
// test that connects fails on any (as the page tests do on QML warnings). The
// application's own critical lines are diagnostics it writes by design (an FTP
// session closed at the end of every session, say), not warnings.
class QtWarnings
{
public:
    static void install()
    {
        static const bool installed = [] {
            previous() = qInstallMessageHandler(&QtWarnings::handle);
            return true;
        }();
        Q_UNUSED(installed);
    }

    // True when none came since the last call; otherwise prints and forgets them.
    static bool none()
    {
        QMutexLocker lock(&mutex());
        if (messages().isEmpty())
            return true;
        for (const QString& message : qAsConst(messages()))
            std::fprintf(stderr, "Qt warning: %s\n", qPrintable(message));
        messages().clear();
        return false;
    }

    // Drops the warnings equal to message (one a case expects).
    static void forget(const QString& message)
    {
        QMutexLocker lock(&mutex());
        messages().removeAll(message);
    }

private:
    // Messages come from every thread: the handlers behind this one are
    // called one at a time too.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        QMutexLocker lock(&mutex());
        if (type == QtWarningMsg)
            messages().append(message);
        if (previous())
            previous()(type, context, message);
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QRecursiveMutex& mutex()
    {
        static QRecursiveMutex m;
        return m;
    }
    static QStringList& messages()
    {
        static QStringList list;
        return list;
    }
};

inline const QString DeviceAddress = QStringLiteral("10.77.0.10");
inline const QString SecondDeviceAddress = QStringLiteral("10.77.0.11");

inline std::unique_ptr<DeviceSimulator> startSimulator(const QString& address = DeviceAddress)
{
    QtWarnings::install();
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

// Connects the one session to address and waits for the login; false on a Qt
// warning too.
inline bool connectSession(const QString& address = DeviceAddress, int timeoutMs = WaitMs)
{
    QtWarnings::install();
    Persistency().setValue(IPADDRESS, address);
    TCPClient* session = TCPClient::instance();
    QSignalSpy authenticated(session, &TCPClient::authenticated);
    session->doConnect();
    const bool loggedIn = authenticated.wait(timeoutMs) && session->isAuthenticated();
    return QtWarnings::none() && loggedIn;
}

// Waits until the session is closed and nothing of it is on its way: every
// request handled by its network thread and every report of it delivered
// (a close report included, which may have come long before).
inline bool sessionClosed(int timeoutMs = WaitMs)
{
    TCPClient* session = TCPClient::instance();
    if (!QTest::qWaitFor([session] { return !session->isConnected(); }, timeoutMs))
        return false;
    const auto settled = std::make_shared<bool>(false);
    session->whenSettled([settled] { *settled = true; });
    return QTest::qWaitFor([settled] { return *settled; }, timeoutMs) && !session->isConnected();
}

// Ends the session and waits until it is closed, nothing pending.
inline bool disconnectSession(int timeoutMs = WaitMs)
{
    TCPClient::instance()->doDisconnect();
    const bool closed = sessionClosed(timeoutMs);
    return QtWarnings::none() && closed;
}

// Waits until the simulator has received a line equal to line.
inline bool waitForLine(const DeviceSimulator& sim, const QString& line, int timeoutMs = WaitMs)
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

// A marker request through the session and its answer back: the processor has
// received everything sent before it, and everything it answered before has
// been delivered here. False when no answer comes (no session, a silent
// processor).
inline bool sessionRoundTrip(int timeoutMs = WaitMs)
{
    TCPClient* session = TCPClient::instance();
    if (!session->isConnected() || !session->isAuthenticated())
        return false;
    const QString marker = QStringLiteral(R"(\\this\Node\AT\Instance_Name)");
    bool answered = false;
    const QMetaObject::Connection watch = QObject::connect(session, &TCPClient::dataAvailable,
        [&answered](const DataFromDevice& data) {
            if (data.path.endsWith(QLatin1String(R"(Node\AT\Instance_Name)")))
                answered = true;
        });
    DataFromDevice request;
    request.command = QStringLiteral("get");
    request.path = marker;
    session->sendRequest(request);
    const bool ok = QTest::qWaitFor([&answered] { return answered; }, timeoutMs);
    QObject::disconnect(watch);
    return ok;
}

// Lets what the previous case sent on its way out arrive (a round trip when a
// session is up), then forgets it all.
inline void settleAndClear(DeviceSimulator& sim)
{
    if (!sessionRoundTrip())
        QTest::qWait(50);
    sim.clearReceivedLines();
}

inline int countLines(const DeviceSimulator& sim, const QString& line)
{
    return sim.receivedLines().count(line);
}

} // namespace testsupport
