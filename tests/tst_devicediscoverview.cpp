/*
 * Drives the device discovery page through the application shell against two simulated processors
 * that broadcast over UDP: `open`, whose master password is "0", and `locked`, whose master
 * password is "pw". Each case starts on the discovery page with both simulators reset by init and
 * scans shortened by fastScans, and cleanup runs after it. The cases click rows, buttons and
 * dialogs found by object name. They then check the shell's screen, the role and app state on its
 * root, the TCP client's connection, and the lines the simulators received. The helpers at the end
 * find the live page, its list model and the delegate rows, and wait until a row holds its place
 * across a whole scan report before clicking it, because scans keep adding, keeping and dropping
 * rows.
 */
#include "controller.h"
#include "model/devicediscoveredlistmodel.h"
#include "communication/devicediscovery.h"
#include "communication/remoteconnectionwatchdog.h"
#include "pagetest.h"
#include "svpath.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace testsupport;

// The discovery page against simulated processors, with real broadcasts in the
// private namespace: listing, connecting, the role choice, manual entry and the
// failure dialogs.
namespace {
// Path of the master password value on a simulator; cases set it, leave it unanswered, and expect
// the page to send a get of this path.
const QString MasterPasswordSv = QStringLiteral(R"(\\this\Node\SV\MasterPassword)");
// Path under which a simulator keeps the instance name; the rename case reads it back to see what
// a set datagram stored.
const QString NameSv = QStringLiteral(R"(\\this\Node\AT\Instance_Name)");
}

// Qt Test runs the private slots in declaration order. The two simulators live for the whole run
// and are reset in init, not restarted.
class TestDeviceDiscoverView : public PageTest
{
    Q_OBJECT
private slots:
    // Runs once before all cases. The 1500 ms connect timeout lets a silent processor fail a
    // connection well inside the five-second default wait of the QTRY macros.
    void initTestCase()
    {
        // The third argument becomes the simulator's master password (see startDevice).
        open = startDevice(DeviceAddress, "Room A", "0");
        locked = startDevice(SecondDeviceAddress, "Room B", "pw");
        openShell();
        TCPClient::instance()->setConnectTimeout(1500);
    }

    // Undoes anything an earlier case may have left on the simulators: TCP or UDP silence, an
    // unanswered or changed master password, a reply delay, or a stopped listener on `locked`. The
    // instance name is not reset here, which is why the rename case restores it itself.
    void init()
    {
        open->setSilent(false);
        open->setUdpSilent(false);
        open->setUnanswered(MasterPasswordSv, false);
        open->setValue(MasterPasswordSv, "0");
        open->setUdpReplyDelay(0);
        locked->setUdpSilent(false);
        // setListening reports whether it succeeded, so a port that cannot be reopened fails the
        // case here.
        QVERIFY(locked->setListening(true));
        settleAndClear(*open);
        settleAndClear(*locked);
        // The loader may still hold another screen's page; page() is null until it holds page_1.
        QTRY_VERIFY(page());
        // The wait dialog of the page left last time takes every click until it goes.
        QTRY_VERIFY(!shell->item("bgLoading")->isVisible());
        // Comes after the page check because model() dereferences page().
        fastScans();
    }

    // Qt Test calls this after every case, including failed ones.
    void cleanup()
    {
        leaveAndCheck();
    }

    void listsTheProcessors()
    {
        // Both simulators must be heard. Row 0 is the open one's address, and row 1 carries the
        // locked one's name.
        QTRY_COMPARE(model()->rowCount(), 2);
        QCOMPARE(model()->data(model()->index(0), DeviceDiscoveredListModel::IPAddress).toString(), DeviceAddress);
        QCOMPARE(model()->data(model()->index(1), DeviceDiscoveredListModel::InstanceName).toString(),
                 QStringLiteral("Room B"));
        // Delegates carry the object name deviceRow_ plus the address, and they appear after the
        // model rows, so the lookup is retried.
        QTRY_VERIFY(findItem(page(), "deviceRow_10.77.0.11"));
        // With rows listed, neither the spinner nor the warning shows.
        QVERIFY(!findItem(page(), "searchingSpinner")->isVisible());
        QVERIFY(!findItem(page(), "noDeviceWarning")->isVisible());
        saveScreenshot(shell->view.get(), "discovery_list");
    }

    // A processor that misses one report keeps its row, and the rows their
    // places: a row does not move away under a pointer aimed at it.
    void aRowMissedOnceKeepsItsPlace()
    {
        // Both rows must first stay put through a full report; otherwise the position taken next
        // could belong to a row still moving.
        QVERIFY(waitForSettledRow(SecondDeviceAddress));
        QVERIFY(waitForSettledRow(DeviceAddress));
        QQuickItem* button = findItem(findItem(page(), "deviceRow_" + SecondDeviceAddress), "connectButton");
        QVERIFY(button);
        // Scene position of the button's centre, compared after the missed report.
        const QPointF at = button->mapToScene(QPointF(button->width() / 2, button->height() / 2));
        QSignalSpy reports(model()->discovery(), &DeviceDiscovery::deviceList);
        open->setUdpSilent(true);
        // Waits for a report from which the open processor is absent, which is one scan missing
        // it.
        QVERIFY(QTest::qWaitFor([&] {
            return !reports.isEmpty() && !reports.last().at(0).value<DeviceInfoMap>().contains(DeviceAddress);
        }, testsupport::WaitMs));
        // Turned back on at once, so the miss stays a single report.
        open->setUdpSilent(false);
        // The model kept the missing row and the row order.
        QCOMPARE(rowOf(DeviceAddress), 0);
        QCOMPARE(rowOf(SecondDeviceAddress), 1);
        // The list lays its rows out before it draws.
        QSignalSpy drawn(shell->view.get(), &QQuickWindow::frameSwapped);
        shell->view->update();
        QVERIFY(drawn.wait(testsupport::WaitMs));
        // A QPointer, because the delegate may have been destroyed and rebuilt.
        QPointer<QQuickItem> still = findItem(findItem(page(), "deviceRow_" + SecondDeviceAddress), "connectButton");
        QVERIFY(still);
        // Exact equality: any shift of the row fails the case.
        QCOMPARE(still->mapToScene(QPointF(still->width() / 2, still->height() / 2)), at);
    }

    void noMasterPasswordEntersAsAdministrator()
    {
        // The open processor's password is "0". Connecting to it needs no role choice and ends on
        // screen 2 with role 2.
        clickInRow(DeviceAddress, "connectButton");
        QTRY_COMPARE(shell->screenId(), 2);
        QCOMPARE(shell->root()->property("role").toInt(), 2);
        // The address of the connection is stored, and the manual entry dialog later opens with
        // it.
        QCOMPARE(Persistency().value(IPADDRESS).toString(), DeviceAddress);
        // The page must have read the master password and the software version over the session.
        QVERIFY(waitForLine(*open, R"(get "\\this\Node\SV\MasterPassword")"));
        QVERIFY(waitForLine(*open, R"(get "\\this\Node\AT\Software_Version")"));
    }

    void masterPasswordGatesTheAdministrator()
    {
        clickInRow(SecondDeviceAddress, "connectButton");
        // The locked processor brings up the role pop-up instead of entering directly.
        QQuickItem* roles = findItem(page(), "roleSelection");
        QTRY_VERIFY(roles->isVisible());
        saveScreenshot(shell->view.get(), "role_selection");
        clickItem(shell->view.get(), findItem(page(), "adminChoice"));
        // Dialogs are looked up as QObject children of the page.
        QQuickItem* dialog = page()->findChild<QQuickItem*>("notificationDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->property("titleText").toString(), QStringLiteral("Please Enter Password"));
        QVERIFY(dialog->property("passwordMode").toBool());

        // "PW" differs from the stored "pw" only in case, and the test expects it to be refused.
        answerPassword(dialog, "PW");
        QTRY_COMPARE(dialog->property("titleText").toString(),
                     QStringLiteral("Password Incorrect - Please enter valid Password"));
        // A wrong password keeps the page on screen 1, and the prompt asks again.
        QCOMPARE(shell->screenId(), 1);
        answerPassword(dialog, "pw");
        QTRY_COMPARE(shell->screenId(), 2);
        // The right password gives the same role, 2, that the open processor gave.
        QCOMPARE(shell->root()->property("role").toInt(), 2);
    }

    void engineerNeedsNoPassword()
    {
        clickInRow(SecondDeviceAddress, "connectButton");
        QTRY_VERIFY(propertyOf(page(), "roleSelection", "visible").toBool());
        clickItem(shell->view.get(), findItem(page(), "engineerChoice"));
        QTRY_COMPARE(shell->screenId(), 2);
        // The engineer choice needs no password and sets role 1 and app state 3.
        QCOMPARE(shell->root()->property("role").toInt(), 1);
        QCOMPARE(shell->root()->property("appState").toInt(), 3);
    }

    void manualEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // An empty message means success is expected. The open simulator's address connects; an
        // address with no simulator, an empty field, and an octet written with a leading zero each
        // give the message in their row.
        QTest::newRow("processor") << "10.77.0.10" << "";
        QTest::newRow("nobody there") << "10.77.0.12" << "No Sorellan device found at 10.77.0.12";
        QTest::newRow("empty") << "" << "Please enter a valid IP Address";
        QTest::newRow("leading zero") << "10.77.0.010" << "Please enter a valid IP Address";
    }

    void manualEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // A short probe timeout makes the nobody-there row fail quickly.
        model()->discovery()->setProbeTimeout(500);
        clickItem(shell->view.get(), findItem(page(), "manualEntryButton"));
        QQuickItem* entry = page()->findChild<QQuickItem*>("manualEntryDialog");
        QTRY_VERIFY(entry->isVisible());
        // The dialog opens with the last stored address in the field.
        QCOMPARE(entry->property("userInput").toString(), Persistency().value(IPADDRESS).toString());
        // Selected, as Tab leaves a field: what is typed or pasted replaces it.
        QQuickItem* field = findItem(entry, "dialogTextField");
        QTRY_VERIFY(field->hasActiveFocus());
        // The whole field text is selected, so what is typed or pasted replaces it.
        QCOMPARE(field->property("selectedText").toString(), Persistency().value(IPADDRESS).toString());
        // The input is set directly rather than typed, so the row's exact text is what gets
        // checked.
        entry->setProperty("userInput", typed);
        clickItem(shell->view.get(), findItem(entry, "dialogOkButton"));
        QQuickItem* dialog = page()->findChild<QQuickItem*>("notificationDialog");
        // Success rows end on screen 2, and the dialog is not checked for them.
        if (message.isEmpty()) {
            QTRY_COMPARE(shell->screenId(), 2);
            return;
        }
        QTRY_COMPARE(dialog->property("messageText").toString(), message);
        QVERIFY(dialog->isVisible());
        QCOMPARE(shell->screenId(), 1);
        // After a refusal the TCP client is not authenticated.
        QVERIFY(!TCPClient::instance()->isAuthenticated());
    }

    // A paste Manual Entry refuses is told by its cause, in words shown
    // whole inside the dialog and the window (1024 x 768 and 150 % too).
    void manualEntryTellsARefusedPaste_data()
    {
        QTest::addColumn<QString>("pasted");
        // True selects the whole field before pasting; false moves the cursor to the end, so the
        // paste lands beside the address.
        QTest::addColumn<bool>("overTheAddress"); // else after it
        QTest::addColumn<QString>("words");
        const QString refused = QStringLiteral("The pasted text is not taken");
        QStringList addresses;
        // Builds 2000 distinct addresses: the third octet is i / 250 (0 to 7) and the fourth is 1
        // + i % 250 (1 to 250). For example, i = 251 gives 10.77.1.2. Joined with spaces, they
        // make one long paste.
        for (int i = 0; i < 2000; ++i)
            addresses << QStringLiteral("10.77.%1.%2").arg(i / 250).arg(1 + i % 250);
        // 20000 digits and nothing else: the length alone is the cause.
        QTest::newRow("long") << QString(20000, '1') << true << refused + ": it is too long for an address";
        QTest::newRow("several addresses") << addresses.join(' ') << true
                                           << refused + ": it holds several addresses, paste one";
        QTest::newRow("two addresses, a comma between") << "10.77.0.5,10.77.0.6" << true
                                                        << refused + ": it holds several addresses, paste one";
        // fromUtf8 keeps the curly quotes around the refused letter.
        QTest::newRow("a letter") << "10.77.0.x" << true << refused + QString::fromUtf8(": it holds “x”");
        QTest::newRow("a space inside") << "10.77. 0.5" << true << refused + ": it holds a space";
        // The pasted text is an address in itself; it is refused only because it would join the
        // text already in the field.
        QTest::newRow("beside the address shown")
            << "10.77.0.6" << false << refused + " beside the text in the field: select that text to paste over it";
    }
    void manualEntryTellsARefusedPaste()
    {
        QFETCH(QString, pasted);
        QFETCH(bool, overTheAddress);
        QFETCH(QString, words);
        clickItem(shell->view.get(), findItem(page(), "manualEntryButton"));
        QQuickItem* entry = page()->findChild<QQuickItem*>("manualEntryDialog");
        QTRY_VERIFY(entry->isVisible());
        QQuickItem* field = findItem(entry, "dialogTextField");
        QTRY_VERIFY(field->hasActiveFocus());
        // Every row starts from the same valid address in the field.
        entry->setProperty("userInput", DeviceAddress);
        QTest::keyClick(shell->view.get(), overTheAddress ? Qt::Key_A : Qt::Key_End,
                        overTheAddress ? Qt::ControlModifier : Qt::NoModifier);
        // Goes through the real system clipboard and a Ctrl+V, so the field's own paste handling
        // runs.
        QGuiApplication::clipboard()->setText(pasted);
        QTest::keyClick(shell->view.get(), Qt::Key_V, Qt::ControlModifier);
        QQuickItem* error = findItem(entry, "dialogError");
        // Waits for the error to name the cause given in the row.
        QTRY_COMPARE(error->property("text").toString(), words);
        // A refused paste leaves the field exactly as it was.
        QCOMPARE(field->property("text").toString(), DeviceAddress);
        QVERIFY(shell->waitForIdle());
        saveScreenshot(shell->view.get(), QStringLiteral("manual_entry_refused_paste_")
                                               + QString::fromUtf8(QTest::currentDataTag()).replace(QRegularExpression("\\W+"), "_"));
        // Item rectangle in scene coordinates, so that items in different parents can be compared.
        const auto sceneRect = [](QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); };
        QQuickItem* box = findItem(entry, "dialogBox");
        const QRectF window(QPointF(0, 0), QSizeF(shell->view->size()));
        QVERIFY(error->isVisible());
        // The text must be shown whole: not elided, and no larger than the label, within half a
        // pixel.
        QVERIFY(!error->property("truncated").toBool());
        QVERIFY(error->property("contentWidth").toReal() <= error->width() + 0.5);
        QVERIFY(error->property("contentHeight").toReal() <= error->height() + 0.5);
        // The label sits inside the dialog box, and the box inside the window, each with half a
        // pixel of tolerance for rounding.
        QVERIFY(sceneRect(box).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(error)));
        QVERIFY(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(box)));
        // Closes the dialog so the next data row opens a fresh one.
        clickItem(shell->view.get(), findItem(entry, "dialogCancelButton"));
        QTRY_VERIFY(!entry->isVisible());
    }

    void silentProcessorFailsTheConnection()
    {
        // The simulator stops answering over TCP, so the attempt ends only when the 1500 ms
        // connect timeout runs out.
        open->setSilent(true);
        clickInRow(DeviceAddress, "connectButton");
        QQuickItem* dialog = page()->findChild<QQuickItem*>("notificationDialog");
        QTRY_COMPARE(dialog->property("messageText").toString(),
                                  QStringLiteral("Could not establish connection to Sorellan"));
        // A role of -1 is checked as "no role granted" after every failed path.
        QCOMPARE(shell->root()->property("role").toInt(), -1);
        saveScreenshot(shell->view.get(), "connection_failed");
    }

    void cancelWhileConnecting()
    {
        open->setSilent(true);
        clickInRow(DeviceAddress, "connectButton");
        QQuickItem* dialog = page()->findChild<QQuickItem*>("notificationDialog");
        // The connecting dialog is told apart by its nickname, since other dialogs use the same
        // item.
        QTRY_COMPARE(dialog->property("nickname").toString(), QStringLiteral("connectingToCorvane"));
        clickItem(shell->view.get(), findItem(dialog, "dialogCancelButton"));
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        // Nothing comes back once cancelled.
        QTest::qWait(2000);
        QCOMPARE(shell->screenId(), 1);
        QVERIFY(!dialog->isVisible());
    }

    void lostConnectionIsReported()
    {
        clickInRow(DeviceAddress, "connectButton");
        QTRY_COMPARE(shell->screenId(), 2);
        // The simulator closes the session from its side.
        open->dropConnections();
        QTRY_COMPARE(shell->screenId(), 1);
        // The page is rebuilt on the way back to screen 1, so the dialog is looked up on the new
        // instance.
        QTRY_VERIFY(page());
        QQuickItem* dialog = page()->findChild<QQuickItem*>("notificationDialog");
        QTRY_COMPARE(dialog->property("messageText").toString(), QStringLiteral("Connection to Sorellan was lost!"));
    }

    // Only a name the user typed is sent; a long name is shown whole.
    void renameSendsOnlyWhatWasTyped()
    {
        const QString longName = QStringLiteral("Auditorium North Balcony");
        // The name is long, so the test can show it is displayed whole.
        open->setValue(NameSv, longName);
        // A row missed by one scan is rebuilt: the fields are held weakly and
        // the scans get a window a loaded machine answers in.
        model()->discovery()->setScanWindow(1000);
        // Looked up by model row, so a lingering old delegate is not used.
        QQuickItem* row = waitForRow(DeviceAddress);
        // Both fields are held in QPointers and checked before each use, because a rescan can
        // destroy the row.
        QPointer<QQuickItem> name = findItem(row, "nameField");
        QPointer<QQuickItem> shown = findItem(row, "nameText");
        // The ternary keeps the retry running while the row is rebuilt.
        QTRY_COMPARE(shown ? shown->property("text").toString() : QString(), longName);
        QVERIFY(shown->isVisible());
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), longName);

        // A click in and on to the next name changes nothing.
        clickItem(shell->view.get(), name);
        QTRY_VERIFY(name && name->hasActiveFocus());
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), longName);
        QPointer<QQuickItem> other = findItem(waitForRow(SecondDeviceAddress), "nameField");
        // Moving focus to the other row's field takes it from the first one, with nothing edited.
        clickItem(shell->view.get(), other);
        QTRY_VERIFY(name && !name->hasActiveFocus());
        // Escape drops the focus from the second field as well.
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        QTRY_VERIFY(other && !other->hasActiveFocus());
        // Leaves time for any wrongly sent datagram to arrive before the check.
        QTest::qWait(300);
        // The filter text ends in a quote and a space, which matches a set line carrying a value
        // after the path but not a get line, which ends at the path's quote.
        QVERIFY(locked->receivedDatagramLines().filter("Instance_Name\" ").isEmpty());
        QVERIFY(open->receivedDatagramLines().filter("Instance_Name\" ").isEmpty());
        QCOMPARE(open->value(NameSv), longName);

        // Typed at a person's pace while the scans go on, then Enter.
        const auto typeName = [&](const QString& text) {
            clickItem(shell->view.get(), name);
            if (!QTest::qWaitFor([&] { return name && name->hasActiveFocus(); }, testsupport::WaitMs))
                return false;
            QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
            for (const QChar c : text) {
                // toLatin1 picks the char overload of keyClick, so each character is typed as a
                // key.
                QTest::keyClick(shell->view.get(), c.toLatin1());
                QTest::qWait(120);
            }
            QTest::keyClick(shell->view.get(), Qt::Key_Return);
            return true;
        };
        QVERIFY(typeName(QStringLiteral("Stage 2")));
        // The set is checked against this exact path and quoted value.
        QTRY_VERIFY(open->receivedDatagramLines().contains(R"(set "\\Node\AT\Instance_Name" "Stage 2")"));
        QTRY_COMPARE(open->value(NameSv), QStringLiteral("Stage 2"));
        // Exactly one set: Enter sent the name once, and the earlier clicks sent none.
        QCOMPARE(open->receivedDatagramLines().filter("Instance_Name\" ").size(), 1);

        // Sent without the spaces around it, as every name.
        QVERIFY(typeName(QStringLiteral("  Stage 3  ")));
        QTRY_VERIFY(open->receivedDatagramLines().contains(R"(set "\\Node\AT\Instance_Name" "Stage 3")"));
        // init does not reset the name, so later cases get their original name back here.
        open->setValue(NameSv, "Room A");
    }

    // Without a conflict the values still sit under their own headings.
    void columnsSitUnderTheirHeadings()
    {
        QQuickItem* row = waitForRow(DeviceAddress);
        // No conflict on this row, so the marker is hidden, yet its cell must still line up.
        QVERIFY(!findItem(row, "conflictMarker")->isVisible());
        // Left edge in scene coordinates, so headings and row cells from different parents
        // compare.
        auto left = [](QQuickItem* item) { return item->mapToScene(QPointF(0, 0)).x(); };
        // Each pair is a heading index and the row item that must start under it.
        const QList<QPair<int, QString>> cells = {
            {0, "nameField"}, {3, "conflictMarker"}, {4, "nodeAddressText"}, {5, "connectCell"}};
        for (const auto& cell : cells) {
            QQuickItem* heading = findItem(page(), "heading_" + QString::number(cell.first));
            QVERIFY(heading);
            // Within one pixel; the message names the cell that is off.
            QVERIFY2(qAbs(left(heading) - left(findItem(row, cell.second))) < 1.0, qPrintable(cell.second));
        }
        QCOMPARE(findItem(page(), "heading_4")->property("text").toString(), QStringLiteral("Device ID"));
        // startDevice gives each simulator the last section of its address as node address, and
        // the open one's row shows "10".
        QCOMPARE(findItem(row, "nodeAddressText")->property("text").toString(), QStringLiteral("10"));
    }

    // A deliberate disconnect leaves nothing to lose: a failed connect to
    // another processor afterwards is only that attempt's failure.
    void failedConnectAfterADisconnectIsNoLoss()
    {
        clickInRow(DeviceAddress, "connectButton");
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(shell->waitForIdle());
        // Leaves the device screen for screen 1 by the app's own transition, which is expected to
        // disconnect.
        shell->call("viewTransition", {1});
        QTRY_VERIFY(page());
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        // The new page has a new model, which needs the short scans again.
        fastScans();
        // The listed processor stops accepting TCP, so the next connect fails.
        QVERIFY(locked->setListening(false));
        QSignalSpy lost(RemoteConnectionWatchDog::instance(), &RemoteConnectionWatchDog::connectionLost);
        // Keeps the page instance, to show that the failure does not reload the page.
        QPointer<QQuickItem> before = page();
        clickInRow(SecondDeviceAddress, "connectButton");
        // Reads the visible dialog of whatever page is current, and gives an empty string while
        // the page is replaced or no dialog is shown.
        auto message = [this] {
            QQuickItem* current = page();
            QQuickItem* dialog = current ? current->findChild<QQuickItem*>("notificationDialog") : nullptr;
            return dialog && dialog->isVisible() ? dialog->property("messageText").toString() : QString();
        };
        QTRY_VERIFY(!message().isEmpty());
        // Gives a loss report time to replace the first message before it is read again.
        QTest::qWait(300);
        QCOMPARE(message(), QStringLiteral("Could not establish connection to Sorellan"));
        // The watchdog must not report a lost connection for a session that was ended on purpose.
        QCOMPARE(lost.count(), 0);
        QCOMPARE(page(), before.data());
    }

    // The whole connect flow is bounded: a master password never answered,
    // or answered empty, ends in the could-not-connect dialog and a closed session.
    void unansweredMasterPasswordFailsTheConnection_data()
    {
        QTest::addColumn<bool>("empty");
        QTest::newRow("never answered") << false;
        QTest::newRow("empty answer") << true;
    }

    void unansweredMasterPasswordFailsTheConnection()
    {
        QFETCH(bool, empty);
        if (empty)
            open->setValue(MasterPasswordSv, "");
        else
            open->setUnanswered(MasterPasswordSv, true);
        // Bounds the whole connect flow at 2500 ms on this page instance.
        page()->setProperty("connectFlowTimeoutMs", 2500);
        clickInRow(DeviceAddress, "connectButton");
        // The page must reach the password read before the flow fails.
        QVERIFY(waitForLine(*open, R"(get "\\this\Node\SV\MasterPassword")"));
        QQuickItem* dialog = page()->findChild<QQuickItem*>("notificationDialog");
        // Right after that read, the connecting dialog is still up.
        QCOMPARE(dialog->property("nickname").toString(), QStringLiteral("connectingToCorvane"));
        QTRY_COMPARE(dialog->property("messageText").toString(),
                                  QStringLiteral("Could not establish connection to Sorellan"));
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        QCOMPARE(shell->screenId(), 1);
        QCOMPARE(shell->root()->property("role").toInt(), -1);
        // The role pop-up never appears for a password that goes unanswered or comes back empty.
        QVERIFY(!findItem(page(), "roleSelection")->isVisible());
    }

    // The session closed behind the role pop-up: the reset (an empty master
    // password) grants nothing, and a role chosen then only returns here.
    void roleChosenAfterTheLossDoesNothing()
    {
        clickInRow(SecondDeviceAddress, "connectButton");
        QQuickItem* roles = findItem(page(), "roleSelection");
        QTRY_VERIFY(roles->isVisible());
        // Closes the session while the role pop-up is still up.
        Controller::instance()->disconnect();
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        // Gives a late answer time to grant a role; none may be granted.
        QTest::qWait(200);
        QCOMPARE(shell->root()->property("role").toInt(), -1);
        // The pop-up stays up after the loss, so the user can still choose.
        QVERIFY(roles->isVisible());
        clickItem(shell->view.get(), findItem(page(), "engineerChoice"));
        QTRY_VERIFY(!roles->isVisible());
        QTest::qWait(300);
        QCOMPARE(shell->screenId(), 1);
        QCOMPARE(shell->root()->property("role").toInt(), -1);
        // Choosing a role afterwards changes nothing: screen 1, role -1, app state 0, no
        // connection.
        QCOMPARE(shell->root()->property("appState").toInt(), 0);
        QVERIFY(!TCPClient::instance()->isConnected());
    }

    void cancelOnThePasswordPromptDisconnects()
    {
        clickInRow(SecondDeviceAddress, "connectButton");
        QTRY_VERIFY(propertyOf(page(), "roleSelection", "visible").toBool());
        clickItem(shell->view.get(), findItem(page(), "adminChoice"));
        QQuickItem* dialog = page()->findChild<QQuickItem*>("notificationDialog");
        QTRY_COMPARE(dialog->property("nickname").toString(), QStringLiteral("noPassword"));
        // Partial input that Cancel must discard.
        dialog->setProperty("userInput", "p");
        clickItem(shell->view.get(), findItem(dialog, "dialogCancelButton"));
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        // The field is emptied on Cancel, so the next prompt starts blank.
        QCOMPARE(dialog->property("userInput").toString(), QString());
        QVERIFY(!findItem(page(), "roleSelection")->isVisible());
        QCOMPARE(shell->screenId(), 1);
        QCOMPARE(shell->root()->property("role").toInt(), -1);
    }

    // Escape closes the main menu, and the manual entry as Cancel does: what
    // was typed connects to nothing.
    void escapeClosesTheMenuAndTheManualEntry()
    {
        clickItem(shell->view.get(), findItem(page(), "menuButton"));
        QQuickItem* menu = findItem(page(), "cvMenuBar");
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());

        clickItem(shell->view.get(), findItem(page(), "manualEntryButton"));
        QQuickItem* entry = page()->findChild<QQuickItem*>("manualEntryDialog");
        QTRY_VERIFY(entry->isVisible());
        QQuickItem* field = findItem(entry, "dialogTextField");
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        // The fourth argument is a 200 ms delay before each key.
        for (const QChar c : QStringLiteral("10.77.0.10"))
            QTest::keyClick(shell->view.get(), c.toLatin1(), Qt::NoModifier, 200);
        // The typed text is a full address that would connect, so only Escape stops it.
        QCOMPARE(field->property("text").toString(), DeviceAddress);
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!entry->isVisible());
        // No notification means no connect was attempted.
        QVERIFY(!page()->findChild<QQuickItem*>("notificationDialog")->isVisible());
        QCOMPARE(shell->screenId(), 1);
    }

    // A probe answer that comes after Cancel connects nothing.
    void cancelThenALateProbeAnswer()
    {
        // The probe answer arrives 800 ms after the request.
        open->setUdpReplyDelay(800);
        clickItem(shell->view.get(), findItem(page(), "manualEntryButton"));
        QQuickItem* entry = page()->findChild<QQuickItem*>("manualEntryDialog");
        QTRY_VERIFY(entry->isVisible());
        entry->setProperty("userInput", DeviceAddress);
        clickItem(shell->view.get(), findItem(entry, "dialogOkButton"));
        QQuickItem* dialog = page()->findChild<QQuickItem*>("notificationDialog");
        QTRY_COMPARE(dialog->property("nickname").toString(), QStringLiteral("connectingToCorvane"));
        clickItem(shell->view.get(), findItem(dialog, "dialogCancelButton"));
        QTRY_VERIFY(!dialog->isVisible());
        // Waits well past the 800 ms delay, so the late answer has been received and ignored.
        QTest::qWait(1500);
        // The simulator saw no TCP connection at all.
        QCOMPARE(open->connectionCount(), 0);
        QVERIFY(!TCPClient::instance()->isConnected());
        QVERIFY(!dialog->isVisible());
        QCOMPARE(shell->screenId(), 1);
    }

    void nothingFoundShowsTheWarning()
    {
        // Both stop answering UDP, so scans hear nothing and the warning must show, with no
        // spinner.
        open->setUdpSilent(true);
        locked->setUdpSilent(true);
        QTRY_VERIFY(propertyOf(page(), "noDeviceWarning", "visible").toBool());
        QVERIFY(!findItem(page(), "searchingSpinner")->isVisible());
        saveScreenshot(shell->view.get(), "no_device");
        open->setUdpSilent(false);
        locked->setUdpSilent(false);
        // Waits for the warning to hide once answers come back.
        QTRY_VERIFY(propertyOf(page(), "noDeviceWarning", "visible") == QVariant(false));
    }

    // After a dropped session the page searches again: a processor that
    // answers is listed as its answer arrives, not when the scan reports,
    // and "No Device Found!" of an earlier scan that heard none goes with it.
    void anAnswerAfterADroppedSessionIsListedAtOnce()
    {
        clickInRow(DeviceAddress, "connectButton");
        QTRY_COMPARE(shell->screenId(), 2);
        // Answers a second late: no scan of 300 ms hears them.
        open->setUdpReplyDelay(1000);
        // The locked one stays quiet so that no other row hides the warning.
        locked->setUdpSilent(true);
        open->dropConnections();
        QTRY_COMPARE(shell->screenId(), 1);
        QTRY_VERIFY(page());
        // The rebuilt page needs short scans for the warning to appear soon.
        fastScans();
        QTRY_VERIFY(propertyOf(page(), "noDeviceWarning", "visible").toBool());
        // Nothing is listed yet: every scan ended before the answer came.
        QVERIFY(rowOf(DeviceAddress) < 0);

        // The scan after the one under way hears the answer; it would report
        // it long after this case ends.
        QSignalSpy reports(model()->discovery(), &DeviceDiscovery::deviceList);
        // The window is so long that the scan's report would come only after the case ends.
        model()->discovery()->setScanWindow(4 * testsupport::WaitMs);
        // The row still appears within the normal wait, before any report.
        QVERIFY(waitForRow(DeviceAddress));
        // No report carried the address, so the row came from the answer itself.
        for (const QList<QVariant>& report : qAsConst(reports))
            QVERIFY(!report.first().value<DeviceInfoMap>().contains(DeviceAddress));
        // The earlier warning is gone now that a row is shown.
        QVERIFY(!findItem(page(), "noDeviceWarning")->isVisible());
        QVERIFY(!findItem(page(), "searchingSpinner")->isVisible());
    }

private:
    std::unique_ptr<DeviceSimulator> startDevice(const QString& address, const QString& name, const QString& password)
    {
        // The last section of the address is passed as the node address, so an address ending in
        // .10 gives "10".
        auto sim = startBroadcastingDevice(address, TARGET_HARDWARE_CLASS_NAME, name, address.section('.', 3));
        sim->setValue(R"(\\this\Node\SV\MasterPassword)", password);
        return sim;
    }

    // The page the loader holds now (a replaced one may linger until deleted).
    QQuickItem* page() const
    {
        // The loader's current item, counted only when it is page_1; returns null otherwise, so
        // callers can wait on it.
        auto* current = shell->item("cvViewLoader")->property("item").value<QQuickItem*>();
        return current && current->objectName() == "page_1" ? current : nullptr;
    }
    DeviceDiscoveredListModel* model() const
    {
        // Dereferences page() without a check, so it is called only once a page exists.
        return page()->findChild<DeviceDiscoveredListModel*>("searchListModel");
    }
    void fastScans()
    {
        // 300 ms windows give frequent reports, and startScanning applies the window right away.
        model()->discovery()->setScanWindow(300);
        model()->startScanning();
    }
    // The model row of the processor at address, or -1.
    int rowOf(const QString& address) const
    {
        // Gives -1 while no page is loaded instead of dereferencing null.
        DeviceDiscoveredListModel* list = page() ? model() : nullptr;
        for (int row = 0; list && row < list->rowCount(); ++row) {
            if (list->data(list->index(row), DeviceDiscoveredListModel::IPAddress).toString() == address)
                return row;
        }
        return -1;
    }
    // Scans add, keep and drop rows: the row is clicked once a whole report
    // has left it in its place (and no dialog covers it); it is looked up
    // again until the click.
    void clickInRow(const QString& address, const char* name)
    {
        // A row must hold its place through a whole report before it is clicked.
        QVERIFY(waitForSettledRow(address));
        clickItem(
            shell->view.get(), [&] { return findItem(findItem(page(), "deviceRow_" + address), name); },
            address + QLatin1Char(' ') + QLatin1String(name));
    }
    // Returns true once a report has arrived while the row kept the same place. For example, the
    // row is seen at 1 with 3 reports; a fourth report comes while it is still at 1, so the result
    // is true. Had the row moved to 0, the place and count would reset and the wait would start
    // over. It gives false after WaitMs.
    bool waitForSettledRow(const QString& address)
    {
        QSignalSpy reports(model()->discovery(), &DeviceDiscovery::deviceList);
        int place = -1;
        int reportsThen = 0;
        return QTest::qWaitFor([&] {
            const int now = rowOf(address);
            // A missing or moved row restarts the count from the reports seen so far.
            if (now < 0 || now != place) {
                place = now;
                reportsThen = reports.count();
                return false;
            }
            return reports.count() > reportsThen;
        }, testsupport::WaitMs);
    }
    // The row the list shows for address: the delegate of its model row,
    // not that of a row just removed, which lingers until deleted.
    QQuickItem* waitForRow(const QString& address)
    {
        QQuickItem* row = nullptr;
        (void)QTest::qWaitFor([&] {
            const int at = rowOf(address);
            row = nullptr;
            if (at >= 0)
                QMetaObject::invokeMethod(findItem(page(), "deviceList"), "itemAtIndex", Q_RETURN_ARG(QQuickItem*, row),
                                          Q_ARG(int, at));
            // The view takes the model's changes when it next lays out.
            return row && row->objectName() == "deviceRow_" + address;
        }, testsupport::WaitMs);
        // Null on timeout, or when the delegate at that index belongs to another address.
        return row && row->objectName() == "deviceRow_" + address ? row : nullptr;
    }
    void answerPassword(QQuickItem* dialog, const QString& text)
    {
        // Sets the input directly, then confirms with OK as a user would.
        dialog->setProperty("userInput", text);
        clickItem(shell->view.get(), findItem(dialog, "dialogOkButton"));
    }

    // Owned by the test for the whole run; the open processor, whose password is "0".
    std::unique_ptr<DeviceSimulator> open;
    // The processor whose password is "pw", which brings up the role choice.
    std::unique_ptr<DeviceSimulator> locked;
};

// Generates main, which builds the application object and runs every private slot in order.
QTEST_MAIN(TestDeviceDiscoverView)
#include "tst_devicediscoverview.moc"
