/*
 * Tests UDP discovery of devices on one private subnet. A scan broadcasts a fixed query, gathers
 * answers inside a quiet window, and reports the accepted devices of one class as a map keyed by
 * sender address. A probe asks one address and confirms or rejects it, and set lines are checked
 * byte for byte. FakeDevice is a scripted UDP endpoint that records what reaches the device port
 * and replays canned answers; startDevice launches full simulators instead. The tests find
 * internal timers and sockets by object name to check their state, and several flood the scan
 * socket from loopback senders to exercise the device cap and the places kept for known devices.
 */
#include "sessionfixture.h"
#include "communication/devicediscovery.h"
#include "communication/discovercontroller.h"

#include "base/constants.h"
#include "base/persistency.h"
#include "devicesimulator.h"
#include "communication/metatypes.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUdpSocket>
#include "loopprobe.h"

#include <QtTest>

#include <memory>

// Runs in the private namespace of tools/netns-run: this computer is 10.77.0.1,
// the simulated devices are 10.77.0.10 to .13, all in 10.77.0.0/24.

namespace {

// Address of this computer; the lookalike simulator binds here, so its answer comes from an
// address outside the device range.
const QHostAddress hostAddress(QStringLiteral("10.77.0.1"));
// A FakeDevice bound to the subnet broadcast address receives the scan's query and learns the scan
// socket's address and port from it.
const QHostAddress broadcastAddress(QStringLiteral("10.77.0.255"));
const QString dev10 = QStringLiteral("10.77.0.10");
const QString dev11 = QStringLiteral("10.77.0.11");
const QString dev12 = QStringLiteral("10.77.0.12");
const QString dev13 = QStringLiteral("10.77.0.13");

// Simulator value-table key, read back in setLineReachesTheDevice to see the rename take effect.
const QString instanceNameKey = QStringLiteral("\\\\this\\Node\\AT\\Instance_Name");
const QString nodeKey = QStringLiteral("\\\\this\\Node\\AT\\NodeAddress");

// Keeps tests that must wait out a whole window quick, against the 10 s default checked in
// windowIsTenSecondsOfQuiet.
const int shortWindowMs = 300;

// The exact bytes a scan or probe must send: a delay line, then four get lines in a fixed order.
// The lines are 10, 25, 28, 31 and 26 bytes long, which gives the 120 asserted in
// queryBytesOnBroadcastAndProbe.
const QByteArray query = QByteArrayLiteral("delay 100\n"
                                           "get \\\\Node\\AT\\Class_Name\n"
                                           "get \\\\Node\\AT\\Instance_Name\n"
                                           "get \\\\Node\\AT\\Software_Version\n"
                                           "get \\\\Node\\AT\\NodeAddress\n");

// An answer as a device sends it: every get line echoed with its value.
QByteArray answer(const QString& className, const QString& name, const QString& version, const QString& node)
{
    // The four placeholders are filled in order by one arg call, and the result is encoded as
    // UTF-8, so non-ASCII names reach the parser as a device would send them.
    return QStringLiteral("get \"\\\\Node\\AT\\Class_Name\" \"%1\"\n"
                          "get \"\\\\Node\\AT\\Instance_Name\" \"%2\"\n"
                          "get \"\\\\Node\\AT\\Software_Version\" \"%3\"\n"
                          "get \"\\\\Node\\AT\\NodeAddress\" \"%4\"\n")
        .arg(className, name, version, node)
        .toUtf8();
}

// A scripted device: records every datagram that reaches listen:19272 and
// answers each with `answers`, sent from replyFrom (or from the listening
// socket) after replyDelayMs.
class FakeDevice : public QObject
{
public:
    // The shared, reuse-hinted bind lets this socket hold the device port alongside other sockets
    // on the same port. When replyFrom is given, answers leave from a second socket bound there on
    // a free port, so the scan sees them as coming from that address. ok() is false if either bind
    // fails.
    explicit FakeDevice(const QHostAddress& listen, const QHostAddress& replyFrom = QHostAddress())
    {
        m_ok = m_listen.bind(listen, DEVICE_PORT, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        if (!replyFrom.isNull())
            m_ok = m_ok && m_replyFrom.bind(replyFrom, 0);
        m_reply = replyFrom.isNull() ? &m_listen : &m_replyFrom;
        connect(&m_listen, &QUdpSocket::readyRead, this, [this] { read(); });
    }

    // Tests check this first; a failed bind would otherwise show up later as a silent device.
    bool ok() const { return m_ok; }

    // Sends bytes to whoever sent the last datagram.
    void sendToLastSender(const QByteArray& bytes)
    {
        // Before any datagram has arrived, lastSender is null and the port is 0, which is why the
        // timer-driven senders check lastSender first. sent counts calls, whatever writeDatagram
        // returns.
        m_reply->writeDatagram(bytes, lastSender, lastSenderPort);
        ++sent;
    }

    // Replayed in full, in order, for every datagram received.
    QList<QByteArray> answers;
    int replyDelayMs = 0;
    // Payloads in arrival order; the tests compare it with exact query or set-line lists.
    QList<QByteArray> received;
    int sent = 0;
    // Address and port of the most recent datagram. Tests poll this to learn where the scan socket
    // listens, then aim spoofed answers at it.
    QHostAddress lastSender;
    quint16 lastSenderPort = 0;

private:
    void read()
    {
        // One readyRead may cover several datagrams, so the loop drains them all; otherwise some
        // would wait for the next signal.
        while (m_listen.hasPendingDatagrams()) {
            const QNetworkDatagram datagram = m_listen.receiveDatagram();
            received << datagram.data();
            lastSender = datagram.senderAddress();
            lastSenderPort = quint16(datagram.senderPort());
            // The script is copied at receive time, so a later change to answers (as in the second
            // probe round) does not alter replies already scheduled.
            const QList<QByteArray> script = answers;
            // Each datagram schedules its own replay. The replies go to whoever sent last when the
            // timer fires, not to this datagram's sender. With this as context, a pending replay
            // is dropped if the device is destroyed first.
            QTimer::singleShot(replyDelayMs, this, [this, script] {
                for (const QByteArray& bytes : script)
                    sendToLastSender(bytes);
            });
        }
    }

    // Always the socket that receives.
    QUdpSocket m_listen;
    // Bound only when a reply address is given; otherwise it stays unused.
    QUdpSocket m_replyFrom;
    // Points at m_replyFrom or m_listen and is never null after construction.
    QUdpSocket* m_reply = nullptr;
    bool m_ok = false;
};

// Starts a simulator that answers the broadcast query with the given class, name and node. The
// defaults cover tests that only care about the class.
std::unique_ptr<DeviceSimulator> startDevice(const QString& address, const QString& className,
                                             const QString& name = QStringLiteral("Stage"),
                                             const QString& node = QStringLiteral("5"))
{
    return testsupport::startBroadcastingDevice(address, className, name, node);
}

// Returns the first report's map, waiting only if none has come yet. A timeout yields a one-entry
// map keyed "timed out", so the caller's key comparison fails and names the cause instead of
// indexing an empty spy.
DeviceInfoMap firstList(QSignalSpy& spy, int timeoutMs = testsupport::WaitMs)
{
    if (spy.isEmpty() && !spy.wait(timeoutMs))
        return { { QStringLiteral("timed out"), DeviceInfo() } };
    return spy.first().first().value<DeviceInfoMap>();
}

} // namespace

class TestDeviceDiscovery : public QObject
{
    Q_OBJECT
private slots:
    // QSignalSpy stores signal arguments as QVariant, so the device map and related types must be
    // registered before any spy is made.
    void initTestCase() { registerDeviceLinkMetaTypes(); }

    void queryBytesOnBroadcastAndProbe()
    {
        // This device has no answers scripted, so the window ends empty: the report is an empty
        // map and noDeviceFound fires once.
        FakeDevice subnet(broadcastAddress);
        FakeDevice device{ QHostAddress(dev10) };
        QVERIFY(subnet.ok() && device.ok());
        DeviceDiscovery discovery;
        discovery.setScanWindow(shortWindowMs);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        QSignalSpy none(&discovery, &DeviceDiscovery::noDeviceFound);
        // A receiver that stops scanning on the report gets no further cycle.
        connect(&discovery, &DeviceDiscovery::deviceList, &discovery, &DeviceDiscovery::stopScanning);

        discovery.startScanning();
        QVERIFY(lists.wait(testsupport::WaitMs));
        // Stopped in the report: no window runs, so no further cycle comes.
        auto* window = discovery.findChild<QTimer*>(QStringLiteral("scanWindowTimer"));
        // A null pointer here would mean the timer lost its object name, and the inactivity check
        // below would test nothing.
        QVERIFY(window);
        QVERIFY(!window->isActive());
        // Only one report may arrive, so a second cycle must not have slipped in before the stop.
        QCOMPARE(lists.count(), 1);
        QVERIFY(lists.first().first().value<DeviceInfoMap>().isEmpty());
        QCOMPARE(none.count(), 1);
        QCOMPARE(query.size(), 120);
        // Both local interfaces share one subnet: one socket, one datagram.
        QCOMPARE(subnet.received, QList<QByteArray>{ query });

        // A long probe time-out keeps the probe open while its datagram arrives; the device
        // answers nothing.
        discovery.setProbeTimeout(60000);
        discovery.getDeviceDetailsForIP(dev10);
        QTRY_COMPARE(device.received, QList<QByteArray>{ query });
    }

    void scanFindsOnlyItsClass()
    {
        // Three hardware devices, two of them sharing node 5. Both are listed, which shows the
        // report is keyed by address, not by node.
        auto stageA = startDevice(dev10, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage A"), QStringLiteral("5"));
        auto stageB = startDevice(dev11, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage B"), QStringLiteral("7"));
        auto stageC = startDevice(dev12, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage C"), QStringLiteral("5"));
        auto desk = startDevice(dev13, TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("Desk"), QStringLiteral("9"));
        // An answer naming the class in other letter case, from this computer.
        auto lookalike = startDevice(hostAddress.toString(), QStringLiteral("sorellan24"));

        // Two discovery objects scan at once, each accepting one class name, so each device must
        // land in exactly one of the two reports.
        DeviceDiscovery processors;
        DesktopControllerDiscovery controllers;
        QCOMPARE(processors.acceptedClassName(), TARGET_HARDWARE_CLASS_NAME);
        QCOMPARE(controllers.acceptedClassName(), TARGET_CONTROLLER_CLASS_NAME);
        processors.setScanWindow(shortWindowMs);
        controllers.setScanWindow(shortWindowMs);
        QSignalSpy processorLists(&processors, &DeviceDiscovery::deviceList);
        QSignalSpy controllerLists(&controllers, &DeviceDiscovery::deviceList);
        processors.startScanning();
        controllers.startScanning();

        const DeviceInfoMap found = firstList(processorLists);
        // The lookalike from the host address answers with the class name in other letter case;
        // its absence shows the class match is case-sensitive.
        QCOMPARE(found.keys(), (QStringList{ dev10, dev11, dev12 }));
        const DeviceInfo& b = found.value(dev11);
        QCOMPARE(b.IPAddress, dev11);
        QCOMPARE(b.ClassName, TARGET_HARDWARE_CLASS_NAME);
        QCOMPARE(b.InstanceName, QStringLiteral("Stage B"));
        // The version comes from the simulator's own table, not from startDevice's arguments.
        QCOMPARE(b.SoftwareVersion, QStringLiteral("1.2.0"));
        QCOMPARE(b.NodeAddress, QStringLiteral("7"));
        // The query asks for no hardware version or upload state, so these fields stay empty.
        QVERIFY(b.HardwareVersion.isEmpty());
        QVERIFY(b.IsFWUploaded.isEmpty());

        const DeviceInfoMap desks = firstList(controllerLists);
        QCOMPARE(desks.keys(), QStringList{ dev13 });
        QCOMPARE(desks.value(dev13).ClassName, TARGET_CONTROLLER_CLASS_NAME);
        QCOMPARE(desks.value(dev13).InstanceName, QStringLiteral("Desk"));
    }

    void silentDeviceLeavesAfterOneWindow()
    {
        // Both devices answer the first cycle; the handler below silences B as soon as that report
        // is out.
        auto stageA = startDevice(dev10, TARGET_HARDWARE_CLASS_NAME);
        auto stageB = startDevice(dev11, TARGET_HARDWARE_CLASS_NAME);
        DeviceDiscovery discovery;
        discovery.setScanWindow(shortWindowMs);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        // Silenced before the next cycle's broadcast goes out.
        connect(&discovery, &DeviceDiscovery::deviceList, this, [&] { stageB->setUdpSilent(true); });
        discovery.startScanning();

        // The second report lacks B after a single missed cycle, so one unanswered broadcast is
        // enough to drop a device.
        QTRY_COMPARE(lists.count(), 2);
        QCOMPARE(lists.at(0).first().value<DeviceInfoMap>().keys(), (QStringList{ dev10, dev11 }));
        QCOMPARE(lists.at(1).first().value<DeviceInfoMap>().keys(), QStringList{ dev10 });
    }

    void secondAnswerInWindowUpdatesNameAndNodeOnly()
    {
        // Listens on the broadcast address and answers from dev10, so all three answers below
        // count as one device.
        FakeDevice device(broadcastAddress, QHostAddress(dev10));
        QVERIFY(device.ok());
        // All three answers are sent back to back for the one query, so they land inside the same
        // window.
        device.answers = { answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage"), QStringLiteral("1.0.9"),
                                  QStringLiteral("5")),
                           answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("B"), QStringLiteral("2.0.0"),
                                  QStringLiteral("6")),
                           // Rejected: changes nothing.
                           answer(TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("X"), QStringLiteral("3.0.0"),
                                  QStringLiteral("7")) };
        DeviceDiscovery discovery;
        discovery.setScanWindow(shortWindowMs);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        discovery.startScanning();

        const DeviceInfoMap found = firstList(lists);
        QCOMPARE(found.keys(), QStringList{ dev10 });
        // The record is that of the first answer with the second's name and node merged in: the
        // version stays 1.0.9 rather than 2.0.0, and the rejected third answer leaves node 6 and
        // name B in place.
        const DeviceInfo& record = found.value(dev10);
        QCOMPARE(record.ClassName, TARGET_HARDWARE_CLASS_NAME);
        QCOMPARE(record.InstanceName, QStringLiteral("B"));
        QCOMPARE(record.SoftwareVersion, QStringLiteral("1.0.9"));
        QCOMPARE(record.NodeAddress, QStringLiteral("6"));
    }

    void answersKeepTheWindowOpen()
    {
        // Eight answers 150 ms apart span 1200 ms, twice this window, so no report during the loop
        // means accepted answers extended the window.
        const int windowMs = 600;
        const int answers = 8;
        FakeDevice device(broadcastAddress, QHostAddress(dev10));
        QVERIFY(device.ok());
        DeviceDiscovery discovery;
        discovery.setScanWindow(windowMs);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        discovery.startScanning();
        // Waits for the scan's query so the fake device knows where to send its answers.
        QTRY_VERIFY(!device.received.isEmpty());

        // One answer every 150 ms, each well inside the window.
        for (int i = 0; i < answers; ++i) {
            device.sendToLastSender(answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage %1").arg(i),
                                           QStringLiteral("1.0.9"), QStringLiteral("5")));
            QTest::qWait(150);
        }
        QCOMPARE(lists.count(), 0);
        // Once the answers stop, the report must follow within two windows and carry the name from
        // the last answer, Stage 7.
        QVERIFY(lists.wait(2 * windowMs));
        QCOMPARE(firstList(lists).value(dev10).InstanceName, QStringLiteral("Stage %1").arg(answers - 1));
    }

    // Junk every 100 ms from one more sender must not hold the window open:
    // the real device is listed one window after its answer, every cycle.
    void junkDoesNotHoldTheListBack()
    {
        const int windowMs = 600;
        // The controller simulator answers too, but a hardware scan must not list it.
        auto stage = startDevice(dev10, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage A"));
        auto desk = startDevice(dev11, TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("Desk"));
        // Answers from dev12 to the scan socket once its address is known.
        FakeDevice junk(broadcastAddress, QHostAddress(dev12));
        QVERIFY(junk.ok());
        QTimer sender;
        int sent = 0;
        // Five kinds sent in turn: short text, a 60000-byte datagram, a NUL with bare line feeds,
        // a controller answer and an answer with the class in other letter case. None may be
        // accepted.
        const QList<QByteArray> kinds{
            QByteArray("junk"), QByteArray(60000, 'x'), QByteArray("\0\n\n\n\n"),
            answer(TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("Other"), QStringLiteral("1"), QStringLiteral("2")),
            answer(QStringLiteral("sorellan24"), QStringLiteral("Case"), QStringLiteral("1"), QStringLiteral("2")) };
        // sent++ % 5 cycles through the kinds; nothing is sent until the fake device has seen the
        // scan's query.
        connect(&sender, &QTimer::timeout, this, [&] {
            if (!junk.lastSender.isNull())
                junk.sendToLastSender(kinds.at(sent++ % kinds.size()));
        });
        sender.start(100);

        // The longest event-loop pass, reported, not asserted.
        testsupport::LoopProbe probe;
        DeviceDiscovery discovery;
        discovery.setScanWindow(windowMs);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        discovery.startScanning();

        QTRY_VERIFY(lists.count() >= 2);
        // Over five junk datagrams shows the flood really ran while the reports were gathered.
        QVERIFY(sent > 5);
        qInfo("junk: %d datagrams, longest event-loop pass %lld ms", sent, probe.longestMs());
        for (int i = 0; i < 2; ++i)
            QCOMPARE(lists.at(i).first().value<DeviceInfoMap>().keys(), QStringList{ dev10 });
        QCOMPARE(firstList(lists).value(dev10).InstanceName, QStringLiteral("Stage A"));
    }

    // Three hundred answers from as many senders (loopback addresses, routed
    // to the scan's socket): a window keeps the first 256, names cut, and says so once.
    void rowsAndNamesAreCapped()
    {
        // Only learns the scan socket's address and port; the 300 answers come from separate
        // sockets.
        FakeDevice listener(broadcastAddress, QHostAddress(dev12));
        QVERIFY(listener.ok());
        DeviceDiscovery discovery;
        // A long window so all 300 answers, sent one by one with event processing in between, fall
        // inside the first window.
        discovery.setScanWindow(1500);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        // QtTest fails the test if this warning is never emitted, so the overflow must be
        // reported.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than 256 devices answered")));
        discovery.startScanning();
        QTRY_VERIFY(!listener.lastSender.isNull());

        // A 300-character name checks the cut to 64 characters on every row.
        const QByteArray bytes = answer(TARGET_HARDWARE_CLASS_NAME, QString(300, QLatin1Char('n')),
                                        QStringLiteral("1.0.9"), QStringLiteral("5"));
        std::vector<std::unique_ptr<QUdpSocket>> senders;
        for (int i = 0; i < 300; ++i) {
            auto socket = std::make_unique<QUdpSocket>();
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + i / 200).arg(1 + i % 200)), 0));
            socket->writeDatagram(bytes, listener.lastSender, listener.lastSenderPort);
            // The sockets are kept alive until the end so none closes before its datagram is read.
            senders.push_back(std::move(socket));
            // The scan reads as they come: none is lost to a full buffer.
            QCoreApplication::processEvents();
        }
        const DeviceInfoMap found = firstList(lists);
        // Of 300 distinct senders, exactly MaxDevices are kept.
        QCOMPARE(found.size(), int(DeviceDiscovery::MaxDevices));
        QCOMPARE(found.first().InstanceName, QString(64, QLatin1Char('n')));
    }

    // Three hundred spoofed answers fill the window before the processor
    // answers: a device of the last report, or the one at the stored address,
    // still takes a newcomer's place; a new sender after them is dropped.
    void knownDeviceKeepsItsPlaceInAFullWindow_data()
    {
        // The two ways a device counts as known: it was in the previous report, or its address is
        // the stored IPADDRESS.
        QTest::addColumn<bool>("listedBefore");
        QTest::addColumn<bool>("stored");
        QTest::newRow("listed in the last report") << true << false;
        QTest::newRow("at the stored address") << false << true;
    }
    void knownDeviceKeepsItsPlaceInAFullWindow()
    {
        QFETCH(bool, listedBefore);
        QFETCH(bool, stored);
        // The row that should not count as stored writes an address with no device, so a stale
        // value from an earlier run cannot make dev10 stored.
        Persistency().setValue(IPADDRESS, stored ? dev10 : QStringLiteral("10.77.0.99"));
        FakeDevice device(broadcastAddress, QHostAddress(dev10));
        QUdpSocket newcomer;
        // The newcomer sends from dev11 on a free port; it is never known, so it should find no
        // place.
        QVERIFY(device.ok() && newcomer.bind(QHostAddress(dev11), 0));
        const QByteArray stage = answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage"), QStringLiteral("1.0.9"),
                                        QStringLiteral("5"));
        DeviceDiscovery discovery;
        discovery.setScanWindow(1500);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than 256 devices answered")));
        discovery.startScanning();
        QTRY_VERIFY(!device.lastSender.isNull());
        // First cycle: dev10 answers alone and is reported. Waiting for the second query makes
        // sure the next window is open before the spoofs start.
        if (listedBefore) {
            device.sendToLastSender(stage);
            QTRY_COMPARE(lists.count(), 1);
            QCOMPARE(lists.first().first().value<DeviceInfoMap>().keys(), QStringList{ dev10 });
            QTRY_COMPARE(device.received.size(), 2);
        }
        // Reports before the flood; the report of interest is the next one.
        const int reports = lists.count();

        std::vector<std::unique_ptr<QUdpSocket>> spoofs;
        for (int i = 0; i < 300; ++i) {
            auto socket = std::make_unique<QUdpSocket>();
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.%1.%2").arg(1 + i / 200).arg(1 + i % 200)), 0));
            // Same address scheme as in rowsAndNamesAreCapped: 300 distinct loopback senders, all
            // answering before dev10.
            socket->writeDatagram(stage, device.lastSender, device.lastSenderPort);
            spoofs.push_back(std::move(socket));
            QCoreApplication::processEvents();
        }
        // dev10 answers after the window is already full, then the unknown newcomer does.
        device.sendToLastSender(stage);
        newcomer.writeDatagram(stage, device.lastSender, device.lastSenderPort);

        QTRY_VERIFY(lists.count() > reports);
        const DeviceInfoMap found = lists.at(reports).first().value<DeviceInfoMap>();
        // Removed before the comparisons, since a failing QCOMPARE returns at once and would leave
        // the address stored for later tests.
        Persistency().remove(IPADDRESS);
        // Still exactly MaxDevices rows, so dev10 took a spoofer's place rather than adding a row.
        QCOMPARE(found.size(), int(DeviceDiscovery::MaxDevices));
        QVERIFY(found.contains(dev10));
        QCOMPARE(found.value(dev10).InstanceName, QStringLiteral("Stage"));
        QVERIFY(!found.contains(dev11));
    }

    // Three hundred spoofed answers every scan, from a roster of four hundred
    // senders: the processor at the stored address is listed whenever it
    // answers after them, even once the last report holds only spoofers; a
    // spoofer of the last report that stays silent holds no place.
    void storedProcessorAlwaysGetsAPlace()
    {
        Persistency().setValue(IPADDRESS, dev10);
        // Its destructor removes the stored address on every exit, including an early return from
        // a failed QVERIFY.
        struct Forget {
            ~Forget() { Persistency().remove(IPADDRESS); }
        } forget;
        FakeDevice device(broadcastAddress, QHostAddress(dev10));
        QVERIFY(device.ok());
        std::vector<std::unique_ptr<QUdpSocket>> spoofs;
        QStringList spoofAddresses;
        for (int i = 0; i < 400; ++i) {
            spoofAddresses << QStringLiteral("127.0.%1.%2").arg(1 + i / 200).arg(1 + i % 200);
            spoofs.push_back(std::make_unique<QUdpSocket>());
            QVERIFY(spoofs.back()->bind(QHostAddress(spoofAddresses.last()), 0));
        }
        const QByteArray stage = answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage"), QStringLiteral("1.0.9"),
                                        QStringLiteral("5"));
        DeviceDiscovery discovery;
        discovery.setScanWindow(1500);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("more than 256 devices answered")));
        discovery.startScanning();

        // One scan: spoofers first..first+299 answer, then the processor if asked.
        const auto scan = [&](int first, bool processorAnswers) {
            // Each cycle sends one query and ends in one report, so the device having received
            // more queries than there are reports means this cycle's window is open.
            const int reports = lists.count();
            // The scan's query reached the processor: its window is open.
            if (!QTest::qWaitFor([&] { return device.received.size() > reports; }, testsupport::WaitMs))
                return DeviceInfoMap{ { QStringLiteral("no query"), DeviceInfo() } };
            for (int i = first; i < first + 300; ++i) {
                // Spoofers first to first+299 answer the current query, filling the window before
                // dev10 does.
                spoofs.at(size_t(i))->writeDatagram(stage, device.lastSender, device.lastSenderPort);
                QCoreApplication::processEvents();
            }
            if (processorAnswers)
                device.sendToLastSender(stage);
            // The first report after the answers is this cycle's.
            if (!QTest::qWaitFor([&] { return lists.count() > reports; }, testsupport::WaitMs))
                return DeviceInfoMap{ { QStringLiteral("no report"), DeviceInfo() } };
            return lists.at(reports).first().value<DeviceInfoMap>();
        };
        // Counts how many of spoofers from to to-1 made it into a report.
        const auto spoofsIn = [&](const DeviceInfoMap& found, int from, int to) {
            int count = 0;
            for (int i = from; i < to; ++i)
                count += found.contains(spoofAddresses.at(i)) ? 1 : 0;
            return count;
        };

        // dev10 is stored but silent, so 256 of spoofers 0 to 299 fill the report.
        DeviceInfoMap found = scan(0, false);
        QCOMPARE(found.size(), int(DeviceDiscovery::MaxDevices));
        QVERIFY(!found.contains(dev10));
        // The last report is all spoofers, and each of them answers again.
        found = scan(0, true);
        QCOMPARE(found.size(), int(DeviceDiscovery::MaxDevices));
        QVERIFY(found.contains(dev10));
        QCOMPARE(found.value(dev10).InstanceName, QStringLiteral("Stage"));
        // The first hundred spoofers and the processor miss an answer: their
        // places go to new senders.
        found = scan(100, false);
        QCOMPARE(found.size(), int(DeviceDiscovery::MaxDevices));
        QCOMPARE(spoofsIn(found, 0, 100), 0);
        QVERIFY(!found.contains(dev10));
        // Back after one missed answer, behind a full last report that answers again.
        found = scan(100, true);
        QCOMPARE(found.size(), int(DeviceDiscovery::MaxDevices));
        QVERIFY(found.contains(dev10));
    }

    // A device that answers without end keeps one window open only so long.
    void answersHoldTheWindowAtMostThreeTimes()
    {
        // Answers every 50 ms would keep a 300 ms window open forever if each one extended it.
        const int windowMs = 300;
        FakeDevice device(broadcastAddress, QHostAddress(dev10));
        QVERIFY(device.ok());
        QTimer sender;
        connect(&sender, &QTimer::timeout, this, [&] {
            if (!device.lastSender.isNull())
                device.sendToLastSender(answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage"),
                                               QStringLiteral("1.0.9"), QStringLiteral("5")));
        });
        sender.start(50);
        DeviceDiscovery discovery;
        discovery.setScanWindow(windowMs);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        discovery.startScanning();
        // Two reports arriving despite the endless answers show the extensions are capped.
        QTRY_COMPARE(lists.count(), 2);
        QCOMPARE(firstList(lists).keys(), QStringList{ dev10 });
    }

    // The window is armed for 10 s after the answer; its end reports the
    // device and arms the next one the same.
    void windowIsTenSecondsOfQuiet()
    {
        // Uses the defaults: no window or probe time-out is set here.
        auto stage = startDevice(dev10, TARGET_HARDWARE_CLASS_NAME);
        DeviceDiscovery discovery;
        QCOMPARE(discovery.scanWindow(), 10000);
        QCOMPARE(discovery.probeTimeout(), 10000);
        auto* window = discovery.findChild<QTimer*>(QStringLiteral("scanWindowTimer"));
        QVERIFY(window);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        discovery.startScanning();
        // Connected after the scan's own reader: a count here means the answer was taken.
        const auto sockets = discovery.findChildren<QUdpSocket*>();
        QCOMPARE(sockets.size(), 1);
        QSignalSpy answered(sockets.first(), &QUdpSocket::readyRead);
        // The simulator got the query; the answer then follows to the scan socket.
        QVERIFY(QTest::qWaitFor([&] { return !stage->receivedDatagramLines().isEmpty(); }, testsupport::WaitMs));
        QTRY_VERIFY(!answered.isEmpty());

        // After the answer, the window is a single-shot timer armed for the full 10 s, with no
        // report yet.
        QVERIFY(window->isActive());
        QCOMPARE(window->interval(), 10000);
        QVERIFY(window->isSingleShot());
        QCOMPARE(lists.count(), 0);
        // The quiet time, played now.
        window->start(0);
        QVERIFY(lists.wait(testsupport::WaitMs));
        QCOMPARE(lists.first().first().value<DeviceInfoMap>().keys(), QStringList{ dev10 });
        // Ending the window re-arms it at 10000 ms, so the next cycle runs on the full window
        // again and not on the 0 set above.
        QVERIFY(window->isActive());
        QCOMPARE(window->interval(), 10000);
    }

    void parsing_data()
    {
        // One datagram per row, whether it is accepted, the three fields expected, and whether the
        // incomplete-response debug line must appear.
        QTest::addColumn<QByteArray>("datagram");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("incomplete");

        // Unquoted lines, combined below to build rows with lines missing, reordered or cut.
        const QByteArray classLine = "get \\\\Node\\AT\\Class_Name Sorellan24\n";
        const QByteArray nameLine = "get \\\\Node\\AT\\Instance_Name Stage\n";
        const QByteArray versionLine = "get \\\\Node\\AT\\Software_Version 1.0.9\n";
        const QByteArray nodeLine = "get \\\\Node\\AT\\NodeAddress 5\n";

        QTest::newRow("quoted, as devices send it")
            << answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage 2"), QStringLiteral("1.0.9"),
                      QStringLiteral("5"))
            << true << "Stage 2" << "1.0.9" << "5" << false;
        // Mixes quoted and unquoted lines with extra spaces, tabs and CR; all of them must be
        // trimmed away from the values.
        QTest::newRow("unquoted, spaces, tabs and CR trimmed")
            << QByteArray("get \\\\Node\\AT\\Class_Name \t Sorellan24 \r\n"
                          "get \"\\\\Node\\AT\\Instance_Name\"   \"Stage\"\t\r\n"
                          "get \\\\Node\\AT\\Software_Version 1.0.9\r\n"
                          "get \\\\Node\\AT\\NodeAddress  5 \r\n")
            << true << "Stage" << "1.0.9" << "5" << false;
        QTest::newRow("long name cut")
            << answer(TARGET_HARDWARE_CLASS_NAME, QString(300, QLatin1Char('n')), QStringLiteral("1.0.9"),
                      QStringLiteral("5"))
            << true << QString(64, QLatin1Char('n')) << "1.0.9" << "5" << false;
        // Three full lines are enough: the record is accepted with an empty node.
        QTest::newRow("three lines and a line feed")
            << classLine + nameLine + versionLine << true << "Stage" << "1.0.9" << "" << false;
        // A last line with no line feed makes the answer incomplete, so it is rejected and logged.
        QTest::newRow("three lines without the last line feed")
            << classLine + nameLine + versionLine.trimmed() << false << "" << "" << "" << true;
        // An error line in the name's slot leaves the name empty, while version and node still
        // come from lines three and four.
        QTest::newRow("second line missing: the others keep their places")
            << classLine + QByteArray("error \"\\\\Node\\AT\\Instance_Name\" unknown\n") + versionLine + nodeLine
            << true << "" << "1.0.9" << "5" << false;
        // With the class line at the end, the first line is not a class line, so the answer is
        // rejected.
        QTest::newRow("first line missing: nothing shifts up")
            << nameLine + versionLine + nodeLine + classLine << false << "" << "" << "" << false;
        QTest::newRow("lines past the fourth are ignored")
            << classLine + nameLine + versionLine + nodeLine + QByteArray("get \\\\Node\\AT\\NodeAddress 9\n")
            << true << "Stage" << "1.0.9" << "5" << false;
        QTest::newRow("class in other letter case")
            << answer(QStringLiteral("sorellan24"), QStringLiteral("Stage"), QStringLiteral("1"), QStringLiteral("5"))
            << false << "" << "" << "" << false;
        QTest::newRow("class with a further word")
            << answer(QStringLiteral("Sorellan24 Mk2"), QStringLiteral("Stage"), QStringLiteral("1"),
                      QStringLiteral("5"))
            << false << "" << "" << "" << false;
        QTest::newRow("desktop controller")
            << answer(TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("Desk"), QStringLiteral("1"), QStringLiteral("5"))
            << false << "" << "" << "" << false;
        // Everything from the NUL on is dropped, so the node value ends before the junk and its
        // closing quote.
        QTest::newRow("text ends at the first NUL")
            << classLine + nameLine + versionLine + QByteArray("get \\\\Node\\AT\\NodeAddress \"5") + '\0'
                   + QByteArray("junk\"\n")
            << true << "Stage" << "1.0.9" << "5" << false;
        // The name is read as UTF-8, not Latin-1.
        QTest::newRow("UTF-8 name") << classLine + QStringLiteral("get \\\\Node\\AT\\Instance_Name B\u00fchne\n").toUtf8()
                                           + versionLine + nodeLine
                                    << true << QStringLiteral("B\u00fchne") << "1.0.9" << "5" << false;
    }

    void parsing()
    {
        QFETCH(QByteArray, datagram);
        QFETCH(bool, accepted);
        QFETCH(QString, name);
        QFETCH(QString, version);
        QFETCH(QString, node);
        QFETCH(bool, incomplete);

        // Answers every query with the row's datagram, sent from dev10.
        FakeDevice device(broadcastAddress, QHostAddress(dev10));
        QVERIFY(device.ok());
        device.answers = { datagram };
        // QtTest fails the row if the ignored message is never logged, so incomplete rows must log
        // it.
        if (incomplete)
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Incomplete response received\\.$")));
        DeviceDiscovery discovery;
        discovery.setScanWindow(shortWindowMs);
        QSignalSpy lists(&discovery, &DeviceDiscovery::deviceList);
        discovery.startScanning();

        const DeviceInfoMap found = firstList(lists);
        // Shows that the query went out, so an empty report is due to the parser and not a lost
        // broadcast.
        QVERIFY(!device.received.isEmpty());
        QCOMPARE(found.contains(dev10), accepted);
        // Nothing but dev10 may appear in the report.
        QCOMPARE(found.size(), accepted ? 1 : 0);
        if (!accepted)
            return;
        const DeviceInfo& record = found.value(dev10);
        QCOMPARE(record.ClassName, TARGET_HARDWARE_CLASS_NAME);
        QCOMPARE(record.InstanceName, name);
        QCOMPARE(record.SoftwareVersion, version);
        QCOMPARE(record.NodeAddress, node);
    }

    void probe_data()
    {
        // Columns: target address, scripted answers, whether they come from dev11, their delay,
        // what is called right after the probe, confirmed versions, count of invalidIP signals,
        // and whether the first one comes before half the time-out.
        QTest::addColumn<QString>("target");
        QTest::addColumn<QList<QByteArray>>("answers");
        QTest::addColumn<bool>("answerFromOtherAddress");
        QTest::addColumn<int>("replyDelayMs");
        QTest::addColumn<QString>("afterProbe");
        QTest::addColumn<QStringList>("confirmed");
        QTest::addColumn<int>("invalid");
        QTest::addColumn<bool>("invalidAtOnce");

        const QByteArray processor = answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage"),
                                            QStringLiteral("1.0.9"), QStringLiteral("5"));
        const QByteArray controller = answer(TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("Desk"),
                                             QStringLiteral("2.0.0"), QStringLiteral("5"));
        const QList<QByteArray> silent;

        QTest::newRow("processor answers") << dev10 << QList<QByteArray>{ processor } << false << 0 << ""
                                           << QStringList{ "1.0.9" } << 0 << false;
        QTest::newRow("answer repeated: confirmed once")
            << dev10 << QList<QByteArray>{ processor, processor } << false << 0 << "" << QStringList{ "1.0.9" } << 0
            << false;
        // The controller answer rejects the probe at once; the processor answer that follows must
        // not confirm it, and no later time-out adds a second invalidIP.
        QTest::newRow("wrong class: at once, no time-out after")
            << dev10 << QList<QByteArray>{ controller, processor } << false << 0 << "" << QStringList() << 1 << true;
        QTest::newRow("silent") << dev10 << silent << false << 0 << "" << QStringList() << 1 << false;
        // A probe waiting for the password does not time out into invalidIP.
        QTest::newRow("silent, waiting for the password")
            << dev10 << silent << false << 0 << "waitForPassword" << QStringList() << 0 << false;
        // The answer comes from dev11, so it does not count as the probed device's answer and the
        // probe times out.
        QTest::newRow("answer from another address")
            << dev10 << QList<QByteArray>{ processor } << true << 0 << "" << QStringList() << 1 << false;
        // The answers are delayed 100 ms so the cancel comes first; they stay unread and produce
        // no signal.
        QTest::newRow("cancelled before the answer")
            << dev10 << QList<QByteArray>{ controller, processor } << false << 100 << "cancel" << QStringList() << 0
            << false;
        // 256 is no valid octet, so nothing is sent and invalidIP is emitted.
        QTest::newRow("not an address") << "10.77.0.256" << silent << false << 0 << "" << QStringList() << 1 << false;
    }

    void probe()
    {
        QFETCH(QString, target);
        QFETCH(QList<QByteArray>, answers);
        QFETCH(bool, answerFromOtherAddress);
        QFETCH(int, replyDelayMs);
        QFETCH(QString, afterProbe);
        QFETCH(QStringList, confirmed);
        QFETCH(int, invalid);
        QFETCH(bool, invalidAtOnce);

        const int timeoutMs = 500;
        const QByteArray processor = answer(TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage"),
                                            QStringLiteral("1.0.9"), QStringLiteral("5"));
        // In the other-address rows, replies leave from a socket bound to dev11.
        FakeDevice device(QHostAddress(dev10), answerFromOtherAddress ? QHostAddress(dev11) : QHostAddress());
        QVERIFY(device.ok());
        device.answers = answers;
        device.replyDelayMs = replyDelayMs;
        DeviceDiscovery discovery;
        discovery.setProbeTimeout(timeoutMs);
        QSignalSpy confirms(&discovery, &DeviceDiscovery::deviceConfirmed);
        QSignalSpy invalids(&discovery, &DeviceDiscovery::invalidIP);
        QElapsedTimer clock;
        qint64 firstInvalidAt = -1;
        // Records when the first invalidIP arrives, measured from the probe call.
        connect(&discovery, &DeviceDiscovery::invalidIP, this, [&] {
            if (firstInvalidAt < 0)
                firstInvalidAt = clock.elapsed();
        });

        clock.start();
        discovery.getDeviceDetailsForIP(target);
        if (afterProbe == QLatin1String("waitForPassword"))
            discovery.waitForPassword(true);
        else if (afterProbe == QLatin1String("cancel"))
            discovery.ignoreDeviceDetailsResponse();
        // The probe is over once its timer stands and every answer is in the
        // probe's socket: read, or left there unread after a cancel.
        auto* timer = discovery.findChild<QTimer*>(QStringLiteral("probeTimer"));
        auto* socket = discovery.findChild<QUdpSocket*>(QStringLiteral("probeSocket"));
        QVERIFY(timer && socket);
        // The device answers only if it got the query, which happens only for dev10.
        const int sends = target == dev10 ? answers.size() : 0;
        const bool unread = afterProbe == QLatin1String("cancel") && sends > 0;
        // The probe is settled when the query arrived only where expected, all scripted answers
        // were sent, the probe timer stopped, and unread data remain in the socket only after a
        // cancel with answers.
        QTRY_VERIFY(device.received.size() == (target == dev10 ? 1 : 0) && device.sent == sends && !timer->isActive()
                    && socket->hasPendingDatagrams() == unread);

        QStringList versions;
        for (const QList<QVariant>& args : qAsConst(confirms))
            versions << args.first().toString();
        QCOMPARE(versions, confirmed);
        QCOMPARE(invalids.count(), invalid);
        if (invalid)
            QCOMPARE(firstInvalidAt < timeoutMs / 2, invalidAtOnce);
        QCOMPARE(device.received.size(), target == dev10 ? 1 : 0);

        // The next probe is decided by its own answer, not by one left over.
        if (target != dev10 || answerFromOtherAddress || answers.isEmpty())
            return;
        confirms.clear();
        device.answers = { processor };
        device.replyDelayMs = 0;
        // Now a single prompt processor answer: it must confirm, and an old controller answer must
        // not add another invalidIP.
        discovery.getDeviceDetailsForIP(target);
        QVERIFY(confirms.wait(testsupport::WaitMs));
        QCOMPARE(invalids.count(), invalid);
    }

    void setLine_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("sent");

        // Each row sets a path and value; an empty sent means the line must be refused and nothing
        // sent.
        QTest::newRow("rename") << SET_SORELLANDCNAME << "Stage 2"
                                << QByteArray("set \"\\\\Node\\AT\\Instance_Name\" \"Stage 2\"\n");
        QTest::newRow("locate") << LOCATE_SORELLANDC << "1" << QByteArray("set \"\\\\Node\\SV\\Locate\" \"1\"\n");
        QTest::newRow("empty value") << NODEADDRESS_SORELLANDC << ""
                                     << QByteArray("set \"\\\\Node\\AT\\NodeAddress\" \"\"\n");
        QTest::newRow("UTF-8 value") << SET_SORELLANDCNAME << QStringLiteral("B\u00fchne")
                                     << QStringLiteral("set \"\\\\Node\\AT\\Instance_Name\" \"B\u00fchne\"\n").toUtf8();
        // A value with a double quote, line feed or carriage return could end the quoted field or
        // the line, so it is refused.
        QTest::newRow("double quote refused") << SET_SORELLANDCNAME << "Stage\" \"x" << QByteArray();
        QTest::newRow("line feed refused") << SET_SORELLANDCNAME << "Stage\nset x" << QByteArray();
        QTest::newRow("carriage return refused") << SET_SORELLANDCNAME << "Stage\r" << QByteArray();
        // Refusal covers the path too, not only the value.
        QTest::newRow("quote in the path refused") << "\\\\Node\"\\AT" << "1" << QByteArray();
    }

    void setLine()
    {
        QFETCH(QString, path);
        QFETCH(QString, value);
        QFETCH(QByteArray, sent);

        FakeDevice device{ QHostAddress(dev10) };
        QVERIFY(device.ok());
        DeviceDiscovery discovery;
        // Refused lines must log a debug message from sendUDPMessge; QtTest fails the row if it is
        // missing.
        if (sent.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^void DeviceDiscovery::sendUDPMessge.* refused")));
        discovery.sendUDPMessge(path, dev10, value);
        // A following line proves the refused one did not just arrive late.
        discovery.sendUDPMessge(LOCATE_SORELLANDC, dev10, QStringLiteral("0"));

        const QByteArray marker("set \"\\\\Node\\SV\\Locate\" \"0\"\n");
        QTRY_VERIFY(device.received.contains(marker));
        QList<QByteArray> expected;
        if (!sent.isEmpty())
            expected << sent;
        expected << marker;
        // Comparing the whole list also catches duplicates and an accepted line arriving after the
        // marker.
        QCOMPARE(device.received, expected);
    }

    void setLineReachesTheDevice()
    {
        auto stage = startDevice(dev10, TARGET_HARDWARE_CLASS_NAME);
        // Drops lines recorded before the test, so the single set line below is all that is
        // expected.
        stage->clearReceivedLines();
        DeviceDiscovery discovery;
        discovery.sendUDPMessge(SET_SORELLANDCNAME, dev10, QStringLiteral("Stage 2"));
        // The simulator applied the rename to its own table, not just received the line.
        QTRY_COMPARE(stage->value(instanceNameKey), QStringLiteral("Stage 2"));
        // Lines are recorded without their trailing line feed.
        QCOMPARE(stage->receivedDatagramLines(),
                 QStringList{ QStringLiteral("set \"\\\\Node\\AT\\Instance_Name\" \"Stage 2\"") });
    }
};

// A QCoreApplication is enough: sockets and timers need an event loop but no GUI.
QTEST_GUILESS_MAIN(TestDeviceDiscovery)
#include "tst_devicediscovery.moc"
