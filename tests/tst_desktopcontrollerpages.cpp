#include "communication/discovercontroller.h"
#include "model/desktopcontrollerlistmodel.h"
#include "desktopcontrollersim.h"
#include "pagetest.h"

#include <QQmlContext>
#include <QTemporaryDir>
#include <QtTest>

using namespace testsupport;

namespace {

const QString dcA = QStringLiteral("10.77.0.11");
const QString dcB = QStringLiteral("10.77.0.12");
const QString scanQuery = QStringLiteral(R"(get \\Node\AT\Class_Name)");
const QString versionNotice = QStringLiteral("Minimum required processor firmware version is 1.0.9\n for this feature "
                                             "to work. Please update to latest\n firmware from Settings screen.");
const QString firmwareSv = QStringLiteral(R"(\\this\Node\AT\Software_Version)");
const QString nameSv = QStringLiteral(R"(\\this\Node\AT\Instance_Name)");
const QString nodeSv = QStringLiteral(R"(\\this\Node\AT\NodeAddress)");

} // namespace

// The desktop-controller discovery page driven like a user, with the simulated
// processor and two simulated controllers.
class TestDesktopControllerPages : public PageTest
{
    Q_OBJECT
private:
    std::unique_ptr<DesktopControllerSim> controllerA;
    std::unique_ptr<DesktopControllerSim> controllerB;
    DesktopControllerListModel* model = nullptr;
    QQuickItem* host = nullptr;
    QQuickItem* page = nullptr;

    static std::unique_ptr<DesktopControllerSim> startController(const QString& address, const QString& name,
                                                                 const QString& node)
    {
        auto controller = std::make_unique<DesktopControllerSim>(QHostAddress(address), name, node);
        controller->device().setBroadcastAddress(QHostAddress(QStringLiteral("10.77.0.255")));
        QString error;
        if (!controller->start(&error))
            qFatal("controller on %s did not start: %s", qPrintable(address), qPrintable(error));
        return controller;
    }

    QQuickWindow* window() const { return shell->view.get(); }
    QQuickItem* pageItem(const QString& name) const { return findItem(page, name); }
    QQuickItem* rowItem(const char* prefix, const QString& ip) const
    {
        return pageItem(QLatin1String(prefix) + ip);
    }
    bool shown(const QString& name) const
    {
        QQuickItem* item = findItem(host, name);
        return item && item->isVisible();
    }
    QString text(QQuickItem* item) const { return item ? item->property("text").toString() : QStringLiteral("<none>"); }
    void click(QQuickItem* item)
    {
        QVERIFY(item);
        clickItem(window(), item);
    }
    int scanQueries(DesktopControllerSim& controller) const
    {
        return controller.device().receivedDatagramLines().count(scanQuery);
    }
    void clearLines()
    {
        for (DesktopControllerSim* c : { controllerA.get(), controllerB.get() })
            c->device().clearReceivedLines();
    }

    // Logs in to a processor with this firmware and opens the discovery page.
    void openPage(const QString& firmware = QStringLiteral("1.2.0"))
    {
        sim->setValue(firmwareSv, firmware);
        QVERIFY(shell->enter(2, DeviceAddress));
        Controller::instance()->getSoftwareVersion(); // as the discovery page does for an administrator
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(shell->waitForIdle());
        QTRY_COMPARE(Controller::instance()->fwVersion(), firmware);
        clearLines();
        shell->call("viewTransition", { 9 });
        QTRY_VERIFY((host = shell->currentPage("page_9")) != nullptr);
        QTRY_VERIFY((page = findItem(host, "desktopControllerPage")) != nullptr);
        QVERIFY(shell->waitForIdle());
    }

    // The page with both controllers listed and the search over.
    void openPageWithControllers()
    {
        openPage();
        QTRY_VERIFY(rowItem("dcRow_", dcA) && rowItem("dcRow_", dcB));
        QTRY_VERIFY(!shown("dcSearchDialog"));
    }

    // The search the page opens with has ended.
    void endOpeningSearch()
    {
        QTRY_VERIFY(!shown("dcSearchDialog"));
    }

    void connectController(const QString& ip)
    {
        click(rowItem("dcConnect_", ip));
        QTRY_VERIFY(rowItem("dcConnectedTo_", ip) && rowItem("dcConnectedTo_", ip)->isVisible());
    }

    // Clicks into a field, empties it and types at a person's pace while the
    // controllers keep reporting (each scan refreshes the rows). False when the
    // field lost its focus or was rebuilt on the way.
    bool typeSlowly(QQuickItem* item, const QString& keys)
    {
        const QPointer<QQuickItem> field(item);
        if (!clickItem(window(), field))
            return false;
        if (!QTest::qWaitFor([&] { return !field || field->hasActiveFocus(); }, testsupport::WaitMs) || !field) {
            qWarning("typeSlowly: the field took no focus or was rebuilt");
            return false;
        }
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_Backspace);
        int tick = 0;
        for (const QChar c : keys) {
            controllerA->device().setValue(nameSv, QStringLiteral("Desk A %1").arg(++tick % 2));
            QTest::keyClick(window(), c.toLatin1(), Qt::NoModifier, 200);
            if (!field || !field->hasActiveFocus()) {
                qWarning("typeSlowly: the field lost its focus or was rebuilt while typing");
                return false;
            }
        }
        return true;
    }

    QStringList udpLines(DesktopControllerSim& controller, const QString& path) const
    {
        return controller.device().receivedDatagramLines().filter(QStringLiteral("set \"") + path + "\"");
    }

private slots:
    void initTestCase()
    {
        sim = startSimulator();
        controllerA = startController(dcA, QStringLiteral("Desk A"), QStringLiteral("3"));
        controllerB = startController(dcB, QStringLiteral("Desk B"), QStringLiteral("4"));
        openShell();
        model = qobject_cast<DesktopControllerListModel*>(
            shell->view->rootContext()->contextProperty(QStringLiteral("desktopController")).value<QObject*>());
        QVERIFY(model);
        model->discovery()->setScanWindow(400);
    }

    void cleanup()
    {
        for (DesktopControllerSim* c : { controllerA.get(), controllerB.get() }) {
            c->device().setUdpSilent(false);
            c->device().setKeepsValue(nameSv, false);
            c->device().setKeepsValue(nodeSv, false);
            c->device().setDatagramSetDelay(0);
            c->device().setValue(nameSv, c == controllerA.get() ? "Desk A" : "Desk B");
            c->device().setValue(nodeSv, c == controllerA.get() ? "3" : "4");
        }
        model->discovery()->setScanWindow(400);
        leaveAndCheck();
        page = host = nullptr;
    }

    void firmwareGate_data()
    {
        QTest::addColumn<QString>("firmware");
        QTest::addColumn<bool>("supported");
        QTest::newRow("1.0.8") << "1.0.8" << false;
        QTest::newRow("1.0.9") << "1.0.9" << true;
        QTest::newRow("10.0.0 is newer than 1.0.9") << "10.0.0" << true;
    }

    // Controllers are offered from firmware 1.0.9 on; older firmware gets the
    // notice, no scan and no list, on opening and on refresh alike.
    void firmwareGate()
    {
        QFETCH(QString, firmware);
        QFETCH(bool, supported);
        QSignalSpy scans(model, &DesktopControllerListModel::scanningForDevices);
        QSignalSpy discovered(model, &DesktopControllerListModel::controllerDiscovered);
        openPage(firmware);

        if (!supported) {
            QVERIFY(shown("dcVersionDialog"));
            QQuickItem* dialog = findItem(host, "dcVersionDialog");
            QCOMPARE(text(findItem(dialog, "dialogMessage")), versionNotice);
            QCOMPARE(dialog->property("headingText").toString(), QStringLiteral("Desktop Controller"));
            QVERIFY(!findItem(dialog, "dialogOkButton")->isVisible());
            QCOMPARE(text(findItem(findItem(dialog, "dialogCancelButton"), "buttonText")), QStringLiteral("Close"));
            QVERIFY(!pageItem("dcList")->isVisible());
            saveScreenshot(window(), "desktop_controller_old_firmware");
            click(findItem(dialog, "dialogCancelButton"));
            QTRY_VERIFY(!shown("dcVersionDialog"));
            click(pageItem("dcRefreshButton"));
            QVERIFY(shown("dcVersionDialog"));
            QTest::qWait(1000); // more than a scan window
            QCOMPARE(scans.count(), 0);
            QCOMPARE(scanQueries(*controllerA), 0);
            QCOMPARE(scanQueries(*controllerB), 0);
            QVERIFY(!shown("dcSearchDialog"));
            click(findItem(dialog, "dialogCancelButton"));
            return;
        }

        // The opening scan found both; a refresh searches again and the
        // first result ends the search, long before its time-out.
        QVERIFY(!shown("dcVersionDialog"));
        QCOMPARE(scans.count(), 1);
        QVERIFY(scanQueries(*controllerA) > 0);
        QTRY_VERIFY(rowItem("dcRow_", dcA) && rowItem("dcRow_", dcB));
        QVERIFY(!shown("dcSearchDialog"));
        discovered.clear();
        click(pageItem("dcRefreshButton"));
        QVERIFY(shown("dcSearchDialog"));
        QCOMPARE(text(findItem(findItem(host, "dcSearchDialog"), "dialogMessage")),
                 QStringLiteral("Searching for controller..."));
        QCOMPARE(scans.count(), 2);
        if (firmware == QLatin1String("1.0.9"))
            saveScreenshot(window(), "desktop_controller_search");
        QVERIFY(discovered.wait(testsupport::WaitMs));
        QTRY_VERIFY(!shown("dcSearchDialog"));
        QVERIFY(pageItem("dcList")->isVisible());
        QCOMPARE(text(pageItem("processorVersion")), firmware);
        QCOMPARE(text(pageItem("processorIp")), DeviceAddress);
        QCOMPARE(text(pageItem("processorId")), QStringLiteral("1001"));
    }

    void searchAlwaysEnds_data()
    {
        QTest::addColumn<int>("scanWindowMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("emptyReports");
        QTest::newRow("no controller answers two scans") << 400 << 60000 << 2;
        QTest::newRow("no report within the time-out") << 60000 << 800 << 0;
    }

    // The search dialog takes the whole window while it is up: it ends when
    // two scans in a row come back empty or after its time-out, and says so.
    void searchAlwaysEnds()
    {
        QFETCH(int, scanWindowMs);
        QFETCH(int, timeoutMs);
        QFETCH(int, emptyReports);
        controllerA->device().setUdpSilent(true);
        controllerB->device().setUdpSilent(true);
        openPage();
        endOpeningSearch();
        model->discovery()->setScanWindow(scanWindowMs);
        page->setProperty("searchTimeoutMs", timeoutMs);

        // The reports while the dialog was up (all empty: the controllers are
        // silent). A scan's list comes before its word that nothing answered,
        // so the report that ends the search is counted when it does.
        QSignalSpy reports(model->discovery(), &DeviceDiscovery::deviceList);
        QQuickItem* dialog = findItem(host, "dcSearchDialog");
        int reportsAtStart = -1;
        int reportsAtEnd = -1;
        QObject context; // The connection ends with the case, also one that fails.
        connect(dialog, &QQuickItem::visibleChanged, &context, [&] {
            if (dialog->isVisible())
                reportsAtStart = reports.count();
            else if (reportsAtStart >= 0 && reportsAtEnd < 0)
                reportsAtEnd = reports.count();
        });
        click(pageItem("dcRefreshButton"));
        QVERIFY(shown("dcSearchDialog"));
        QVERIFY(!pageItem("dcSearchResult")->isVisible());
        QTRY_VERIFY(!shown("dcSearchDialog"));
        QCOMPARE(reportsAtEnd - reportsAtStart, emptyReports);
        QCOMPARE(model->rowCount(), 0);
        // The empty list says why.
        QVERIFY(pageItem("dcSearchResult")->isVisible());
        QCOMPARE(text(pageItem("dcSearchResult")), QStringLiteral("No controller answered the search."));
        saveScreenshot(window(), "desktop_controller_none_answered");
    }

    // The words of a search that found nothing go as soon as a controller
    // answers a scan, not with the report that lists it at the scan's end.
    void searchWordsGoWhenAControllerAnswers()
    {
        controllerA->device().setUdpSilent(true);
        controllerB->device().setUdpSilent(true);
        openPage();
        endOpeningSearch();
        model->discovery()->setScanWindow(400);
        page->setProperty("searchTimeoutMs", 60000);
        click(pageItem("dcRefreshButton"));
        QTRY_VERIFY(!shown("dcSearchDialog"));
        QVERIFY(pageItem("dcSearchResult")->isVisible());
        // The controller answers the scan after the one under way, which ends
        // long after this case would.
        model->discovery()->setScanWindow(10 * testsupport::WaitMs);
        QSignalSpy reports(model->discovery(), &DeviceDiscovery::deviceList);
        QObject context; // The connection ends with the case, also one that fails.
        connect(model->discovery(), &DeviceDiscovery::deviceList, &context,
                [this] { controllerA->device().setUdpSilent(false); });
        const int answers = controllerA->device().discoveryAnswersSent();
        QTRY_VERIFY(controllerA->device().discoveryAnswersSent() > answers);
        QTRY_VERIFY(!pageItem("dcSearchResult")->isVisible());
        QCOMPARE(reports.count(), 1);
        QCOMPARE(model->rowCount(), 0);
    }

    // A controller that misses a scan is listed by the next: the search
    // shows until then, never an empty list without a word.
    void searchWaitsForALateController()
    {
        controllerA->device().setUdpSilent(true);
        controllerB->device().setUdpSilent(true);
        openPage();
        QQuickItem* dialog = findItem(host, "dcSearchDialog");
        endOpeningSearch();
        model->discovery()->setScanWindow(400);
        page->setProperty("searchTimeoutMs", 60000);
        QSignalSpy empty(model, &DesktopControllerListModel::noDeviceFound);
        QSignalSpy discovered(model, &DesktopControllerListModel::controllerDiscovered);
        click(pageItem("dcRefreshButton"));
        QVERIFY(empty.wait(testsupport::WaitMs));
        QVERIFY(shown("dcSearchDialog"));
        QCOMPARE(text(findItem(dialog, "dialogMessage")), QStringLiteral("Searching for controller..."));
        controllerA->device().setUdpSilent(false);
        QVERIFY(discovered.wait(testsupport::WaitMs));
        QTRY_VERIFY(!shown("dcSearchDialog"));
        QTRY_VERIFY(rowItem("dcRow_", dcA));
    }

    // Connect one controller; its brightness box, locate and the row colours.
    void connectAndConfigure()
    {
        openPageWithControllers();
        QCOMPARE(rowItem("dcRow_", dcA)->property("color").value<QColor>(), QColor("#bedc8b"));
        QCOMPARE(rowItem("dcRow_", dcB)->property("color").value<QColor>(), QColor("#3f3f42"));
        QCOMPARE(text(rowItem("dcVersion_", dcA)), QStringLiteral("2.0.4"));
        QVERIFY(!rowItem("dcBrightness_", dcA));

        connectController(dcA);
        QCOMPARE(text(rowItem("dcConnectedTo_", dcA)), QStringLiteral("Connected to ") + DeviceAddress);
        QVERIFY(!rowItem("dcConnect_", dcA)->isVisible());
        QVERIFY(rowItem("dcConnect_", dcB)->isVisible());
        QCOMPARE(controllerA->controlledNode(), QStringLiteral("1001"));

        // The box shows the reported brightness less one; a choice sends both sets.
        QQuickItem* box = nullptr;
        QTRY_VERIFY((box = rowItem("dcBrightness_", dcA)) != nullptr);
        QTRY_COMPARE(box->property("index").toInt(), 1);
        controllerA->device().clearReceivedLines();
        click(findItem(box, "comboMouseArea"));
        QQuickItem* entry = nullptr;
        QTRY_VERIFY((entry = findItem(window()->contentItem(), QStringLiteral("comboRow2"))) != nullptr);
        click(entry);
        QTRY_COMPARE(box->property("index").toInt(), 2);
        QCOMPARE(controllerA->device().receivedLines().filter(QStringLiteral("set ")),
                 QStringList({ setLine(DC_LABEL_BRIGHTNESS, "3"), setLine(DC_BUTTON_BRIGHTNESS, "3") }));

        // Locate sends "On" only, by datagram; the row becomes current on a click.
        click(rowItem("dcLocate_", dcB));
        QTRY_COMPARE(udpLines(*controllerB, LOCATE_SORELLANDC), QStringList({ setLine(LOCATE_SORELLANDC, "On") }));
        click(rowItem("dcIp_", dcB));
        QTRY_COMPARE(rowItem("dcRow_", dcB)->property("color").value<QColor>(), QColor("#bedc8b"));
        QCOMPARE(rowItem("dcRow_", dcA)->property("color").value<QColor>(), QColor("#3b3b3e"));
        QVERIFY(!rowItem("dcBrightness_", dcB));
        saveScreenshot(window(), "desktop_controllers");
    }

    // The device id typed key by key: out of range or no number, Enter keeps
    // it with the hint and leaving sends nothing; a number in range is sent
    // and marks conflicts.
    void deviceId()
    {
        openPageWithControllers();
        QPointer<QQuickItem> field = rowItem("dcDeviceId_", dcB);
        QCOMPARE(text(field), QStringLiteral("4"));

        // Out of range: Enter keeps it and says why; leaving for the name
        // field shows the old id again, and the hint is gone with the focus.
        QVERIFY(typeSlowly(field, QStringLiteral("65536")));
        QTest::keyClick(window(), Qt::Key_Return);
        QVERIFY(field && field->hasActiveFocus());
        QCOMPARE(text(field), QStringLiteral("65536"));
        QQuickItem* box = findItem(window()->contentItem(), field->objectName() + "Hint");
        QVERIFY(box && box->isVisible());
        QCOMPARE(findItem(box, field->objectName() + "HintText")->property("text").toString(),
                 QString::fromUtf8("Allowed: 0 to 65535 — 65536 is not sent"));
        saveScreenshot(window(), QStringLiteral("dc_device_id_refused"));
        click(rowItem("dcName_", dcB));
        QTRY_VERIFY(field && !field->hasActiveFocus());
        QCOMPARE(text(field), QStringLiteral("4"));
        QVERIFY(!box->isVisible());
        QVERIFY(udpLines(*controllerB, NODEADDRESS_SORELLANDC).isEmpty());

        // A letter between digits is kept, never dropped to join them.
        QVERIFY(typeSlowly(field, QStringLiteral("12x3")));
        QCOMPARE(text(field), QStringLiteral("12x3"));
        QTest::keyClick(window(), Qt::Key_Escape);
        QCOMPARE(text(field), QStringLiteral("4"));

        // "2,5" is no id: it stays as typed and says why; neither Enter nor
        // leaving sends 25 (the lines compared below hold no 25).
        QVERIFY(typeSlowly(field, QStringLiteral("2,5")));
        QCOMPARE(text(field), QStringLiteral("2,5"));
        QQuickItem* hint = findItem(window()->contentItem(), field->objectName() + "HintText");
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->property("text").toString(), QString::fromUtf8("“,” is not taken. Whole numbers only: 0 to 65535"));
        saveScreenshot(window(), QStringLiteral("dc_device_id_no_number"));
        QTest::keyClick(window(), Qt::Key_Return);
        QVERIFY(field && field->hasActiveFocus());
        QCOMPARE(text(field), QStringLiteral("2,5"));
        click(rowItem("dcName_", dcB));
        QTRY_VERIFY(field && !field->hasActiveFocus());
        QCOMPARE(text(field), QStringLiteral("4"));
        QVERIFY(!hint->isVisible());

        // The same id as the other controller: both show the conflict dot.
        QVERIFY(typeSlowly(field, QStringLiteral("3")));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(field && !field->hasActiveFocus());
        QTRY_VERIFY(rowItem("dcConflict_", dcA)->isVisible() && rowItem("dcConflict_", dcB)->isVisible());

        QVERIFY(typeSlowly(field, QStringLiteral("12345")));
        QTest::keyClick(window(), Qt::Key_Enter);
        QTRY_VERIFY(field && !field->hasActiveFocus());
        QTRY_COMPARE(udpLines(*controllerB, NODEADDRESS_SORELLANDC),
                     QStringList({ setLine(NODEADDRESS_SORELLANDC, "3"), setLine(NODEADDRESS_SORELLANDC, "12345") }));
        QTRY_VERIFY(!rowItem("dcConflict_", dcA)->isVisible() && !rowItem("dcConflict_", dcB)->isVisible());
        QTRY_COMPARE(controllerB->device().value(nodeSv), QStringLiteral("12345"));
        // The scans asked after the set report the new id too.
        const int queries = scanQueries(*controllerB);
        QTRY_VERIFY(scanQueries(*controllerB) >= queries + 2);
        QTRY_COMPARE(text(field), QStringLiteral("12345"));
        QTest::qWait(900);
        QCOMPARE(text(field), QStringLiteral("12345"));

        // Entering and leaving without a change sends nothing.
        click(field);
        QTRY_VERIFY(field && field->hasActiveFocus());
        click(rowItem("dcIp_", dcB));
        QTRY_VERIFY(field && !field->hasActiveFocus());
        QTest::qWait(100);
        QCOMPARE(udpLines(*controllerB, NODEADDRESS_SORELLANDC).size(), 2);
    }

    void writtenValueShown_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("sv");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("taken");
        // The controller takes the datagram this long after it came, having
        // answered its session's request with the value before it.
        QTest::addColumn<int>("lateMs");
        // What the field shows once the controller had the write (and, when
        // connected, answered over its session), after the report that was
        // under way then, and after the next one.
        QTest::addColumn<QStringList>("shown");
        const QString id = QStringLiteral("dcDeviceId_");
        const QString name = QStringLiteral("dcName_");
        QTest::newRow("id, connected") << id << nodeSv << "30" << true << true << 0 << QStringList{ "30", "30", "30" };
        QTest::newRow("id, not connected")
            << id << nodeSv << "30" << false << true << 0 << QStringList{ "30", "30", "30" };
        QTest::newRow("id, connected, taken late")
            << id << nodeSv << "30" << true << true << 500 << QStringList{ "30", "30", "30" };
        QTest::newRow("id not taken, connected")
            << id << nodeSv << "30" << true << false << 0 << QStringList{ "30", "30", "4" };
        QTest::newRow("id not taken, not connected")
            << id << nodeSv << "30" << false << false << 0 << QStringList{ "30", "30", "4" };
        QTest::newRow("name, connected")
            << name << nameSv << "Lobby" << true << true << 0 << QStringList{ "Lobby", "Lobby", "Lobby" };
        QTest::newRow("name, connected, taken late")
            << name << nameSv << "Lobby" << true << true << 500 << QStringList{ "Lobby", "Lobby", "Lobby" };
        QTest::newRow("name not taken, connected")
            << name << nameSv << "Lobby" << true << false << 0 << QStringList{ "Lobby", "Lobby", "Desk B" };
    }

    // A name or id typed while a discovery report is under way shows until
    // the controller reports it, or until the report asked after the write:
    // neither a session answer given before the controller took the datagram
    // nor the report under way, asked before the write, undoes it.
    void writtenValueShown()
    {
        QFETCH(QString, field);
        QFETCH(QString, sv);
        QFETCH(QString, typed);
        QFETCH(bool, connected);
        QFETCH(bool, taken);
        QFETCH(int, lateMs);
        QFETCH(QStringList, shown);
        const QString before = controllerB->device().value(sv);
        controllerB->device().setKeepsValue(sv, !taken);
        controllerB->device().setDatagramSetDelay(lateMs);
        openPageWithControllers();
        if (connected)
            connectController(dcB);
        QPointer<QQuickItem> item = rowItem(qPrintable(field), dcB);
        QCOMPARE(text(item), before);

        // A report has just come; the next one is under way with answers
        // given before the write. Typing ends long before it comes.
        model->discovery()->setScanWindow(4000);
        QSignalSpy reports(model->discovery(), &DeviceDiscovery::deviceList);
        int answersAtReport = 0;
        QObject scope;
        connect(model->discovery(), &DeviceDiscovery::deviceList, &scope,
                [&] { answersAtReport = controllerB->device().discoveryAnswersSent(); });
        QVERIFY(reports.wait(testsupport::WaitMs));
        const int reportsBefore = reports.count();
        QTRY_VERIFY(controllerB->device().discoveryAnswersSent() > answersAtReport);
        QCOMPARE(reports.count(), reportsBefore);
        controllerB->device().clearReceivedLines();
        QVERIFY(typeSlowly(item, typed));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(item && !item->hasActiveFocus());
        const QString udpSet = setLine(sv == nodeSv ? NODEADDRESS_SORELLANDC : SET_SORELLANDCNAME, typed);
        QTRY_VERIFY(controllerB->device().receivedDatagramLines().contains(udpSet));
        QTRY_COMPARE(controllerB->device().value(sv), taken ? typed : before);
        QTRY_COMPARE(text(item), shown.at(0));
        QCOMPARE(reports.count(), reportsBefore);

        // The report under way still carries the old answer.
        QTRY_VERIFY(reports.count() > reportsBefore);
        const auto stale = reports.at(reportsBefore).at(0).value<DeviceInfoMap>().value(dcB);
        QCOMPARE(sv == nodeSv ? stale.NodeAddress : stale.InstanceName, before);
        QCOMPARE(text(item), shown.at(1));

        // The one asked after the write tells what the controller has.
        QTRY_VERIFY(reports.count() > reportsBefore + 1);
        QCOMPARE(text(item), shown.at(2));
    }

    // A rename goes by datagram without the characters a name cannot carry;
    // the next scan shows it.
    void rename()
    {
        openPageWithControllers();
        QPointer<QQuickItem> field = rowItem("dcName_", dcB);
        QCOMPARE(text(field), QStringLiteral("Desk B"));

        QVERIFY(typeSlowly(field, QStringLiteral("Lobby \"West\" wall unit 2")));
        QCOMPARE(text(field), QStringLiteral("Lobby West wall unit")); // no quotes, 20 at most
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(field && !field->hasActiveFocus());
        QTRY_COMPARE(udpLines(*controllerB, SET_SORELLANDCNAME),
                     QStringList({ setLine(SET_SORELLANDCNAME, "Lobby West wall unit") }));
        QTRY_COMPARE(controllerB->device().value(nameSv), QStringLiteral("Lobby West wall unit"));
        QTRY_COMPARE(model->data(model->index(1), DesktopControllerListModel::InstanceName).toString(),
                     QStringLiteral("Lobby West wall unit"));
        QTRY_COMPARE(text(field), QStringLiteral("Lobby West wall unit"));

        // An emptied name is not sent; the field shows the name again.
        QVERIFY(typeSlowly(field, QString()));
        click(rowItem("dcIp_", dcB));
        QTRY_VERIFY(field && !field->hasActiveFocus());
        QCOMPARE(text(field), QStringLiteral("Lobby West wall unit"));
        QTest::qWait(100);
        QCOMPARE(udpLines(*controllerB, SET_SORELLANDCNAME).size(), 1);

        // Sent without the spaces around it, as every name.
        QVERIFY(typeSlowly(field, QStringLiteral("  Desk C  ")));
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_COMPARE(udpLines(*controllerB, SET_SORELLANDCNAME),
                     QStringList({ setLine(SET_SORELLANDCNAME, "Lobby West wall unit"), setLine(SET_SORELLANDCNAME, "Desk C") }));
    }

    // A name longer than the field shows its start; at the length limit a
    // typed key says why nothing changed.
    void longNameShowsItsStartAndItsLimit()
    {
        const QString longName = QStringLiteral("Lobby ") + QString(55, QLatin1Char('w')) + QStringLiteral("END");
        controllerB->device().setValue(nameSv, longName);
        openPageWithControllers();
        QPointer<QQuickItem> field = rowItem("dcName_", dcB);
        QTRY_COMPARE(text(field), longName);
        saveScreenshot(window(), "dc_long_name");
        // The first character is where the field begins, the last one beyond its end.
        auto charX = [&](int position) {
            QRectF r;
            QMetaObject::invokeMethod(field, "positionToRectangle", Q_RETURN_ARG(QRectF, r), Q_ARG(int, position));
            return r.x();
        };
        QTRY_VERIFY2(charX(0) >= 0 && charX(0) < field->width() / 4, qPrintable(QString::number(charX(0))));
        QVERIFY(charX(longName.size()) > field->width());

        click(field);
        QTRY_VERIFY(field && field->hasActiveFocus());
        QTest::keyClick(window(), Qt::Key_End);
        QTest::keyClick(window(), Qt::Key_X, Qt::NoModifier, 200);
        QCOMPARE(text(field), longName);
        QQuickItem* hint = findItem(window()->contentItem(), field->objectName() + "Hint");
        QTRY_VERIFY(hint && hint->isVisible());
        QCOMPARE(findItem(hint, field->objectName() + "HintText")->property("text").toString(),
                 QStringLiteral("At most 20 characters"));
        saveScreenshot(window(), "dc_long_name_limit");
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(field && !field->hasActiveFocus());
        QCOMPARE(text(field), longName);
        QTRY_VERIFY2(charX(0) >= 0 && charX(0) < field->width() / 4, qPrintable(QString::number(charX(0))));
    }

    // A controller whose session ends is announced and leaves the firmware selection.
    void lostController()
    {
        openPageWithControllers();
        connectController(dcA);
        connectController(dcB);
        model->setForFWUpload(dcA, true);
        model->setForFWUpload(dcB, true);

        controllerA->device().closeConnections();
        QTRY_VERIFY(shown("dcLostDialog"));
        QQuickItem* dialog = findItem(host, "dcLostDialog");
        QCOMPARE(text(findItem(dialog, "dialogMessage")),
                 QStringLiteral("Connection to Sorellan Controller - %1 was lost!").arg(dcA));
        QVERIFY(findItem(dialog, "dialogWarningImage")->isVisible());
        saveScreenshot(window(), "desktop_controller_lost");
        QTRY_VERIFY(rowItem("dcConnect_", dcA)->isVisible());

        // Only the one still connected gets the firmware.
        QTemporaryDir dir;
        QFile image(dir.filePath(QStringLiteral("dc.db")));
        QVERIFY(image.open(QIODevice::WriteOnly) && image.write(QByteArray(2000, 'f')) == 2000);
        image.close();
        QSignalSpy errors(model, &DesktopControllerListModel::error);
        QSignalSpy allDone(model, &DesktopControllerListModel::allUploadDone);
        model->uploadFWFileToController(image.fileName());
        QVERIFY(allDone.wait(testsupport::WaitMs));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(controllerB->imagesReceived(), 1);
        QCOMPARE(controllerA->imagesReceived(), 0);
        // The window tells the queue's end, over the notice.
        QQuickItem* told = shell->item(QStringLiteral("operationEndDialog"));
        QTRY_VERIFY(told->isVisible());
        QCOMPARE(told->property("titleText").toString(), QStringLiteral("Firmware Uploaded Successfully to %1.").arg(dcB));
        click(findItem(told, "dialogOkButton"));
        QTRY_VERIFY(!told->isVisible());

        click(findItem(dialog, "dialogOkButton"));
        QTRY_VERIFY(!shown("dcLostDialog"));

        // Closed, the notice starts afresh with the next loss.
        controllerB->device().closeConnections();
        QTRY_VERIFY(shown("dcLostDialog"));
        QCOMPARE(text(findItem(dialog, "dialogMessage")),
                 QStringLiteral("Connection to Sorellan Controller - %1 was lost!").arg(dcB));
        click(findItem(dialog, "dialogOkButton"));
        QTRY_VERIFY(!shown("dcLostDialog"));
    }

    // Two controllers lost before the notice is closed: it names both.
    void twoControllersLost()
    {
        openPageWithControllers();
        connectController(dcA);
        connectController(dcB);
        QQuickItem* dialog = findItem(host, "dcLostDialog");
        QVERIFY(dialog);

        controllerB->device().closeConnections();
        QTRY_VERIFY(shown("dcLostDialog"));
        controllerA->device().closeConnections();
        const QString both = QStringLiteral("Connection to Sorellan Controller - %1 was lost!\n"
                                            "Connection to Sorellan Controller - %2 was lost!")
                                 .arg(dcB, dcA);
        QTRY_COMPARE(text(findItem(dialog, "dialogMessage")), both);
        QQuickItem* message = findItem(dialog, "dialogMessage");
        QVERIFY(message->isVisible());
        QCOMPARE(message->property("truncated").toBool(), false);
        saveScreenshot(window(), "desktop_controllers_lost");
        click(findItem(dialog, "dialogOkButton"));
        QTRY_VERIFY(!shown("dcLostDialog"));
    }
};

QTEST_MAIN(TestDesktopControllerPages)
#include "tst_desktopcontrollerpages.moc"
