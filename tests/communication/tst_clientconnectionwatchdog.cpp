/*
 * Tests the network watchdog in three ways. The first feeds fixed interface records to the pure
 * check. The second swaps in a fake interface source and watches the signals over timed polls. The
 * third brings real links down in a private network namespace and checks the result. The pure
 * check counts a network only when an interface is up and running, is neither loopback nor
 * point-to-point, and has an IPv4 address that is not a loopback address. The watchdog is a shared
 * instance, so the poll test puts the default interface source back before it ends.
 */
#include "communication/clientconnectionwatchdog.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "waits.h"

// The list type must be a meta-type so that addColumn and QFETCH can carry it through the test
// data.
Q_DECLARE_METATYPE(QList<NetworkInterfaceFacts>)

namespace {
// Builds one valid interface record with at most one address. An empty address string leaves the
// address list empty.
NetworkInterfaceFacts iface(const QString& address, bool up = true, bool running = true, bool loopback = false,
                            bool p2p = false)
{
    NetworkInterfaceFacts f;
    f.valid = true;
    f.up = up;
    f.running = running;
    f.loopback = loopback;
    f.pointToPoint = p2p;
    if (!address.isEmpty())
        f.addresses.append(QHostAddress(address));
    return f;
}

// QProcess::execute returns the exit code of ip. Any value other than zero fails the test,
// including a start failure, which gives a negative value.
void runIp(const QStringList& args)
{
    QCOMPARE(QProcess::execute(QStringLiteral("ip"), args), 0);
}
}

// Runs in a private namespace whose sor0/sor1 veth pair carries IPv4 addresses.
class TestClientConnectionWatchDog : public QObject
{
    Q_OBJECT
private slots:
    void networkTest_data()
    {
        QTest::addColumn<QList<NetworkInterfaceFacts>>("interfaces");
        QTest::addColumn<bool>("available");

        // An up and running Ethernet interface with one private IPv4 address is the only
        // single-interface case here that counts as connected.
        QTest::newRow("ethernet up and running with IPv4") << QList<NetworkInterfaceFacts>{iface("192.168.1.20")} << true;
        QTest::newRow("IPv6 only") << QList<NetworkInterfaceFacts>{iface("fe80::1")} << false;
        QTest::newRow("loopback interface") << QList<NetworkInterfaceFacts>{iface("127.0.0.1", true, true, true)} << false;
        QTest::newRow("loopback address on ethernet") << QList<NetworkInterfaceFacts>{iface("127.0.0.2")} << false;
        QTest::newRow("point to point with IPv4")
            << QList<NetworkInterfaceFacts>{iface("10.8.0.2", true, true, false, true)} << false;
        QTest::newRow("down") << QList<NetworkInterfaceFacts>{iface("192.168.1.20", false, false)} << false;
        QTest::newRow("up, not running") << QList<NetworkInterfaceFacts>{iface("192.168.1.20", true, false)} << false;
        QTest::newRow("no address") << QList<NetworkInterfaceFacts>{iface(QString())} << false;
        // The loopback interface and the IPv6-only interface are both skipped, and the third
        // interface's IPv4 address alone makes the result true.
        QTest::newRow("second interface counts")
            << QList<NetworkInterfaceFacts>{iface("127.0.0.1", true, true, true), iface("fe80::2"), iface("10.0.0.5")}
            << true;
        // With no interfaces at all, the result is false.
        QTest::newRow("nothing") << QList<NetworkInterfaceFacts>{} << false;
    }

    void networkTest()
    {
        QFETCH(QList<NetworkInterfaceFacts>, interfaces);
        QFETCH(bool, available);
        QCOMPARE(ClientConnectionWatchDog::isConnectedToNetwork(interfaces), available);
    }

    void pollsReportChangeOnceAndLossEveryPoll()
    {
        bool networkUp = true;
        // The fake source reads networkUp by reference at each poll, so setting the flag changes
        // what the next poll sees.
        ClientConnectionWatchDog::setInterfaceSource([&networkUp] {
            return QList<NetworkInterfaceFacts>{networkUp ? iface("10.0.0.5") : iface("10.0.0.5", false, false)};
        });
        ClientConnectionWatchDog* dog = ClientConnectionWatchDog::instance();
        // Before any poll, the watchdog already reports the network as available.
        QVERIFY(dog->networkAvailable()); // before the first poll
        QSignalSpy changed(dog, &ClientConnectionWatchDog::networkAvailableChanged);
        QSignalSpy lost(dog, &ClientConnectionWatchDog::connectionLost);
        dog->setPollInterval(100);

        // At a 100 ms interval this covers about two polls of an unchanged network, and neither
        // should signal.
        QTest::qWait(250);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(lost.count(), 0);

        networkUp = false;
        // connectionLost fires on every poll that finds no network, but networkAvailableChanged
        // fires only once, on the first such poll.
        QTRY_COMPARE(lost.count(), 3);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toBool(), false);
        QVERIFY(!dog->networkAvailable());

        networkUp = true;
        QTRY_COMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toBool(), true);
        const int lostSoFar = lost.count();
        // About three polls with the network back should give no further losses.
        QTest::qWait(300);
        QCOMPARE(lost.count(), lostSoFar);
        // The default source is restored so later tests see the real interfaces.
        ClientConnectionWatchDog::setInterfaceSource({});
    }

    void realInterfacesGoingDown()
    {
        // This relies on the namespace's veth pair being up with IPv4 addresses when the test
        // starts.
        QVERIFY(ClientConnectionWatchDog::isConnectedToNetwork());
        runIp({"link", "set", "sor0", "down"});
        runIp({"link", "set", "sor1", "down"});
        QVERIFY(!ClientConnectionWatchDog::isConnectedToNetwork()); // only lo is left
        runIp({"link", "set", "sor0", "up"});
        runIp({"link", "set", "sor1", "up"});
        // A link set up may not be running yet on the next read, so this retries until it is.
        QTRY_VERIFY(ClientConnectionWatchDog::isConnectedToNetwork());
    }
};

QTEST_GUILESS_MAIN(TestClientConnectionWatchDog)
#include "tst_clientconnectionwatchdog.moc"
