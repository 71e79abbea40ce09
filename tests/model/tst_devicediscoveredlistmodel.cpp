/*
 * Tests the model that lists discovered devices, both by feeding scan results straight into
 * onDeviceList and onDeviceAnswered and by scanning simulated devices on the private network. The
 * helpers build DeviceInfoMap scans from short text entries, read one role from every row in row
 * order, and turn rowsInserted and rowsRemoved spies into text so whole signal sequences compare
 * as lists. merge is table driven: each merge_data row feeds a sequence of scans, then checks the
 * rows, flags and signals left by the last scan. setNetwork swaps the watchdog's interface source
 * and forces a poll, and cleanup restores an up network after every test so one that takes it down
 * cannot leave later tests offline.
 */
#include "sessionfixture.h"
#include "model/devicediscoveredlistmodel.h"

#include "communication/clientconnectionwatchdog.h"
#include "base/constants.h"
#include "communication/devicediscovery.h"
#include "devicesimulator.h"
#include "communication/metatypes.h"
#include "communication/tcpclient.h"
#include "rotatingsenders.h"

#include <QAbstractItemModelTester>
#include <QNetworkDatagram>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>

// Runs in the private namespace of tools/netns-run: this computer is 10.77.0.1,
// the simulated devices are 10.77.0.10 to .13, all in 10.77.0.0/24.

using Model = DeviceDiscoveredListModel;

// Registers the list type so it can serve as a QTest data column in merge_data.
Q_DECLARE_METATYPE(QList<DeviceInfoMap>)

namespace {

const QHostAddress broadcastAddress(QStringLiteral("10.77.0.255"));
const QString dev10 = QStringLiteral("10.77.0.10");
const QString dev11 = QStringLiteral("10.77.0.11");
const QString dev12 = QStringLiteral("10.77.0.12");
const QString dev13 = QStringLiteral("10.77.0.13");

const QString instanceNameKey = QStringLiteral("\\\\this\\Node\\AT\\Instance_Name");
const QString versionKey = QStringLiteral("\\\\this\\Node\\AT\\Software_Version");
const QString nodeKey = QStringLiteral("\\\\this\\Node\\AT\\NodeAddress");

// "ip name node [version]" entries.
DeviceInfoMap scan(const QStringList& entries)
{
    DeviceInfoMap map;
    for (const QString& entry : entries) {
        const QStringList f = entry.split(QLatin1Char(' '));
        DeviceInfo d;
        d.IPAddress = f.at(0);
        d.ClassName = TARGET_HARDWARE_CLASS_NAME;
        d.InstanceName = f.at(1);
        d.NodeAddress = f.value(2);
        d.SoftwareVersion = f.value(3, QStringLiteral("1.0.9"));
        // The map is keyed by IP, so when two entries repeat an address only the last one is kept.
        map.insert(d.IPAddress, d);
    }
    return map;
}

// Reads column 0 of every row from 0 up, so a comparison checks both the values and their order.
QStringList column(const QAbstractItemModel& model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(role).toString();
    return values;
}

// IsConflict is read as an int because the model reports it as a number, as rolesAndValues checks.
QList<int> conflicts(const QAbstractItemModel& model)
{
    QList<int> values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, 0).data(Model::IsConflict).toInt();
    return values;
}

// The rows announced by each signal: "2" for one row, "0-2" for a range.
QStringList announced(const QSignalSpy& spy)
{
    QStringList rows;
    for (const QList<QVariant>& args : spy) {
        // rowsInserted and rowsRemoved pass (parent, first, last), so arguments 1 and 2 are the
        // bounds; three single-row inserts give "0", "1", "2", while one insert of rows 0 to 2
        // would give "0-2".
        const int first = args.at(1).toInt();
        const int last = args.at(2).toInt();
        rows << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
    }
    return rows;
}

void setNetwork(bool up)
{
    // One interface at the host's address whose valid, up and running flags all follow up, so
    // false reports no usable network.
    ClientConnectionWatchDog::setInterfaceSource([up] {
        NetworkInterfaceFacts facts;
        facts.valid = facts.up = facts.running = up;
        facts.addresses << QHostAddress(QStringLiteral("10.77.0.1"));
        return QList<NetworkInterfaceFacts>{ facts };
    });
    // Polling at once makes the watchdog apply the new source before this returns, and the tests
    // check the model straight after the call.
    ClientConnectionWatchDog::instance()->onPollingTimeout();
}

// Collects the datagrams that reach address:19272.
class Listener
{
public:
    // ok() reports whether the bind succeeded; tests check it before trusting what take returns.
    explicit Listener(const QString& address) { m_ok = socket.bind(QHostAddress(address), DEVICE_PORT); }
    bool ok() const { return m_ok; }
    QList<QByteArray> take(int waitMs)
    {
        QList<QByteArray> result;
        // qWait spins the event loop so the socket can receive during the wait; afterwards every
        // pending datagram is drained, and take(0) only drains what has already arrived.
        QTest::qWait(waitMs);
        while (socket.hasPendingDatagrams())
            result << socket.receiveDatagram().data();
        return result;
    }
    QUdpSocket socket;

private:
    bool m_ok = false;
};

std::unique_ptr<DeviceSimulator> startDevice(const QString& address, const QString& className,
                                             const QString& name = QStringLiteral("Stage"),
                                             const QString& node = QStringLiteral("5"))
{
    // The defaults give a device named "Stage" with node 5.
    return testsupport::startBroadcastingDevice(address, className, name, node);
}

} // namespace

class TestDeviceDiscoveredListModel : public QObject
{
    Q_OBJECT
private slots:
    // QSignalSpy can only record the custom argument types once they are registered, so this runs
    // before any test.
    void initTestCase() { registerDeviceLinkMetaTypes(); }

    // Runs after every test function, undoing setNetwork(false) calls.
    void cleanup() { setNetwork(true); }

    void rolesAndValues()
    {
        Model model;
        // Qt::UserRole is 256, so the custom roles run from 257 in the order listed.
        const QHash<int, QByteArray> expected{ { 257, "ClassName" },       { 258, "InstanceName" },
                                               { 259, "IPAddress" },       { 260, "SoftwareVersion" },
                                               { 261, "HardwareVersion" }, { 262, "NodeAddress" },
                                               { 263, "IsConflict" } };
        QCOMPARE(model.roleNames(), expected);

        model.onDeviceList(scan({ "10.0.0.2 Stage 5 1.2.0" }));
        const QModelIndex row = model.index(0, 0);
        QCOMPARE(row.data(257).toString(), TARGET_HARDWARE_CLASS_NAME);
        QCOMPARE(row.data(258).toString(), QStringLiteral("Stage"));
        QCOMPARE(row.data(259).toString(), QStringLiteral("10.0.0.2"));
        QCOMPARE(row.data(260).toString(), QStringLiteral("1.2.0"));
        // The scan sets no hardware version, so the role holds an empty string rather than an
        // invalid value.
        QCOMPARE(row.data(261), QVariant(QString()));
        QCOMPARE(row.data(262).toString(), QStringLiteral("5"));
        QCOMPARE(row.data(263), QVariant(int(0))); // a number, not a bool
        // Only the custom roles are served; DisplayRole gives an invalid value.
        QVERIFY(!row.data(Qt::DisplayRole).isValid());
        // Row 1 does not exist with one device, so the index is invalid and so is its data.
        QVERIFY(!model.index(1, 0).data(258).isValid());
    }

    void merge_data()
    {
        QTest::addColumn<QList<DeviceInfoMap>>("scans");
        QTest::addColumn<QStringList>("ips");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("versions");
        QTest::addColumn<QList<int>>("conflictFlags");
        QTest::addColumn<QStringList>("insertedByLast");
        QTest::addColumn<QStringList>("removedByLast");

        QTest::newRow("rows in IP-text order")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.9 C 3", "10.0.0.2 B 2", "10.0.0.10 A 1" }) }
            << QStringList{ "10.0.0.10", "10.0.0.2", "10.0.0.9" } << QStringList{ "A", "B", "C" }
            << QStringList{ "1.0.9", "1.0.9", "1.0.9" } << QList<int>{ 0, 0, 0 } << QStringList{ "0", "1", "2" }
            << QStringList{};
        QTest::newRow("new device between two: one insert at its place")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.10 A 1", "10.0.0.2 B 2", "10.0.0.9 C 3" }),
                                     scan({ "10.0.0.10 A 1", "10.0.0.15 D 4", "10.0.0.2 B 2", "10.0.0.9 C 3" }) }
            << QStringList{ "10.0.0.10", "10.0.0.15", "10.0.0.2", "10.0.0.9" } << QStringList{ "A", "D", "B", "C" }
            << QStringList{ "1.0.9", "1.0.9", "1.0.9", "1.0.9" } << QList<int>{ 0, 0, 0, 0 } << QStringList{ "1" }
            << QStringList{};
        // A and C share node 5, so both are flagged; B alone on node 7 is not.
        QTest::newRow("shared node address flags both")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.10 A 5", "10.0.0.2 B 7", "10.0.0.9 C 5" }) }
            << QStringList{ "10.0.0.10", "10.0.0.2", "10.0.0.9" } << QStringList{ "A", "B", "C" }
            << QStringList{ "1.0.9", "1.0.9", "1.0.9" } << QList<int>{ 1, 0, 1 } << QStringList{ "0", "1", "2" }
            << QStringList{};
        // A row goes when two reports in a row miss it: one late answer does
        // not move the rows under the pointer.
        QTest::newRow("missed by one report: the row keeps its place and its conflict")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.10 A 5", "10.0.0.2 B 7", "10.0.0.9 C 5" }),
                                     scan({ "10.0.0.2 B 7", "10.0.0.9 C 5" }) }
            << QStringList{ "10.0.0.10", "10.0.0.2", "10.0.0.9" } << QStringList{ "A", "B", "C" }
            << QStringList{ "1.0.9", "1.0.9", "1.0.9" } << QList<int>{ 1, 0, 1 } << QStringList{} << QStringList{};
        // On the second consecutive miss A leaves row 0, and with C the only device left on node 5
        // its flag clears.
        QTest::newRow("one of two conflicting goes after two misses: one removal, flag cleared")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.10 A 5", "10.0.0.2 B 7", "10.0.0.9 C 5" }),
                                     scan({ "10.0.0.2 B 7", "10.0.0.9 C 5" }), scan({ "10.0.0.2 B 7", "10.0.0.9 C 5" }) }
            << QStringList{ "10.0.0.2", "10.0.0.9" } << QStringList{ "B", "C" } << QStringList{ "1.0.9", "1.0.9" }
            << QList<int>{ 0, 0 } << QStringList{}
            << QStringList{ "0" };
        // A sighting between two misses resets the count, so two misses that are not consecutive
        // never remove the row.
        QTest::newRow("a miss, a sighting and a miss keep the row")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.1 A 1", "10.0.0.2 B 2" }), scan({ "10.0.0.2 B 2" }),
                                     scan({ "10.0.0.1 A 1", "10.0.0.2 B 2" }), scan({ "10.0.0.2 B 2" }) }
            << QStringList{ "10.0.0.1", "10.0.0.2" } << QStringList{ "A", "B" } << QStringList{ "1.0.9", "1.0.9" }
            << QList<int>{ 0, 0 } << QStringList{} << QStringList{};
        // Empty node addresses compare equal, so A and B conflict with each other while C on node
        // 3 does not.
        QTest::newRow("empty node addresses conflict")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.1 A", "10.0.0.2 B", "10.0.0.3 C 3" }) }
            << QStringList{ "10.0.0.1", "10.0.0.2", "10.0.0.3" } << QStringList{ "A", "B", "C" }
            << QStringList{ "1.0.9", "1.0.9", "1.0.9" } << QList<int>{ 1, 1, 0 } << QStringList{ "0", "1", "2" }
            << QStringList{};
        // The second report updates name and node but the version stays at the first sighting's
        // 1.0.9; both are now on node 6, so both are flagged.
        QTest::newRow("second sighting: new name and node, first version")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.1 A 5 1.0.9", "10.0.0.2 B 6 1.0.9" }),
                                     scan({ "10.0.0.1 Renamed 6 2.0.0", "10.0.0.2 B 6 2.0.0" }) }
            << QStringList{ "10.0.0.1", "10.0.0.2" } << QStringList{ "Renamed", "B" }
            << QStringList{ "1.0.9", "1.0.9" } << QList<int>{ 1, 1 } << QStringList{}
            << QStringList{};
        // The first empty result only counts a miss; the second removes all three rows, each as
        // its own removal at row 0, giving "0", "0", "0".
        QTest::newRow("two empty results remove every row, one by one")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.1 A 1", "10.0.0.2 B 2", "10.0.0.3 C 3" }), DeviceInfoMap(),
                                     DeviceInfoMap() }
            << QStringList{} << QStringList{} << QStringList{} << QList<int>{} << QStringList{}
            << QStringList{ "0", "0", "0" };
        // N sorts first and is inserted at row 0; C has missed only once and stays; N and A share
        // node 1, so both are flagged.
        QTest::newRow("a new first comes, the missed last stays")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.2 A 1", "10.0.0.3 B 2", "10.0.0.4 C 3" }),
                                     scan({ "10.0.0.1 N 1", "10.0.0.2 A 1", "10.0.0.3 B 2" }) }
            << QStringList{ "10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4" } << QStringList{ "N", "A", "B", "C" }
            << QStringList{ "1.0.9", "1.0.9", "1.0.9", "1.0.9" } << QList<int>{ 1, 1, 0, 0 } << QStringList{ "0" }
            << QStringList{};
        // The third scan is C's second miss; by then N sits above it, so it leaves from row 3.
        QTest::newRow("the last missed twice goes")
            << QList<DeviceInfoMap>{ scan({ "10.0.0.2 A 1", "10.0.0.3 B 2", "10.0.0.4 C 3" }),
                                     scan({ "10.0.0.1 N 1", "10.0.0.2 A 1", "10.0.0.3 B 2" }),
                                     scan({ "10.0.0.1 N 1", "10.0.0.2 A 1", "10.0.0.3 B 2" }) }
            << QStringList{ "10.0.0.1", "10.0.0.2", "10.0.0.3" } << QStringList{ "N", "A", "B" }
            << QStringList{ "1.0.9", "1.0.9", "1.0.9" } << QList<int>{ 1, 1, 0 } << QStringList{}
            << QStringList{ "3" };
    }

    void merge()
    {
        QFETCH(QList<DeviceInfoMap>, scans);
        QFETCH(QStringList, ips);
        QFETCH(QStringList, names);
        QFETCH(QStringList, versions);
        QFETCH(QList<int>, conflictFlags);
        QFETCH(QStringList, insertedByLast);
        QFETCH(QStringList, removedByLast);

        Model model;
        // The tester checks the model's consistency on every change and reports any breach as a
        // QtTest failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Clearing the spies before each scan leaves only the last scan's signals; reset is never
        // cleared, so its count of zero covers every scan.
        for (const DeviceInfoMap& devices : qAsConst(scans)) {
            inserted.clear();
            removed.clear();
            changed.clear();
            model.onDeviceList(devices);
        }

        QCOMPARE(column(model, Model::IPAddress), ips);
        QCOMPARE(column(model, Model::InstanceName), names);
        QCOMPARE(column(model, Model::SoftwareVersion), versions);
        QCOMPARE(conflicts(model), conflictFlags);
        QCOMPARE(announced(inserted), insertedByLast);
        QCOMPARE(announced(removed), removedByLast);
        QCOMPARE(reset.count(), 0);
        if (ips.isEmpty()) {
            QCOMPARE(changed.count(), 0);
        } else {
            // Every scan that leaves rows emits one dataChanged over all of them, even one that
            // changes nothing, as in the one-miss case; with 4 rows it spans rows 0 to 3.
            QCOMPARE(changed.count(), 1);
            QCOMPARE(changed.first().at(0).toModelIndex().row(), 0);
            QCOMPARE(changed.first().at(1).toModelIndex().row(), ips.size() - 1);
            QCOMPARE(changed.first().at(2).value<QVector<int>>(),
                     (QVector<int>{ Model::InstanceName, Model::NodeAddress, Model::IsConflict }));
        }
    }

    // A processor is listed as its answer arrives, once, flagged like a
    // reported one; the report then inserts nothing again. A full list
    // lists no answer before the report, which gives the places.
    void answersAreListedAsTheyArrive()
    {
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        const DeviceInfoMap answers = scan({ "10.0.0.9 C 5", "10.0.0.2 B 5" });
        for (const char* ip : { "10.0.0.9", "10.0.0.2", "10.0.0.9" })
            model.onDeviceAnswered(answers.value(QLatin1String(ip)));
        QCOMPARE(column(model, Model::IPAddress), (QStringList{ "10.0.0.2", "10.0.0.9" }));
        QCOMPARE(column(model, Model::InstanceName), (QStringList{ "B", "C" }));
        QCOMPARE(announced(inserted), (QStringList{ "0", "0" }));
        // Both answered on node 5, so each is flagged just as a report would flag it.
        QCOMPARE(conflicts(model), (QList<int>{ 1, 1 }));
        inserted.clear();
        // The report holds only devices already listed from their answers, so it inserts nothing.
        model.onDeviceList(answers);
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(model.rowCount(), 2);

        DeviceInfoMap full;
        // Fills a report with MaxRows distinct addresses, all named S on node 9, so the model
        // starts full.
        for (int i = 0; i < DiscoveryRowCap::MaxRows; ++i) {
            const QString ip = testsupport::RotatingSenders::address(i);
            full.unite(scan({ ip + QStringLiteral(" S 9") }));
        }
        Model fullModel;
        fullModel.onDeviceList(full);
        QCOMPARE(fullModel.rowCount(), DiscoveryRowCap::MaxRows);
        // With the list full, an answer from a new address is not listed and the row count stays
        // at the cap.
        fullModel.onDeviceAnswered(answers.value(QStringLiteral("10.0.0.2")));
        QCOMPARE(fullModel.rowCount(), DiscoveryRowCap::MaxRows);
        QVERIFY(!column(fullModel, Model::IPAddress).contains(QStringLiteral("10.0.0.2")));
    }

    void clearAndNetworkChanges()
    {
        Model model;
        model.discovery()->setScanWindow(60000);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy scanning(&model, &Model::scanningForDevices);
        QSignalSpy none(&model, &Model::noDeviceFound);

        // Clearing an empty model emits no removal.
        model.clear();
        QCOMPARE(removed.count(), 0);

        model.onDeviceList(scan({ "10.0.0.1 A 1", "10.0.0.2 B 2" }));
        // Clear removes every row in one removal, rows 0 to 1.
        model.clear();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), 1);
        QCOMPARE(model.rowCount(), 0);

        // Network lost: rows go, scanning stops, the page is told.
        model.onDeviceList(scan({ "10.0.0.1 A 1" }));
        // Losing the network removes the rows and emits noDeviceFound once.
        setNetwork(false);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(none.count(), 1);

        // Without a network, starting clears the rows and does nothing else.
        model.onDeviceList(scan({ "10.0.0.1 A 1" }));
        model.startScanning();
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(scanning.count(), 0);

        // Network back: scanning starts, rows stay until the next result.
        model.onDeviceList(scan({ "10.0.0.1 A 1" }));
        // Restoring the network emits scanningForDevices but keeps the row listed.
        setNetwork(true);
        QCOMPARE(scanning.count(), 1);
        QCOMPARE(model.rowCount(), 1);

        // An explicit start, unlike the network coming back, clears the rows; none of these
        // removals is done by a model reset.
        model.startScanning();
        QCOMPARE(scanning.count(), 2);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(reset.count(), 0);
    }

    // A sender answers every scan from two hundred addresses it never used
    // before, beside a processor that answers every scan: the list never
    // holds more than 256 rows, and the processor and every sender of the
    // last report stay listed.
    void rowsStayCappedAgainstRotatingSenders()
    {
        auto stage = startDevice(dev10, TARGET_HARDWARE_CLASS_NAME);
        // The helper returns an empty string on success, otherwise a description shown by
        // QVERIFY2; stage keeps the processor answering until the test ends.
        const QString fault = testsupport::rotateThroughReports<Model>(TARGET_HARDWARE_CLASS_NAME, dev10);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    void changeNodeAddress()
    {
        // Listening on a listed and an unlisted address shows which one a command is sent to.
        Listener listed(dev10);
        Listener unlisted(dev12);
        QVERIFY(listed.ok() && unlisted.ok());
        Model model;
        model.onDeviceList(scan({ dev10 + " A 5", dev11 + " B 5" }));
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        // Setting a listed device to its current node, or any node on an unlisted address, sends
        // nothing and changes no row.
        model.changeNodeAddress(dev10, QStringLiteral("5"));
        model.changeNodeAddress(dev12, QStringLiteral("7"));
        QCOMPARE(listed.take(100), QList<QByteArray>());
        // The 100 ms wait in the previous take has already passed, so this only drains what
        // arrived.
        QCOMPARE(unlisted.take(0), QList<QByteArray>());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.rowCount(), 2);

        model.changeNodeAddress(dev10, QStringLiteral("6"));
        // The command goes to the device's port and the row's node is updated at once, so nodes 6
        // and 5 no longer conflict.
        QCOMPARE(listed.take(100), QList<QByteArray>{ QByteArray("set \"\\\\Node\\AT\\NodeAddress\" \"6\"\n") });
        QCOMPARE(column(model, Model::NodeAddress), (QStringList{ "6", "5" }));
        QCOMPARE(conflicts(model), (QList<int>{ 0, 0 }));
        QCOMPARE(changed.count(), 1);
        // The single dataChanged ends at row 1 and names only the IsConflict role.
        QCOMPARE(changed.first().at(1).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{ Model::IsConflict });
    }

    void renameAndProbeThroughTheDevices()
    {
        auto stage = startDevice(dev10, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage"), QStringLiteral("5"));
        auto desk = startDevice(dev11, TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("Desk"), QStringLiteral("9"));
        Model model;
        model.discovery()->setProbeTimeout(60000);
        QSignalSpy confirmed(&model, &Model::deviceConfirmed);
        QSignalSpy invalid(&model, &Model::invalidIP);

        // A rename goes out even for an address that is not listed.
        model.changeIntoName(dev10, QStringLiteral("Stage 2"));
        // QTRY_COMPARE waits until the simulator stores the new name.
        QTRY_COMPARE(stage->value(instanceNameKey), QStringLiteral("Stage 2"));

        model.getDeviceDetailsForIP(dev10);
        QVERIFY(confirmed.wait(testsupport::WaitMs));
        // The confirmation carries the device's version, 1.2.0 from the simulator.
        QCOMPARE(confirmed.first().first().toString(), QStringLiteral("1.2.0"));
        // The desk has the controller class, so its probe gives invalidIP and no second
        // confirmation.
        model.getDeviceDetailsForIP(dev11);
        QVERIFY(invalid.wait(testsupport::WaitMs));
        QCOMPARE(confirmed.count(), 1);
    }

    void relaysSessionEvents()
    {
        Model model;
        QSignalSpy authenticated(&model, &Model::authenticated);
        QSignalSpy timeOut(&model, &Model::connectionTimeOut);
        TCPClient* session = TCPClient::instance();
        // The signals are emitted straight on the TCPClient singleton; timeOutError and
        // connectionLost are both relayed as connectionTimeOut, hence the count of 2.
        emit session->authenticated(true);
        emit session->timeOutError();
        emit session->connectionLost();
        QCOMPARE(authenticated.count(), 1);
        QCOMPARE(authenticated.first().first().toBool(), true);
        QCOMPARE(timeOut.count(), 2);
    }

    void scanningRealDevices()
    {
        auto stageA = startDevice(dev10, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage A"), QStringLiteral("5"));
        auto stageB = startDevice(dev11, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage B"), QStringLiteral("7"));
        auto stageC = startDevice(dev12, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Stage C"), QStringLiteral("5"));
        auto desk = startDevice(dev13, TARGET_CONTROLLER_CLASS_NAME, QStringLiteral("Desk"), QStringLiteral("9"));
        // A device at the host's own address with a different class; like the desk, it never
        // appears, leaving three rows.
        auto lookalike = startDevice(QStringLiteral("10.77.0.1"), QStringLiteral("sorellan24"), QStringLiteral("Odd"),
                                     QStringLiteral("3"));

        Model model;
        // A short window makes reports repeat quickly enough for the QTRY waits below.
        model.discovery()->setScanWindow(300);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy scanning(&model, &Model::scanningForDevices);
        model.startScanning();
        QCOMPARE(scanning.count(), 1);

        QTRY_COMPARE(model.rowCount(), 3);
        QCOMPARE(column(model, Model::IPAddress), (QStringList{ dev10, dev11, dev12 }));
        QCOMPARE(column(model, Model::InstanceName), (QStringList{ "Stage A", "Stage B", "Stage C" }));
        // Stage A and Stage C share node 5.
        QCOMPARE(conflicts(model), (QList<int>{ 1, 0, 1 }));

        // C falls silent; B is renamed and updated elsewhere.
        stageC->setUdpSilent(true);
        stageB->setValue(instanceNameKey, QStringLiteral("Renamed"));
        stageB->setValue(nodeKey, QStringLiteral("8"));
        stageB->setValue(versionKey, QStringLiteral("9.9.9"));
        QTRY_COMPARE(model.rowCount(), 2);
        QTRY_COMPARE(model.index(1, 0).data(Model::InstanceName).toString(), QStringLiteral("Renamed"));
        QCOMPARE(column(model, Model::IPAddress), (QStringList{ dev10, dev11 }));
        QCOMPARE(column(model, Model::NodeAddress), (QStringList{ "5", "8" }));
        // The version stays at the first sighting's 1.2.0 although B now reports 9.9.9; B moving
        // to node 8 clears the A and C conflict once C is gone.
        QCOMPARE(column(model, Model::SoftwareVersion), (QStringList{ "1.2.0", "1.2.0" }));
        QCOMPARE(conflicts(model), (QList<int>{ 0, 0 }));
        // Each listed once, as its answer came.
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(announced(removed), QStringList{ "2" });
        QCOMPARE(reset.count(), 0);

        model.stopScanning();
    }
};

QTEST_GUILESS_MAIN(TestDeviceDiscoveredListModel)
#include "tst_devicediscoveredlistmodel.moc"
