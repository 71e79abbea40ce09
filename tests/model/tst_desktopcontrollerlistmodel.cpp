/*
 * Tests DesktopControllerListModel and its ConnectedController list against simulated desktop
 * controllers on 10.77.0.x addresses and, in one test, a simulated processor. Scan reports are
 * either built with device and scan and passed to onDeviceList, or found by a real scan; modelWith
 * lists controllers and binds each to processorNode through connectToDC. The tests cover merging
 * of reports (sorting, node conflicts, removal after two misses, the row cap), checks on a
 * controller's controlled node after binding, brightness and lock writes, loss of sessions, and
 * the firmware upload queue with its signals and summary text. Each model is watched by a
 * QAbstractItemModelTester that fails the test on any inconsistent model signal.
 */
#include "sessionfixture.h"

#include "communication/clientconnectionwatchdog.h"
#include "model/connectedcontroller.h"
#include "controller.h"
#include "communication/controllerhandle.h"
#include "model/desktopcontrollerlistmodel.h"
#include "desktopcontrollersim.h"
#include "communication/discovercontroller.h"
#include "communication/metatypes.h"
#include "rotatingsenders.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include "loopprobe.h"

#include <QtTest>

#include <memory>

using namespace testsupport;
using Model = DesktopControllerListModel;

namespace {

// The node every model binds controllers to; initTestCase also gives it to Controller.
const QString processorNode = QStringLiteral("12");
const QString dc11 = QStringLiteral("10.77.0.11");
const QString dc12 = QStringLiteral("10.77.0.12");
const QString dc13 = QStringLiteral("10.77.0.13");
// The critical message expected when a bound controller reports a controlled node other than the
// processor's; QTest::ignoreMessage needs this exact text.
const char* const droppedLine = "====>GUI connected processor and Controller controlled node are different";

std::unique_ptr<DesktopControllerSim> startController(const QString& address, const QString& name,
                                                      const QString& node, const QString& controlledNode = QString())
{
    auto sim = std::make_unique<DesktopControllerSim>(QHostAddress(address), name, node);
    sim->device().setBroadcastAddress(QHostAddress(QStringLiteral("10.77.0.255")));
    sim->device().setValue(DC_CONTROLLED_NODE, controlledNode);
    QString error;
    if (!sim->start(&error))
        qFatal("controller on %s did not start: %s", qPrintable(address), qPrintable(error));
    return sim;
}

// Builds a discovery record of the controller class, with software version "2.0.4", the version
// the merge test expects to remain after a report with another version.
DeviceInfo device(const QString& ip, const QString& name, const QString& node)
{
    DeviceInfo d;
    d.IPAddress = ip;
    d.ClassName = TARGET_CONTROLLER_CLASS_NAME;
    d.InstanceName = name;
    d.SoftwareVersion = QStringLiteral("2.0.4");
    d.NodeAddress = node;
    return d;
}

// Keys each record by its IP address, the way onDeviceList receives a scan.
DeviceInfoMap scan(std::initializer_list<DeviceInfo> devices)
{
    DeviceInfoMap map;
    for (const DeviceInfo& d : devices)
        map.insert(d.IPAddress, d);
    return map;
}

// Finds the row by its IPAddress role; with no such row it returns the text "no row for <ip>",
// which never equals true and lets a test assert that a row is absent.
QVariant roleOf(const QAbstractListModel& model, const QString& ip, int role)
{
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row);
        if (model.data(at, Model::IPAddress).toString() == ip)
            return model.data(at, role);
    }
    return QStringLiteral("no row for %1").arg(ip);
}

// Reads one role of every row as text in row order; booleans come out as "true" or "false", which
// is how conflict columns are compared.
QStringList column(const QAbstractListModel& model, int role)
{
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.data(model.index(row), role).toString();
    return values;
}

// Only a null value is left out: an empty but non-null value still adds "" to the line.
QString line(const QString& verb, const QString& path, const QString& value = QString())
{
    QString text = verb + QStringLiteral(" \"") + path + QLatin1Char('"');
    if (!value.isNull())
        text += QStringLiteral(" \"") + value + QLatin1Char('"');
    return text;
}

// The six subscriptions a controller receives first after a connect, in this order, followed by
// the set of its controlled node.
const QStringList sixSubscriptions = {
    line(SUB, DC_CONTROLLED_NODE),   line(SUB, DC_LABEL_BRIGHTNESS),  line(SUB, DC_BUTTON_BRIGHTNESS),
    line(SUB, DC_DISABLE_BASSMGMT), line(SUB, DC_DISABLE_SPKR_SOLO), line(SUB, DC_DISABLE_SPKR_MUTE),
};

// The TCP lines a controller received, without the name polls.
QStringList requests(DesktopControllerSim& sim)
{
    // removeAll drops every name poll, so comparisons do not depend on how many polls came in
    // between.
    QStringList lines = sim.device().receivedLines();
    lines.removeAll(QStringLiteral(R"(get "\\this\Node\AT\Instance_Name")"));
    return lines;
}

// A line of /proc/self/status ("VmRSS", "VmHWM"), for reports.
QByteArray memoryLine(const char* key)
{
    // Returns "?" where the file cannot be opened or the key is missing; otherwise the text after
    // the first colon with runs of whitespace collapsed.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return QByteArray("?");
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).simplified();
    }
    return QByteArray("?");
}

// True once the controller's row reports Connected; false on timeout, also when no row exists.
bool waitBound(const Model& model, const QString& ip, int timeoutMs = testsupport::WaitMs)
{
    return QTest::qWaitFor([&] { return roleOf(model, ip, Model::Connected) == QVariant(true); }, timeoutMs);
}

} // namespace

class TestDesktopControllerListModel : public QObject
{
    Q_OBJECT

    // A model with connected and bound controllers.
    std::unique_ptr<Model> modelWith(const QList<DesktopControllerSim*>& controllers)
    {
        // The tester is parented to the model, so it lives and dies with it.
        auto model = std::make_unique<Model>();
        model->setProcessorNodeAddress(processorNode);
        new QAbstractItemModelTester(model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest,
                                     model.get());
        DeviceInfoMap found;
        for (DesktopControllerSim* sim : controllers) {
            const QString ip = sim->device().address().toString();
            found.insert(ip, device(ip, QStringLiteral("Desk ") + ip.section('.', 3), QStringLiteral("3")));
        }
        model->onDeviceList(found);
        for (DesktopControllerSim* sim : controllers)
            model->connectToDC(0, sim->device().address().toString(), processorNode);
        // Returns nullptr if any controller fails to bind in time; every caller checks the result
        // with QVERIFY.
        for (DesktopControllerSim* sim : controllers) {
            if (!waitBound(*model, sim->device().address().toString()))
                return nullptr;
        }
        return model;
    }

private slots:
    void initTestCase()
    {
        registerDeviceLinkMetaTypes();
        Controller::instance()->setNodeAddress(processorNode);
        // The stored IPADDRESS is what ConnecttedTo is expected to show for bound rows.
        Persistency().setValue(IPADDRESS, DeviceAddress);
    }

    // Undoes the short poll interval of silentControllerLeaves after every test.
    void cleanup() { ControllerHandle::setPollInterval(ControllerHandle::PollIntervalMs); }

    void connectedControllerList()
    {
        ConnectedController list;
        QAbstractItemModelTester tester(&list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);

        // Clearing an empty list announces no removal.
        list.clear(); // empty: nothing announced
        QCOMPARE(removed.count(), 0);
        list.deviceAdded(device(QStringLiteral("10.0.0.9"), QStringLiteral("B"), QStringLiteral("1")));
        list.deviceAdded(device(QStringLiteral("10.0.0.10"), QStringLiteral("A"), QStringLiteral("1")));
        list.deviceAdded(device(QStringLiteral("10.0.0.2"), QStringLiteral("C"), QStringLiteral("1")));
        QCOMPARE(inserted.at(1).at(1).toInt(), 0); // 10.0.0.10 sorts before 10.0.0.9
        QCOMPARE(column(list, ConnectedController::IPAddress),
                 QStringList({ "10.0.0.10", "10.0.0.2", "10.0.0.9" }));

        list.isFWUploaded(QStringLiteral("10.0.0.2"), QStringLiteral("Uploaded Successfully!"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(changed.first().at(2).value<QVector<int>>(), QVector<int>{ ConnectedController::IsFWUploaded });
        list.isFWUploaded(QStringLiteral("10.0.0.77"), QStringLiteral("x"));
        QCOMPARE(changed.count(), 1);

        // Adding again keeps the entry and its result.
        list.deviceAdded(device(QStringLiteral("10.0.0.2"), QStringLiteral("renamed"), QStringLiteral("1")));
        QCOMPARE(inserted.count(), 3);
        QCOMPARE(list.data(list.index(1), ConnectedController::InstanceName).toString(), QStringLiteral("C"));
        QCOMPARE(list.data(list.index(1), ConnectedController::IsFWUploaded).toString(),
                 QStringLiteral("Uploaded Successfully!"));
        QCOMPARE(list.roleNames().value(ConnectedController::IsFWUploaded), QByteArray("IsFWUploaded"));
        // A role past IsFWUploaded yields an invalid QVariant.
        QVERIFY(!list.data(list.index(1), ConnectedController::IsFWUploaded + 1).isValid());

        // Removing an address that is not listed removes nothing; clear then removes all three
        // rows in one signal, rows 0 to 2.
        list.deviceRemoved(device(QStringLiteral("10.0.0.77"), QString(), QString()));
        QCOMPARE(removed.count(), 0);
        list.clear();
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), 2);
    }

    void mergingScanResults()
    {
        // A live controller at dc11, so its row can hold a session later in this test.
        auto live = startController(dc11, QStringLiteral("Live"), QStringLiteral("3"));
        Model model;
        model.setProcessorNodeAddress(processorNode);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy discovered(&model, &Model::controllerDiscovered);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        const DeviceInfo a = device(QStringLiteral("10.0.0.9"), QStringLiteral("Nine"), QStringLiteral("5"));
        const DeviceInfo b = device(QStringLiteral("10.0.0.10"), QStringLiteral("Ten"), QStringLiteral("5"));
        const DeviceInfo c = device(dc11, QStringLiteral("Live"), QStringLiteral("4"));
        model.onDeviceList(scan({ a, b, c }));
        // One controllerDiscovered per new device of the report.
        QCOMPARE(discovered.count(), 3);
        QCOMPARE(column(model, Model::IPAddress), QStringList({ "10.0.0.10", "10.0.0.9", dc11 }));
        // a and b share node "5" and are both in conflict; c, at node 4, is not; unbound rows read
        // brightness -1, and the Avilability role, spelled as the model declares it, reads
        // invalid.
        QCOMPARE(column(model, Model::IsConflict), QStringList({ "true", "true", "false" }));
        QCOMPARE(column(model, Model::Brightness), QStringList({ "-1", "-1", "-1" }));
        QVERIFY(!model.data(model.index(0), Model::Avilability).isValid());

        // Two rows leave the conflict when one is given another address; the
        // row announces its new address, so its field shows it.
        changed.clear();
        model.changeNodeAddress(b.IPAddress, QStringLiteral("6"));
        QCOMPARE(column(model, Model::IsConflict), QStringList({ "false", "false", "false" }));
        QCOMPARE(column(model, Model::NodeAddress), QStringList({ "6", "5", "4" }));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(1).toModelIndex().row(), 0);
        QCOMPARE(changed.at(0).at(2).value<QVector<int>>(), QVector<int>{ Model::NodeAddress });
        QCOMPARE(changed.at(1).at(0).toModelIndex().row(), 0);
        QCOMPARE(changed.at(1).at(1).toModelIndex().row(), 2);
        QCOMPARE(changed.at(1).at(2).value<QVector<int>>(), QVector<int>{ Model::IsConflict });

        // A renamed controller shows its new name; other fields stay.
        model.connectToDC(0, dc11, processorNode);
        QVERIFY(waitBound(model, dc11));
        changed.clear();
        DeviceInfo renamed = a;
        renamed.InstanceName = QStringLiteral("Nine bis");
        renamed.SoftwareVersion = QStringLiteral("9.9");
        model.onDeviceList(scan({ renamed }));
        const auto renameSignal = std::find_if(changed.cbegin(), changed.cend(), [](const QList<QVariant>& args) {
            return args.at(2).value<QVector<int>>().contains(Model::InstanceName);
        });
        QVERIFY(renameSignal != changed.cend());
        QCOMPARE(renameSignal->at(0).toModelIndex().row(), 1);
        // One report without 10.0.0.10 (an answer lost) keeps its row; the
        // second in a row takes it, while the live session keeps its row.
        QCOMPARE(removed.count(), 0);
        QCOMPARE(column(model, Model::IPAddress), QStringList({ "10.0.0.10", "10.0.0.9", dc11 }));
        model.onDeviceList(scan({ renamed, b }));
        model.onDeviceList(scan({ renamed }));
        QCOMPARE(removed.count(), 0);
        model.onDeviceList(scan({ renamed }));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(column(model, Model::IPAddress), QStringList({ "10.0.0.9", dc11 }));
        QCOMPARE(column(model, Model::InstanceName), QStringList({ "Nine bis", "Live" }));
        QCOMPARE(column(model, Model::SoftwareVersion), QStringList({ "2.0.4", "2.0.4" }));

        // clear() keeps the rows of live sessions only.
        model.clear();
        QCOMPARE(column(model, Model::IPAddress), QStringList({ dc11 }));
    }

    // A row kept after one report without it keeps its node address in the
    // conflict check, so a real conflict goes on showing.
    void keptRowStaysInConflictCheck()
    {
        Model model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        const DeviceInfo nine = device(QStringLiteral("10.0.0.9"), QStringLiteral("Nine"), QStringLiteral("5"));
        const DeviceInfo ten = device(QStringLiteral("10.0.0.10"), QStringLiteral("Ten"), QStringLiteral("5"));
        model.onDeviceList(scan({ nine, ten }));
        QCOMPARE(column(model, Model::IsConflict), QStringList({ "true", "true" }));
        model.onDeviceList(scan({ nine }));
        QCOMPARE(column(model, Model::IPAddress), QStringList({ "10.0.0.10", "10.0.0.9" }));
        QCOMPARE(column(model, Model::IsConflict), QStringList({ "true", "true" }));
        model.onDeviceList(scan({ nine }));
        QCOMPARE(column(model, Model::IPAddress), QStringList({ "10.0.0.9" }));
        QCOMPARE(column(model, Model::IsConflict), QStringList({ "false" }));
    }

    void discoverBindAndConfigure()
    {
        auto first = startController(dc11, QStringLiteral("Desk A"), QStringLiteral("3"));
        auto second = startController(dc12, QStringLiteral("Desk B"), QStringLiteral("4"));
        first->device().setValue(DC_DISABLE_SPKR_MUTE, QStringLiteral("1"));
        Model model;
        model.setProcessorNodeAddress(processorNode);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A 300 window keeps each scan short, so rows appear within the wait.
        model.discovery()->setScanWindow(300);
        QSignalSpy discovered(&model, &Model::controllerDiscovered);
        QSignalSpy scanning(&model, &Model::scanningForDevices);

        model.startScanning();
        QCOMPARE(scanning.count(), 1);
        QTRY_COMPARE(model.rowCount(), 2);
        model.stopScanning();
        // At least two discoveries are required, not exactly two.
        QVERIFY(discovered.count() >= 2);
        QCOMPARE(column(model, Model::InstanceName), QStringList({ "Desk A", "Desk B" }));
        QCOMPARE(column(model, Model::NodeAddress), QStringList({ "3", "4" }));
        QCOMPARE(column(model, Model::ClassName).first(), TARGET_CONTROLLER_CLASS_NAME);

        model.connectToDC(0, dc11, processorNode);
        model.connectToDC(1, dc12, processorNode);
        // A second connect for a controller that already has a session opens no new connection:
        // connectionCount stays 1.
        model.connectToDC(1, dc12, processorNode); // already has a session
        QVERIFY(waitBound(model, dc11));
        QVERIFY(waitBound(model, dc12));
        for (DesktopControllerSim* sim : { first.get(), second.get() }) {
            QCOMPARE(sim->device().connectionCount(), 1);
            // The first seven requests of each controller are the six subscriptions and then the
            // set of its controlled node to processorNode.
            QCOMPARE(requests(*sim).mid(0, 7),
                     sixSubscriptions + QStringList{ line(SET, DC_CONTROLLED_NODE, processorNode) });
            QCOMPARE(sim->controlledNode(), processorNode);
        }
        // ConnecttedTo, spelled as the model declares it, shows the address stored in
        // initTestCase.
        QCOMPARE(column(model, Model::ConnecttedTo), QStringList({ DeviceAddress, DeviceAddress }));
        ConnectedController* connected = model.connectedController();
        QCOMPARE(column(*connected, ConnectedController::IPAddress), QStringList({ dc11, dc12 }));
        QCOMPARE(column(*connected, ConnectedController::InstanceName), QStringList({ "Desk A", "Desk B" }));

        // Brightness: label, then button; the row follows the reported value.
        first->device().clearReceivedLines();
        // One brightness value is written to the label and then to the button; an address without
        // a session sends nothing, and the row shows 3 only once the controller reports it.
        model.setBrightness(dc11, QStringLiteral("3"));
        model.setBrightness(QStringLiteral("10.77.0.99"), QStringLiteral("3")); // no session: nothing
        QTRY_COMPARE(roleOf(model, dc11, Model::Brightness).toString(), QStringLiteral("3"));
        QCOMPARE(requests(*first),
                 QStringList({ line(SET, DC_LABEL_BRIGHTNESS, "3"), line(SET, DC_BUTTON_BRIGHTNESS, "3") }));
        // dc12's row keeps 2, untouched by the write to dc11.
        QCOMPARE(roleOf(model, dc12, Model::Brightness).toString(), QStringLiteral("2"));

        // Locks: the controller on screen is subscribed again and its reports count.
        first->device().clearReceivedLines();
        QSignalSpy mute(&model, &Model::controllerMuteChanged);
        // Choosing the controller on screen subscribes its three locks again in the order mute,
        // bass management, solo; dc11's mute was set to 1 before the model existed, so the shown
        // mute becomes "1".
        model.setCurrentController(dc11);
        QTRY_COMPARE(model.controllerMute(), QStringLiteral("1"));
        QCOMPARE(requests(*first),
                 QStringList({ line(SUB, DC_DISABLE_SPKR_MUTE), line(SUB, DC_DISABLE_BASSMGMT),
                               line(SUB, DC_DISABLE_SPKR_SOLO) }));
        first->device().clearReceivedLines();
        // The three writes go out in call order, and the shown locks follow dc11's reports.
        model.setSoloToDevice(dc11, QStringLiteral("1"));
        model.setBassMgmtToDevice(dc11, QStringLiteral("1"));
        model.setMuteToDevice(dc11, QStringLiteral("0"));
        QTRY_COMPARE(model.controllerMute(), QStringLiteral("0"));
        QCOMPARE(requests(*first),
                 QStringList({ line(SET, DC_DISABLE_SPKR_SOLO, "1"), line(SET, DC_DISABLE_BASSMGMT, "1"),
                               line(SET, DC_DISABLE_SPKR_MUTE, "0") }));
        QCOMPARE(model.controllerSolo(), QStringLiteral("1"));
        QCOMPARE(model.controllerBassMgmt(), QStringLiteral("1"));

        // A report of another controller does not touch the shown locks.
        QSignalSpy bassMgmt(&model, &Model::controllerBassMgmtChanged);
        // Reports from dc12 leave the shown locks alone; only dc11's solo change shows, and dc11's
        // bass management was already "1", so no controllerBassMgmtChanged is emitted.
        second->device().setValue(DC_DISABLE_BASSMGMT, QStringLiteral("1"));
        second->device().setValue(DC_DISABLE_SPKR_MUTE, QStringLiteral("1"));
        first->device().setValue(DC_DISABLE_SPKR_SOLO, QStringLiteral("0"));
        QTRY_COMPARE(model.controllerSolo(), QStringLiteral("0"));
        QCOMPARE(model.controllerBassMgmt(), QStringLiteral("1"));
        QCOMPARE(model.controllerMute(), QStringLiteral("0"));
        QCOMPARE(bassMgmt.count(), 0);

        // A name with a double quote or a line break is never sent.
        second->device().clearReceivedLines();
        // A name change goes out as a datagram line, not over the session: of the three names only
        // "Desk C" arrives.
        model.changeDCName(dc12, QStringLiteral("Desk\" \"x"));
        model.changeDCName(dc12, QStringLiteral("Desk\nset"));
        model.changeDCName(dc12, QStringLiteral("Desk C"));
        QTRY_COMPARE(second->device().receivedDatagramLines().size(), 1);
        QCOMPARE(second->device().receivedDatagramLines().first(), line(SET, SET_SORELLANDCNAME, "Desk C"));

        // Unbinding: the controller is told node "0" and its session ends.
        QSignalSpy gone(&model, &Model::dcDisconnected);
        // The unbound controller's row stays with Connected false and brightness -1, and it leaves
        // the connected list.
        model.disconnectToDC(1, dc12);
        QVERIFY(gone.wait(testsupport::WaitMs));
        QCOMPARE(gone.first().first().toString(), dc12);
        QCOMPARE(second->controlledNode(), QStringLiteral("0"));
        QCOMPARE(roleOf(model, dc12, Model::Connected), QVariant(false));
        QCOMPARE(roleOf(model, dc12, Model::Brightness).toString(), QStringLiteral("-1"));
        QCOMPARE(column(*connected, ConnectedController::IPAddress), QStringList({ dc11 }));
    }

    void bindingChecks()
    {
        // Still reports its former node for a moment after the bind.
        auto rebound = startController(dc11, QStringLiteral("Rebound"), QStringLiteral("3"), QStringLiteral("7"));
        rebound->setBindDelay(200);
        // Bound to another processor and stays so.
        auto elsewhere = startController(dc13, QStringLiteral("Elsewhere"), QStringLiteral("5"), QStringLiteral("7"));
        elsewhere->setHoldControlledNode(true);
        // Bound elsewhere before, takes our node, but every reply comes 0.5 s
        // after the one before: the answer to the bind comes after 3.5 s.
        auto late = startController(dc12, QStringLiteral("Late"), QStringLiteral("4"), QStringLiteral("7"));
        // Each reply waits 500 and follows the one before by 500, so the answer to the bind comes
        // last among its replies.
        late->device().setReplyDelay(500);
        late->device().setReplySpacing(500);

        Model model;

        model.setProcessorNodeAddress(processorNode);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.onDeviceList(
            scan({ device(dc11, "Rebound", "3"), device(dc12, "Late", "4"), device(dc13, "Elsewhere", "5") }));
        // The dropped-line message is expected here, from the controller that keeps node 7.
        QTest::ignoreMessage(QtCriticalMsg, droppedLine);
        model.connectToDC(0, dc11, processorNode);
        model.connectToDC(1, dc12, processorNode);
        model.connectToDC(2, dc13, processorNode);

        QVERIFY(waitBound(model, dc11));
        // The model closes the session of the controller that stays bound elsewhere.
        QVERIFY(QTest::qWaitFor([&] { return elsewhere->device().connectionCount() == 0; }, testsupport::WaitMs));
        QVERIFY(waitBound(model, dc12));
        QCOMPARE(late->controlledNode(), processorNode);
        QVERIFY(model.handleFor(dc11));
        QCOMPARE(roleOf(model, dc11, Model::Connected), QVariant(true));
        // Destroying the sim takes down its connection, and the model then drops dc12's handle.
        late.reset();
        QTRY_VERIFY(!model.handleFor(dc12));
        // The one bound elsewhere keeps its row, unconnected, and Connect works again.
        QVERIFY(!model.handleFor(dc13));
        QCOMPARE(roleOf(model, dc13, Model::Connected), QVariant(false));
        QCOMPARE(column(*model.connectedController(), ConnectedController::IPAddress), QStringList({ dc11 }));

        // Once bound, another processor taking the controller ends the session at once.
        QTest::ignoreMessage(QtCriticalMsg, droppedLine);
        // The second expected dropped line comes from dc11 reporting node 9 after it was bound.
        rebound->device().setValue(DC_CONTROLLED_NODE, QStringLiteral("9"));
        QTRY_VERIFY(!model.handleFor(dc11));
        QCOMPARE(model.connectedController()->rowCount(), 0);
        QTRY_COMPARE(rebound->device().connectionCount(), 0);
    }

    // A sender answers every scan from two hundred addresses it never used
    // before, beside a controller that answers every scan: the list never
    // holds more than 256 rows, and the controller and every sender of the
    // last report stay listed.
    void rowsStayCappedAgainstRotatingSenders()
    {
        auto desk = startController(dc11, QStringLiteral("Desk"), QStringLiteral("3"));
        // Runs the rotating-senders scenario for the model; an empty text means every check
        // passed, otherwise the text says what failed.
        const QString fault = rotateThroughReports<Model>(TARGET_CONTROLLER_CLASS_NAME, dc11);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A full list whose rows all answered the last report or hold a session
    // lists no newcomer, and says so once a search.
    void fullListRefusesNewcomersAndSaysSoOnce()
    {
        auto desk = startController(dc11, QStringLiteral("Desk"), QStringLiteral("3"));
        auto model = modelWith({ desk.get() });
        QVERIFY(model);
        // A report of MaxRows spoof senders at consecutive addresses from index first; the two
        // reports below, from 0 and from 1000, share no address.
        const auto report = [](int first) {
            DeviceInfoMap found;
            for (int i = first; i < first + DiscoveryRowCap::MaxRows; ++i) {
                const QString ip = RotatingSenders::address(i);
                found.insert(ip, device(ip, QStringLiteral("Spoof"), QStringLiteral("9")));
            }
            return found;
        };
        // Static, so the capture-free lambda, which converts to the function pointer
        // QtMessageHandler, can reach them; any other message is passed on to the handler
        // installed before.
        static QStringList refusals;
        refusals.clear();
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (text.contains(QStringLiteral("new devices are not listed")))
                refusals << text;
            else if (previous)
                previous(type, context, text);
        });
        // The session's row stays though no report names it; the first
        // report's rows give way to the next report's senders, as they missed it.
        model->onDeviceList(report(0));
        model->onDeviceList(report(1000));
        // The handler is put back before the checks, so failures are logged as usual.
        qInstallMessageHandler(previous);
        // The list holds exactly MaxRows rows: dc11 with its session and senders of the second
        // report; address 0, from the first report, no longer has a row.
        QCOMPARE(model->rowCount(), DiscoveryRowCap::MaxRows);
        QCOMPARE(roleOf(*model, dc11, Model::Connected), QVariant(true));
        QCOMPARE(roleOf(*model, RotatingSenders::address(1000), Model::IPAddress).toString(),
                 RotatingSenders::address(1000));
        QCOMPARE(roleOf(*model, RotatingSenders::address(0), Model::IPAddress).toString(),
                 QStringLiteral("no row for ") + RotatingSenders::address(0));
        // One refusal message across both reports.
        QCOMPARE(refusals.size(), 1);
    }

    // A controller renamed on the network shows its new name in the list of
    // connected controllers too.
    void renameReachesConnectedList()
    {
        auto controller = startController(dc11, QStringLiteral("Desk 11"), QStringLiteral("3"));
        auto model = modelWith({ controller.get() });
        QVERIFY(model);
        ConnectedController* connected = model->connectedController();
        QCOMPARE(column(*connected, ConnectedController::InstanceName), QStringList({ "Desk 11" }));
        // The rename reaches the connected list with a single dataChanged.
        QSignalSpy changed(connected, &QAbstractItemModel::dataChanged);
        model->onDeviceList(scan({ device(dc11, "Lobby", "3") }));
        QCOMPARE(column(*model, Model::InstanceName), QStringList({ "Lobby" }));
        QCOMPARE(column(*connected, ConnectedController::InstanceName), QStringList({ "Lobby" }));
        QCOMPARE(changed.count(), 1);
    }

    // A bound controller that floods status pushes: the row and the locks show
    // its latest values and the log stays short, a few lines a second. The longest event-loop pass
    // and the peak memory are reported, not asserted.
    void floodingControllerShowsItsLatestValues()
    {
        auto desk = startController(dc11, QStringLiteral("Desk"), QStringLiteral("3"));
        auto model = modelWith({ desk.get() });
        QVERIFY(model);
        model->setCurrentController(dc11);
        // Waits until at least six subscriptions are in place, so the pushes below concern
        // subscribed values.
        QTRY_VERIFY(desk->device().subscriptions().size() >= 6);

        const QByteArray before = memoryLine("VmRSS");
        // Static for the capture-free handler; this handler passes nothing on and only counts
        // lines and bytes, a newline included.
        static int logLines = 0;
        static qint64 logBytes = 0;
        logLines = 0;
        logBytes = 0;
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) {
                ++logLines;
                logBytes += text.size() + 1;
            });
        QElapsedTimer logClock;
        logClock.start();
        // Measures the longest event-loop pass during the flood, for the report at the end only.
        testsupport::LoopProbe probe;
        desk->setFloodPushes(true);
        // A count, not a time: a busy machine floods more slowly.
        const bool flooded = QTest::qWaitFor([&] { return desk->floodLinesSent() >= 15000; }, testsupport::scaledWaitMs(90000));
        desk->setFloodPushes(false);
        // Settled once the sim has nothing left to write and the row's brightness and the shown
        // mute equal the last values the flood sent.
        const bool settled = QTest::qWaitFor([&] {
            return desk->device().bytesToWrite() == 0
                && roleOf(*model, dc11, Model::Brightness).toString() == desk->lastFloodBrightness()
                && model->controllerMute() == desk->lastFloodMuteLock();
        }, testsupport::WaitMs);
        probe.stop();
        qInstallMessageHandler(previous);
        const qint64 loggedMs = logClock.elapsed();

        QVERIFY(flooded);
        QVERIFY(settled);
        QCOMPARE(roleOf(*model, dc11, Model::Connected), QVariant(true));
        // Pushes are taken as 6/5 of the lines sent: 15000 lines give 18000 pushes.
        const qint64 pushed = desk->floodLinesSent() * 6 / 5;
        // Fewer than one log line per ten pushes, e.g. under 1800 for 18000 pushes.
        QVERIFY2(logLines < pushed / 10, qPrintable(QStringLiteral("%1 log lines for %2 pushes").arg(logLines).arg(pushed)));
        // However fast the reports come: a few lines a second, one summary of
        // the rest and the session's one flood warning.
        const qint64 perSecond = Model::ReportLinesPerSecond + 2;
        // The ceiling grows with the time logged, counted in ReportLogIntervalMs intervals plus
        // two, times the lines allowed per second.
        QVERIFY2(logLines <= (loggedMs / Model::ReportLogIntervalMs + 2) * perSecond,
                 qPrintable(QStringLiteral("%1 log lines (%2 bytes) in %3 ms").arg(logLines).arg(logBytes).arg(loggedMs)));
        qInfo("flood: %lld pushes, %d log lines, longest event-loop pass %lld ms, memory %s before, %s at most",
              pushed, logLines, probe.longestMs(), before.constData(), memoryLine("VmHWM").constData());
    }

    // A controller switched off with its session open (no reset, no close, no
    // answer, no discovery answer): its session ends after the unanswered
    // polls, a queue started on it fails at once instead of waiting on it,
    // and its row leaves once two reports in a row have missed it.
    void silentControllerLeaves()
    {
        // A 200 poll interval ends the silent controller's session soon after its polls go
        // unanswered; cleanup restores the default.
        ControllerHandle::setPollInterval(200);
        auto silent = startController(dc11, QStringLiteral("Gone"), QStringLiteral("3"));
        auto other = startController(dc12, QStringLiteral("Here"), QStringLiteral("4"));
        auto model = modelWith({ silent.get(), other.get() });
        QVERIFY(model);
        // The scan keeps running, so the missed reports below can remove the silent controller's
        // row.
        model->discovery()->setScanWindow(300);
        model->startScanning();
        QSignalSpy gone(model.get(), &Model::dcDisconnected);
        silent->goSilent();
        QVERIFY(gone.wait(testsupport::WaitMs));
        QCOMPARE(gone.first().first().toString(), dc11);
        QVERIFY(!model->handleFor(dc11));
        QCOMPARE(roleOf(*model, dc11, Model::Connected), QVariant(false));
        QCOMPARE(column(*model->connectedController(), ConnectedController::IPAddress), QStringList({ dc12 }));

        QSignalSpy errors(model.get(), &Model::error);
        QSignalSpy failedAtEnd(model.get(), &Model::uploadsFailed);
        model->setForFWUpload(dc11, true);
        // The queue starts, returning true, but the only ticked controller has no session: it
        // fails at once with one error naming dc11 and one uploadsFailed listing dc11 as failed
        // and nobody as served.
        QVERIFY(model->uploadFWFileToController(QStringLiteral("file:///nonexistent/fw.db")));
        QCOMPARE(failedAtEnd.count(), 1);
        QCOMPARE(failedAtEnd.first(), QList<QVariant>({ QStringList{ dc11 }, QStringList() }));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(1).toString(), dc11);

        // The row leaves once the scans miss dc11; dc12 keeps its session and no second
        // dcDisconnected follows.
        QTRY_COMPARE(column(*model, Model::IPAddress), QStringList({ dc12 }));
        model->stopScanning();
        QCOMPARE(roleOf(*model, dc12, Model::Connected), QVariant(true));
        QCOMPARE(gone.count(), 1);
    }

    void failedConnectLeavesNoRecord()
    {
        Model model;
        model.setProcessorNodeAddress(processorNode);
        // A connect to an address where nothing listens creates a handle at once, which then goes
        // away and leaves no row.
        model.connectToDC(0, dc12, processorNode); // nothing listens there yet
        QVERIFY(model.handleFor(dc12));
        QTRY_VERIFY(!model.handleFor(dc12));
        QCOMPARE(model.rowCount(), 0);

        auto controller = startController(dc12, QStringLiteral("Late"), QStringLiteral("3"));
        model.connectToDC(0, dc12, processorNode);
        QVERIFY(waitBound(model, dc12));
        // A session's report for an address without a row adds one.
        QCOMPARE(column(model, Model::IPAddress), QStringList({ dc12 }));
    }

    void scanWithoutNetworkEndsAtOnce()
    {
        // An interface source with no interfaces makes the watchdog's next poll report no network;
        // a scan then gives noDeviceFound and never reports scanning.
        ClientConnectionWatchDog::setInterfaceSource([] { return QList<NetworkInterfaceFacts>{}; });
        ClientConnectionWatchDog::instance()->onPollingTimeout();
        QVERIFY(!ClientConnectionWatchDog::instance()->networkAvailable());
        Model model;
        model.setProcessorNodeAddress(processorNode);
        QSignalSpy none(&model, &Model::noDeviceFound);
        QSignalSpy scanning(&model, &Model::scanningForDevices);
        model.startScanning();
        QCOMPARE(none.count(), 1);
        QCOMPARE(scanning.count(), 0);
        // An empty source hands interface discovery back to the watchdog, and its next poll finds
        // the network again.
        ClientConnectionWatchDog::setInterfaceSource({});
        ClientConnectionWatchDog::instance()->onPollingTimeout();
        QVERIFY(ClientConnectionWatchDog::instance()->networkAvailable());
        QCOMPARE(scanning.count(), 1); // the network's return starts a scan
        model.stopScanning();
    }

    void processorSessionEndClosesEverything()
    {
        auto processor = startSimulator();
        QVERIFY(connectSession());
        auto first = startController(dc11, QStringLiteral("A"), QStringLiteral("3"));
        auto second = startController(dc12, QStringLiteral("B"), QStringLiteral("4"));
        auto model = modelWith({ first.get(), second.get() });
        QVERIFY(model);
        // A third row, dc13, comes only from this report and has no session.
        model->onDeviceList(scan({ device(dc11, "A", "3"), device(dc12, "B", "4"), device(dc13, "C", "5") }));
        QCOMPARE(model->rowCount(), 3);
        QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy gone(model.get(), &Model::dcDisconnected);

        // Losing the processor session removes every row in one signal (rows 0 to 2), empties the
        // connected list, drops both handles and closes both controllers' connections, without any
        // dcDisconnected.
        processor->dropConnections(); // the processor session is lost
        QTRY_COMPARE(model->rowCount(), 0);
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.first().at(1).toInt(), 0);
        QCOMPARE(removed.first().at(2).toInt(), 2);
        QCOMPARE(model->connectedController()->rowCount(), 0);
        QVERIFY(!model->handleFor(dc11) && !model->handleFor(dc12));
        QTRY_COMPARE(first->device().connectionCount(), 0);
        QTRY_COMPARE(second->device().connectionCount(), 0);
        QTest::qWait(50);
        QCOMPARE(gone.count(), 0);
        // A second call removes nothing more.
        model->processorDisconnected(); // harmless again
        QCOMPARE(removed.count(), 1);
    }

    // The second controller of three fails its transfer: reported by its
    // address, the others still served, and the person told once, by the
    // queue's summary naming each controller and why the second failed.
    void firmwareQueue_data()
    {
        // Each fault names how the second controller's transfer goes wrong.
        QTest::addColumn<QString>("fault");
        QTest::newRow("breaks off after 100 bytes") << "break";
        // Its kernel takes the whole image first: only the settle shows these.
        QTest::newRow("half-closes after the header's answer, reads 4096 bytes, closes") << "half-close";
        QTest::newRow("breaks off after its kernel took it all, the reset lost") << "lost reset";
    }

    void firmwareQueue()
    {
        QFETCH(QString, fault);
        auto first = startController(dc11, QStringLiteral("A"), QStringLiteral("3"));
        auto second = startController(dc12, QStringLiteral("B"), QStringLiteral("4"));
        auto third = startController(dc13, QStringLiteral("C"), QStringLiteral("5"));
        if (fault == QLatin1String("break")) {
            // With "break", the second controller closes after 100 image bytes; the other faults
            // answer the header after 50 and then half-close, or take the image and lose the
            // reset.
            second->setCloseAfterImageBytes(100);
        } else {
            second->setHeaderAnswerDelay(50);
            if (fault == QLatin1String("half-close")) {
                second->setHalfClose(300, 4096);
            } else {
                second->setImageTaking(100, -1, 0);
                second->setBreakDelay(300);
                second->setResetLost(true);
            }
        }
        auto model = modelWith({ first.get(), second.get(), third.get() });
        QVERIFY(model);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("controller fw.db"));
        // Byte i is i * 7 + 3 truncated to a char, so the 10000 bytes vary and a byte out of place
        // makes lastImage differ.
        QByteArray image(10000, Qt::Uninitialized);
        for (int i = 0; i < image.size(); ++i)
            image[i] = char(i * 7 + 3);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(image) == image.size());
        file.close();

        QSignalSpy errors(model.get(), &Model::error);
        QSignalSpy allDone(model.get(), &Model::allUploadDone);
        QSignalSpy failedAtEnd(model.get(), &Model::uploadsFailed);
        QSignalSpy progress(model.get(), &Model::progressReport);
        QSignalSpy told(model.get(), &Model::told);
        model->setForFWUpload(dc13, true);
        model->setForFWUpload(dc11, true);
        model->setForFWUpload(dc12, true);
        // Ticking dc13 a second time moves it behind dc12, so the queue runs dc11, dc12, dc13, and
        // the served list comes out as dc11, dc13.
        model->setForFWUpload(dc13, true); // moves to the end, once
        QVERIFY(model->uploadFWFileToController(QUrl::fromLocalFile(path).toString()));

        // The queue ends on its failure.
        QVERIFY(failedAtEnd.wait(testsupport::WaitMs));
        // uploadsFailed carries the failed addresses first and the served ones second.
        QCOMPARE(failedAtEnd.first(), QList<QVariant>({ QStringList{ dc12 }, QStringList({ dc11, dc13 }) }));
        QCOMPARE(allDone.count(), 0);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.first().at(1).toString(), dc12);
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().at(1).toString(), QStringLiteral("Firmware Uploaded Failed!"));
        // The summary names the failure with the error's own reason, then the controllers served,
        // then the upload message.
        QCOMPARE(told.first().at(2).toString(),
                 QStringLiteral("Firmware Uploading Failed for %1. %2\nFirmware Uploaded Successfully to %3, %4. %5")
                     .arg(dc12, errors.first().at(0).toString(), dc11, dc13, Model::uploadedMessage()));
        QCOMPARE(first->lastImage(), image);
        QCOMPARE(third->lastImage(), image);
        // The second controller completed no image.
        QCOMPARE(second->imagesReceived(), 0);
        // One that went silently may have had every byte in its hands.
        if (fault == QLatin1String("lost reset"))
            QCOMPARE(second->lostResets(), 1);
        else
            QCOMPARE(second->incompleteTransfers(), 1);
        QStringList firstProgress;
        // Collects dc11's progress values as text with two decimals; the first two must be 0.22
        // and 82.14.
        for (const auto& args : qAsConst(progress)) {
            if (args.at(1).toString() == dc11)
                firstProgress << QString::number(args.at(0).toFloat(), 'f', 2);
        }
        QCOMPARE(firstProgress.mid(0, 2), QStringList({ "0.22", "82.14" }));

        // The failed controller's session ends with its reset connection and
        // comes back bound, with its row.
        ConnectedController* connected = model->connectedController();
        // dc12 reconnects with one connection, binds again and returns to the connected list,
        // where its IsFWUploaded is empty.
        QTRY_COMPARE(second->device().connectionCount(), 1);
        QVERIFY(waitBound(*model, dc12));
        QTRY_COMPARE(column(*connected, ConnectedController::IPAddress), QStringList({ dc11, dc12, dc13 }));
        QCOMPARE(column(*connected, ConnectedController::IsFWUploaded),
                 QStringList({ "Uploaded Successfully!", "", "Uploaded Successfully!" }));
        // Nothing of the broken session moves the queue later on.
        QTest::qWait(200);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(told.count(), 1);
        QCOMPARE(failedAtEnd.count(), 1);
        QCOMPARE(allDone.count(), 0);
        QCOMPARE(third->imagesReceived(), 1);
        QCOMPARE(first->imagesReceived(), 1);
    }

    // The queue's end is titled by its worst outcome, whatever the order: a
    // failure beats a controller skipped (a row's load held it), which beats
    // success; each controller not served is named with why.
    void queueTitleIsTheWorstOutcome_data()
    {
        // Each data row gives the tick order and the title the summary must carry.
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("title");
        const QString skipped = QStringLiteral("Firmware Upload Skipped!");
        const QString failed = QStringLiteral("Firmware Uploaded Failed!");
        QTest::newRow("skipped, then uploaded") << QStringList{ dc11, dc12 } << skipped;
        QTest::newRow("skipped, then failed") << QStringList{ dc11, dc13 } << failed;
        QTest::newRow("failed, then skipped") << QStringList{ dc13, dc11 } << failed;
    }
    void queueTitleIsTheWorstOutcome()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QString, title);
        // dc11 is held by a row's load, dc12 takes the file, dc13 has no session.
        auto second = startController(dc12, QStringLiteral("B"), QStringLiteral("4"));
        auto model = modelWith({ second.get() });
        QVERIFY(model);
        // dc11 has no sim; the held polls stand for a row's load, and the hold is released at the
        // end.
        model->holdPolls(dc11, true);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("fw.db")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(3000, 'x')) == 3000);
        file.close();

        QSignalSpy told(model.get(), &Model::told);
        for (const QString& ip : ticks)
            model->setForFWUpload(ip, true);
        QVERIFY(model->uploadFWFileToController(QUrl::fromLocalFile(file.fileName()).toString()));
        // Waits until the queue stops; the one told signal's first argument is false.
        QTRY_VERIFY(!model->queueRunning());
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().at(0).toBool(), false);
        QCOMPARE(told.first().at(1).toString(), title);
        // Skipped and failed lines follow the tick order, while the line for dc12, when ticked,
        // comes last whatever the order.
        QStringList lines;
        for (const QString& ip : ticks) {
            if (ip == dc11)
                lines << QStringLiteral("Firmware Upload Skipped for %1. ").arg(dc11) + Model::rowLoadHoldsText();
            else if (ip == dc13)
                lines << Model::failedLine(dc13, QStringLiteral("The controller is not connected"));
        }
        if (ticks.contains(dc12))
            lines << Model::uploadedToText(dc12) + QLatin1Char(' ') + Model::uploadedMessage();
        QCOMPARE(told.first().at(2).toString(), lines.join(QLatin1Char('\n')));
        QCOMPARE(second->imagesReceived(), ticks.contains(dc12) ? 1 : 0);
        model->holdPolls(dc11, false);
    }

    void firmwareQueueFailures()
    {
        auto first = startController(dc11, QStringLiteral("A"), QStringLiteral("3"));
        auto model = modelWith({ first.get() });
        QVERIFY(model);
        QSignalSpy errors(model.get(), &Model::error);
        QSignalSpy allDone(model.get(), &Model::allUploadDone);
        QSignalSpy failedAtEnd(model.get(), &Model::uploadsFailed);

        // Nothing selected: no queue.
        QVERIFY(!model->uploadFWFileToController(QStringLiteral("file:///nonexistent/fw.db")));

        // A missing file and a controller without a session are both reported.
        model->setForFWUpload(dc11, true);
        model->setForFWUpload(QStringLiteral("10.77.0.99"), true);
        QVERIFY(model->uploadFWFileToController(QStringLiteral("file:///nonexistent/fw.db")));
        QCOMPARE(errors.count(), 2);
        QCOMPARE(errors.at(0), QList<QVariant>({ QStringLiteral("Firmware file not found"), dc11 }));
        QCOMPARE(errors.at(1).at(1).toString(), QStringLiteral("10.77.0.99"));
        QCOMPARE(failedAtEnd.count(), 1);
        QCOMPARE(failedAtEnd.first(), QList<QVariant>({ QStringList({ dc11, "10.77.0.99" }), QStringList() }));
        QCOMPARE(allDone.count(), 0);

        // A transfer the queue did not start counts for nobody.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("fw.db")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(QByteArray(3000, 'x')) == 3000);
        file.close();
        // A transfer started on the handle itself, with a limit of 1 << 20 (1048576) bytes,
        // finishes with uploadDone, yet the model emits no allUploadDone and leaves the row's
        // IsFWUploaded empty.
        QSignalSpy done(model->handleFor(dc11), &ControllerHandle::uploadDone);
        model->handleFor(dc11)->uploadDirectly(file.fileName(), 1 << 20, BoundedFile::Reach::Picked);
        QVERIFY(done.wait(testsupport::WaitMs));
        QTest::qWait(50);
        QCOMPARE(allDone.count(), 0);
        QCOMPARE(model->connectedController()->data(model->connectedController()->index(0),
                                                    ConnectedController::IsFWUploaded).toString(),
                 QString());
    }
};

QTEST_MAIN(TestDesktopControllerListModel)
#include "tst_desktopcontrollerlistmodel.moc"
