/*
 * Drives the application's main window against a simulated processor, covering login by role, page
 * navigation and role-based refusal, the busy and reconfiguration dialogs, connection and network
 * loss, start-up update offers from a local HTTP server, and the master panel's writes. Each case
 * enters through the PageTest shell and checks two things: the command lines the simulator
 * received, and properties on the QML root. Before each case, init puts the processor back at
 * configuration 3 with no reconfiguration and no busy flag; after each case, cleanup leaves the
 * session and checks it. Cases that change shared singletons (ApplicationUpdater, FirmwareUpdater,
 * Persistency settings, the watchdog's poll interval) restore them before returning, because every
 * later case runs in the same process.
 */
#include "communication/clientconnectionwatchdog.h"
#include "fwupdate/applicationupdater.h"
#include "fwupdate/firmwareupdater.h"
#include "controller.h"
#include "model/controlsoutputmodel.h"
#include "model/outputconfiguration.h"
#include "httpserverfixture.h"
#include "firmwareoffer.h"
#include "pagetest.h"

#include <QDesktopServices>
#include <QProcess>
#include <QtTest>

using namespace testsupport;

namespace {
// The subscription line the window sends for ConfigurationSv. Waiting for it shows that a session
// asked for the layout, and counting it shows when the window subscribes again.
const QString ConfigSub = subLine(ConfigurationSv);

// Runs the system ip command to take the simulator's links down or up.
void runIp(const QStringList& args)
{
    // A non-zero exit status fails the case, but QCOMPARE returns only from this helper, so the
    // calling test goes on to its next line.
    QCOMPARE(QProcess::execute(QStringLiteral("ip"), args), 0);
}

// A local update server that "Update/Host" names, offering one revision of a
// product (its catalogue attributes) and its image.
bool serveUpdate(HttpServerFixture& http, const QString& product, const QString& revision, const QString& image,
                 const QByteArray& bytes, HttpServerFixture::Mode mode = HttpServerFixture::Mode::Normal)
{
    // Fails before anything is stored, so callers must QVERIFY the result before relying on the
    // host setting.
    if (!http.listen())
        return false;
    // Points the stored update host at this fixture, so the updaters fetch the catalogue and image
    // from it.
    Persistency().setValue(UPDATE_HOST, http.hostAndPort());
    // The catalogue carries the product ID as %1 and the raw revision attributes as %2, spliced
    // into the Revision element, while ImageUrl gets the fixture's full URL for the image path.
    // The single multi-argument arg call fills all three in one pass.
    http.serve(QStringLiteral("/velmor-sorellan24-update-test/updateSorellan.xml"),
               QStringLiteral("<Config><Brand Name=\"Velmor\"><Family Name=\"Tessaline\">"
                              "<Product Name=\"Sorellan24\" ProductID=\"%1\"><Revisions>"
                              "<Revision %2 ImageUrl=\"%3\"/></Revisions></Product></Family></Brand></Config>")
                   .arg(product, revision, http.url(image))
                   .toUtf8());
    // The image is served in the given mode; Stall keeps a download running so a case can
    // interrupt it.
    http.serve(image, bytes, mode);
    return true;
}

// A newer Mac installer.
bool serveInstaller(HttpServerFixture& http, HttpServerFixture::Mode mode)
{
    // Product 0x2 at version 1.2.14 for Mac, 50000 bytes. Its ReleaseNote "Faster." is what the
    // offer dialog shows as its message.
    return serveUpdate(http, QStringLiteral("0x2"),
                       QStringLiteral("Version=\"1.2.14\" Platform=\"Mac\" ReleaseNote=\"Faster.\""),
                       QStringLiteral("/installer.dmg"), QByteArray(50000, 'd'), mode);
}

// A newer processor firmware.
bool serveFirmware(HttpServerFixture& http)
{
    // Product 0x1 at version 1.10.0, with 50000 bytes of image and post-install notes.
    return serveUpdate(http, QStringLiteral("0x1"),
                       QStringLiteral("Version=\"1.10.0\" SpecialPostInstructions=\"notes\""),
                       QStringLiteral("/firmware.tar"), QByteArray(50000, 'f'));
}
}

// The main window against the simulated processor: connection flow, navigation,
// busy and reconfiguration handling, losses, the bars and the master panel.
class TestMainWindow : public PageTest
{
    Q_OBJECT
private slots:
    // Runs once, so the shell and simulator are shared by every case below.
    void initTestCase()
    {
        startPageTest();
    }

    void init()
    {
        // Resets the processor values before each case so state left by an earlier case, such as
        // configuration 0 or 2, cannot leak in.
        sim->setValue(R"(\\this\Node\SV\Configuration)", "3");
        sim->setValue(R"(\\this\Node\SV\ReconfigInProcess)", "0");
        sim->setValue(R"(\\this\Node\SV\DeviceBusy)", "0");
        // Runs after the resets so the case starts from those settled values.
        settleAndClear(*sim);
    }

    void cleanup()
    {
        // Ends whatever session the case left open and checks it, before the next init.
        leaveAndCheck();
    }

    // Logs in as the discovery page does and enters with the given role.
    void enter(int role) { QVERIFY(shell->enter(role, DeviceAddress)); }

    // Reads a property of the QML root window, where role, appState, config and initialLaunch
    // live.
    QVariant rootProperty(const char* name) const { return shell->root()->property(name); }
    bool dialogVisible(const char* name) const { return shell->item(name)->isVisible(); }

    // Administrator login reaches the controls page (screen 2) with role 2, appState 2 and
    // configuration 3.
    void administratorReachesTheControls()
    {
        // The application's own minimum, which the other cases shorten.
        QCOMPARE(shell->appWaitMinimumMs, 3000);
        // The test ends the minimum time itself, however slowly the page comes.
        const int heldMs = 24 * 3600 * 1000;
        // 24 * 3600 * 1000 = 86,400,000 ms, so the wait dialog's minimum cannot run out while the
        // case watches it. fireCloseTimer below then ends it with that same interval.
        shell->setWaitMinimum(heldMs);
        enter(2);
        // The session must subscribe to the configuration before the controls can be built for it.
        QVERIFY(waitForLine(*sim, ConfigSub));
        QTRY_COMPARE(shell->screenId(), 2);
        QCOMPARE(rootProperty("role").toInt(), 2);
        // The administrator's appState is 2, whereas the engineer case expects 3.
        QCOMPARE(rootProperty("appState").toInt(), 2);
        QCOMPARE(rootProperty("config").toInt(), 3);
        // The controller's configuration agrees with the value the root shows.
        QCOMPARE(Controller::instance()->config(), 3);
        QVERIFY(waitForLine(*sim, R"(get "\\this\Node\SV\MasterPassword")"));
        // "Please wait..." stays up for its minimum time after the work is
        // done, then goes.
        QQuickItem* wait = shell->item("bgLoading");
        QVERIFY(wait->isVisible());
        // closeOnTimerExpire turning true marks the work as done while the dialog is still held by
        // its minimum time.
        QTRY_VERIFY(wait->property("closeOnTimerExpire").toBool());
        QVERIFY(wait->isVisible());
        // Only the expiry of the held timer closes the dialog; the check right after needs no
        // retry.
        QVERIFY(fireCloseTimer(wait, heldMs));
        QVERIFY(!wait->isVisible());
        // Restores the short test minimum so later cases are not held for a day.
        shell->setWaitMinimum(testsupport::Shell::TestWaitMinimumMs);
        saveScreenshot(shell->view.get(), "controls_admin");
    }

    void unconfiguredProcessorLandsOnInitialSetup()
    {
        // Set before entering so the first configuration the session reads is 0.
        sim->setValue(R"(\\this\Node\SV\Configuration)", "0");
        enter(2);
        // An unconfigured processor sends the window to screen 15 rather than the controls page.
        QTRY_COMPARE(shell->screenId(), 15);
        QCOMPARE(rootProperty("config").toInt(), 0);
    }

    void engineerSeesTwoPages()
    {
        // Role 1 is the engineer; the case expects appState 3 and access to menu rows 1 and 2
        // only.
        enter(1);
        QTRY_COMPARE(shell->screenId(), 2);
        QCOMPARE(rootProperty("appState").toInt(), 3);
        QCOMPARE(rootProperty("role").toInt(), 1);
        // Administrator pages are refused, whatever asks for them.
        shell->call("viewTransition", {4});
        QCOMPARE(shell->screenId(), 2);

        QQuickItem* page = shell->item("page_2");
        QVERIFY(page);
        // Calls the toolbar's QML handler directly, which opens the menu bar as a press would.
        QMetaObject::invokeMethod(shell->item("toolBar"), "showMenuPressed");
        QQuickItem* menu = shell->item("cvMenuBar");
        QTRY_VERIFY(menu->isVisible());
        // The engineer's menu has rows 1 and 2 and no row 3.
        QTRY_VERIFY(shell->item("menuRow_2"));
        QVERIFY(shell->item("menuRow_1"));
        QVERIFY(!shell->item("menuRow_3"));
        // The highlighted index is one less than the page id: page 2 gives 1 here, and page 10
        // gives 9 in the administrator's menu case.
        QCOMPARE(menu->property("highlighted").toInt(), 1);
        saveScreenshot(shell->view.get(), "menu_engineer");
    }

    void engineerFollowsAReconfiguration()
    {
        enter(1);
        QTRY_COMPARE(shell->screenId(), 2);
        // Waits for the login's wait dialog to close so it is gone before the reconfiguration
        // dialog is checked.
        QTRY_VERIFY(!dialogVisible("bgLoading"));
        sim->setValue(R"(\\this\Node\SV\ReconfigInProcess)", "1");
        QTRY_VERIFY(dialogVisible("reconfigDailog"));
        QCOMPARE(rootProperty("role").toInt(), 1);
        // The new configuration is set before the flag falls, so when the reconfiguration ends the
        // processor already reports layout 2.
        sim->setValue(R"(\\this\Node\SV\Configuration)", "2");
        sim->setValue(R"(\\this\Node\SV\ReconfigInProcess)", "0");
        QTRY_VERIFY(!dialogVisible("reconfigDailog"));
        QTRY_COMPARE(rootProperty("config").toInt(), 2);
        QTRY_COMPARE(shell->screenId(), 2);
        QCOMPARE(rootProperty("appState").toInt(), 3);
        QCOMPARE(rootProperty("role").toInt(), 1);
        // The controls are built for the new layout.
        QTRY_VERIFY(shell->currentPage("page_2"));
        // The controls page owns a ControlsOutputModel; its row count must match
        // OutputConfiguration's count for layout 2.
        auto* outputs = shell->currentPage("page_2")->findChild<ControlsOutputModel*>();
        QVERIFY(outputs);
        QCOMPARE(outputs->rowCount(), OutputConfiguration::rowCount(2));
        // Still an engineer: administrator pages stay closed.
        shell->call("viewTransition", {6});
        QCOMPARE(shell->screenId(), 2);
    }

    // The menu's "Device Discovery" alone ends the connection.
    void choosingDiscoveryInTheMenuDisconnects()
    {
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        // Waits until the session is idle before opening the menu.
        QVERIFY(shell->waitForIdle());
        QMetaObject::invokeMethod(shell->item("toolBar"), "showMenuPressed");
        QTRY_VERIFY(shell->item("menuRow_1"));
        // Row 1 is the menu's Device Discovery entry.
        clickItem(shell->view.get(), shell->item("menuRow_1"));
        QTRY_COMPARE(shell->screenId(), 1);
        // Role -1, appState 0 and configuration -1 are the values of a window with no session.
        QCOMPARE(rootProperty("role").toInt(), -1);
        QCOMPARE(rootProperty("appState").toInt(), 0);
        QCOMPARE(Controller::instance()->config(), -1);
        // Both the client and the simulator must see the connection end; either alone would hide a
        // half-open socket.
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        QTRY_COMPARE(sim->connectionCount(), 0);
    }

    // The flags "0" and "1" select whether the profile and scene texts get a trailing " *".
    void profileAndSceneMarkers_data()
    {
        QTest::addColumn<QString>("sessionChanged");
        QTest::addColumn<QString>("sceneChanged");
        QTest::addColumn<QString>("profile");
        QTest::addColumn<QString>("scene");
        QTest::newRow("both stored") << "0" << "0" << "Profile: Session 2" << "Scene: Scene 3";
        QTest::newRow("profile changed") << "1" << "0" << "Profile: Session 2 *" << "Scene: Scene 3";
        QTest::newRow("scene changed") << "0" << "1" << "Profile: Session 2" << "Scene: Scene 3 *";
    }

    void profileAndSceneMarkers()
    {
        QFETCH(QString, sessionChanged);
        QFETCH(QString, sceneChanged);
        QFETCH(QString, profile);
        QFETCH(QString, scene);
        // The presets and flags are set before entering so the session reads them on its first
        // subscription.
        sim->setValue(R"(\\this\Node\Presets\SV\CurrentSessionPreset)", "2");
        sim->setValue(R"(\\this\Config\ScenePresets\SV\CurrentScenePreset)", "3");
        sim->setValue(R"(\\this\Node\Presets\SV\SessionChanged)", sessionChanged);
        sim->setValue(R"(\\this\Config\ScenePresets\SV\SceneChanged)", sceneChanged);
        // Until the flags are reported, both count as changed.
        QCOMPARE(shell->call("profileName").toString(), QStringLiteral("Profile:  *"));
        QCOMPARE(shell->call("sceneName").toString(), QStringLiteral("Scene:  *"));
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        QTRY_VERIFY(shell->currentPage("page_2"));
        QQuickItem* page = shell->currentPage("page_2");
        // Presets 2 and 3, set above, show as Session 2 and Scene 3, each with the marker only
        // when its own flag is "1".
        QTRY_COMPARE(propertyOf(page, "profileText", "text").toString(), profile);
        QTRY_COMPARE(propertyOf(page, "sceneText", "text").toString(), scene);
        // Puts the flags back to 0 and the presets back to 1 for later cases.
        sim->setValue(R"(\\this\Node\Presets\SV\SessionChanged)", "0");
        sim->setValue(R"(\\this\Config\ScenePresets\SV\SceneChanged)", "0");
        sim->setValue(R"(\\this\Node\Presets\SV\CurrentSessionPreset)", "1");
        sim->setValue(R"(\\this\Config\ScenePresets\SV\CurrentScenePreset)", "1");
    }

    // Only the check's own answer ends the start-up update listener.
    void startupUpdateListenerSurvivesDisconnectAndSettings()
    {
        // initialLaunch true stands for a start-up update listener that has not yet been answered.
        shell->root()->setProperty("initialLaunch", true);
        // A disconnect report (deviceConnected with false) must leave that listener pending.
        shell->call("deviceConnected", {false, 0});
        QVERIFY(rootProperty("initialLaunch").toBool());
        // Opening Settings (screen 10) must also leave it pending.
        shell->call("viewTransition", {10});
        QTRY_COMPARE(shell->screenId(), 10);
        QVERIFY(rootProperty("initialLaunch").toBool());
        // The updater's own check answers the listener, which clears initialLaunch.
        ApplicationUpdater::instance()->checkForUpdate();
        QTRY_VERIFY(!rootProperty("initialLaunch").toBool());
        // Lets the check finish before cleanup ends the session.
        QVERIFY(shell->waitForIdle());
    }

    // The start-up offer: only where an installer can be opened (elsewhere
    // nothing is asked of the server); an installer that does not open gives
    // a message and the window back.
    void startupApplicationOffer_data()
    {
        // Linux makes no request and shows no offer; osx offers the installer served by
        // serveInstaller.
        QTest::addColumn<QString>("platform");
        QTest::newRow("linux") << "linux";
        QTest::newRow("osx") << "osx";
    }
    void startupApplicationOffer()
    {
        QFETCH(QString, platform);
        HttpServerFixture http;
        QVERIFY(serveInstaller(http, HttpServerFixture::Mode::Normal));
        ApplicationUpdater* app = ApplicationUpdater::instance();
        // Drops anything an earlier case cached, so this check fetches from this fixture.
        app->clearCache();
        int opened = 0;
        int quits = 0;
        // The stub counts open attempts and reports failure, which drives the error path without
        // opening anything.
        app->setInstallerLauncher([&opened](const QUrl&) {
            ++opened;
            return false;
        });
        // Replaces quitting with a counter so a failed install cannot end the test process.
        app->setQuitAction([&quits] { ++quits; });
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, true);
        shell->root()->setProperty("platform", platform);
        shell->root()->setProperty("initialLaunch", true);
        // Runs the same check the window makes at start, with the setting and platform above.
        shell->call("startupUpdateCheck");

        if (platform == "linux") {
            // On Linux the check returns at once: the listener is answered and the updater stays
            // idle.
            QVERIFY(!rootProperty("initialLaunch").toBool());
            QVERIFY(app->isIdle());
            QVERIFY(!dialogVisible("updateOfferDialog"));
        } else {
            QQuickItem* offer = shell->item("updateOfferDialog");
            QTRY_VERIFY(offer->isVisible());
            // The heading names an application update, and the message is the catalogue's
            // ReleaseNote.
            QCOMPARE(offer->property("headingText").toString(), QStringLiteral("Application Update Available"));
            QCOMPARE(offer->property("messageText").toString(), QStringLiteral("Faster."));
            QQuickItem* update = findItem(offer, "dialogOkButton");
            QTRY_VERIFY(update->isVisible());
            clickItem(shell->view.get(), update);
            QQuickItem* failure = shell->item("updateErrorDialog");
            QTRY_VERIFY(failure->isVisible());
            // Exactly one open attempt follows Update.
            QCOMPARE(opened, 1);
            QCOMPARE(findItem(failure, "dialogMessage")->property("text").toString(),
                     QStringLiteral("The installer could not be opened."));
            // After the failure, the full-window download area is not shown.
            QVERIFY(!dialogVisible("appUpdateRect"));
            saveScreenshot(shell->view.get(), "startup_installer_failed");
            QQuickItem* ok = findItem(failure, "dialogOkButton");
            QTRY_VERIFY(ok->isVisible());
            clickItem(shell->view.get(), ok);
            QTRY_VERIFY(!failure->isVisible());
            // A failed open never quits the application, and checkAppUpdate ends false.
            QCOMPARE(quits, 0);
            QVERIFY(!rootProperty("checkAppUpdate").toBool());
        }
        // The request count is 0 on Linux and 3 on osx, confirming that Linux asks nothing of the
        // server.
        QCOMPARE(http.requests().size(), platform == "linux" ? 0 : 3);
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, false);
        shell->root()->setProperty("platform", QStringLiteral("linux"));
        // Restores the real launcher and quit action, then resets the updater for later cases.
        app->setInstallerLauncher([](const QUrl& u) { return QDesktopServices::openUrl(u); });
        app->setQuitAction([] { QCoreApplication::quit(); });
        app->resetAll();
        app->clearCache();
        // The window answers: the discovery page is there to use.
        QCOMPARE(shell->screenId(), 1);
        // The refused open is logged as a warning; it is expected.
        (void)QtWarnings::none();
    }

    // The administrator's menu lists every page of the registry that has an
    // entry; a page shows its help picture.
    void administratorMenuListsEveryPage()
    {
        // The administrator's menu and help picture are checked from the Settings page (screen
        // 10).
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        shell->call("viewTransition", {10});
        QTRY_COMPARE(shell->screenId(), 10);
        QQuickItem* page = nullptr;
        // The assignment inside the retry keeps the page pointer from the attempt that succeeded.
        QTRY_VERIFY((page = shell->currentPage("page_10")));
        // The Settings page's help picture comes from help/settings_new_help.png.
        QVERIFY(findItem(page, "helpPicture")->property("source").toString().endsWith("help/settings_new_help.png"));

        // The pointer rests off the menu, so no row is hovered (an earlier case
        // may have left it over a row).
        QTest::mouseMove(shell->view.get(), QPoint(shell->view->width() - 2, shell->view->height() - 2));
        // Uses the page's own toolbar, found under page_10, to open its menu.
        QMetaObject::invokeMethod(findItem(page, "toolBar"), "showMenuPressed");
        QTRY_VERIFY(propertyOf(page, "cvMenuBar", "visible").toBool());
        // Each id from 1 to 10 must have a row; the failure message names the missing id.
        for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
            QTRY_VERIFY2(findItem(page, QStringLiteral("menuRow_%1").arg(id)), qPrintable(QString::number(id)));
        // Screen 15, the initial setup page, has no menu row.
        QVERIFY(!findItem(page, "menuRow_15"));
        // On page 10 the highlight is index 9.
        QCOMPARE(findItem(page, "cvMenuBar")->property("highlighted").toInt(), 9);
    }

    void samePageAgainShowsNoWaitDialog()
    {
        // Requesting page 4 while already on it must not raise the wait dialog.
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        shell->call("viewTransition", {4});
        QTRY_VERIFY(!dialogVisible("bgLoading"));
        // The second request is checked without retry, so the dialog may not appear even for a
        // moment.
        shell->call("viewTransition", {4});
        QVERIFY(!dialogVisible("bgLoading"));
        QCOMPARE(shell->screenId(), 4);
    }

    // The network lost while the application update accepted at start
    // downloads: the session's end resets the updater without a word, and
    // the full-window download goes with it; the notice of the loss names
    // the download.
    void startupApplicationDownloadEndsWithTheNetwork()
    {
        HttpServerFixture http;
        // Stall mode keeps the installer download in progress so the loss arrives mid-download.
        QVERIFY(serveInstaller(http, HttpServerFixture::Mode::Stall));
        ApplicationUpdater* app = ApplicationUpdater::instance();
        app->clearCache();
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, true);
        // The osx platform makes the start-up check offer the installer.
        shell->root()->setProperty("platform", QStringLiteral("osx"));
        shell->root()->setProperty("initialLaunch", true);
        shell->call("startupUpdateCheck");
        QQuickItem* offer = shell->item("updateOfferDialog");
        QTRY_VERIFY(offer->isVisible());
        clickItem(shell->view.get(), findItem(offer, "dialogOkButton"));
        // The progress area and the full-window appUpdateRect show that the download has started.
        QTRY_VERIFY(shell->item("updateProgressArea")->isVisible());
        QVERIFY(dialogVisible("appUpdateRect"));

        // With the session's end, not only when the rebuilt discovery page's
        // first scan finds no device.
        QMetaObject::invokeMethod(ClientConnectionWatchDog::instance(), "connectionLost");
        // The reset happens within that call, so these checks need no retry.
        QVERIFY(!dialogVisible("appUpdateRect"));
        QVERIFY(!app->downloadInProgress());
        QQuickItem* notice = nullptr;
        // The rebuilt discovery page raises a notice whose text adds the interrupted download to
        // the usual network message.
        QTRY_VERIFY((notice = shell->discoveryNotice()) != nullptr);
        QCOMPARE(notice->property("messageText").toString(),
                 QStringLiteral("No network available. Please check your network settings.\n"
                                "Application Download was interrupted."));
        // Escape closes the notice; the lines after restore the setting, platform and updater.
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!notice->isVisible());
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, false);
        shell->root()->setProperty("platform", QStringLiteral("linux"));
        app->resetAll();
        app->clearCache();
    }

    void droppedConnectionReturnsToDiscovery()
    {
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        // The simulator closes its side of the connection; the window must go back to discovery
        // (screen 1) and reset role, appState and configuration.
        sim->dropConnections();
        QTRY_COMPARE(shell->screenId(), 1);
        QCOMPARE(rootProperty("role").toInt(), -1);
        QCOMPARE(rootProperty("appState").toInt(), 0);
        QCOMPARE(Controller::instance()->config(), -1);
    }

    void lostNetworkReturnsToDiscovery()
    {
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        // Spies on the root's signal to see that the watchdog reported the loss.
        QSignalSpy lost(shell->root(), SIGNAL(clientConnectionLost()));
        // A 200 ms poll makes the watchdog notice the downed links within the retry time.
        ClientConnectionWatchDog::instance()->setPollInterval(200);
        // Both simulator links go down so that no network remains.
        runIp({"link", "set", "sor0", "down"});
        runIp({"link", "set", "sor1", "down"});
        // The signal may fire more than once while the links are down.
        QTRY_VERIFY(lost.count() >= 1);
        QTRY_COMPARE(shell->screenId(), 1);
        QCOMPARE(rootProperty("role").toInt(), -1);
        // Brings the links back and waits until the watchdog sees the network again, so later
        // cases start connected.
        runIp({"link", "set", "sor0", "up"});
        runIp({"link", "set", "sor1", "up"});
        QTRY_VERIFY(ClientConnectionWatchDog::instance()->networkAvailable());
        // Restores the default poll interval.
        ClientConnectionWatchDog::instance()->setPollInterval(ClientConnectionWatchDog::DefaultPollIntervalMs);
    }

    void reconfigurationMovesTheAdministratorToTheLayoutPage()
    {
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        shell->call("viewTransition", {4});
        QTRY_COMPARE(shell->screenId(), 4);
        // Counts the configuration subscriptions so far, so that the one caused by the
        // reconfiguration can be told apart.
        const int subsBefore = countLines(*sim, ConfigSub);
        sim->setValue(R"(\\this\Node\SV\ReconfigInProcess)", "1");
        // An administrator on page 4 is moved to the layout page (screen 6) when reconfiguration
        // starts.
        QTRY_COMPARE(shell->screenId(), 6);
        QTRY_VERIFY(dialogVisible("reconfigDailog"));
        // Exactly one new configuration subscription follows the start of reconfiguration.
        QTRY_COMPARE(countLines(*sim, ConfigSub), subsBefore + 1);
        saveScreenshot(shell->view.get(), "reconfiguration");
        sim->setValue(R"(\\this\Node\SV\ReconfigInProcess)", "0");
        QTRY_VERIFY(!dialogVisible("reconfigDailog"));
        // Once the dialog closes, the administrator keeps appState 2.
        QCOMPARE(rootProperty("appState").toInt(), 2);
    }

    // While the processor reconfigures, no road shows a page but Speaker
    // Layout: the firmware offer's Update stays refused (the offer up, saying
    // why), the menu's pages and the calibration wizard likewise, a told end's
    // OK changes no page. Nothing refused is done later: the layout page stays
    // after the reconfiguration, and the offer goes with the session.
    void reconfigurationLocksThePages_data()
    {
        // The case ends either through the reconfiguration ending or through a told restart that
        // ends the session.
        QTest::addColumn<bool>("sessionEnds");
        QTest::newRow("reconfiguration ends") << false;
        QTest::newRow("a told restart ends the session") << true;
    }
    void reconfigurationLocksThePages()
    {
        QFETCH(bool, sessionEnds);
        HttpServerFixture http;
        // Serving a newer firmware makes the login-time check produce the firmware offer.
        QVERIFY(serveFirmware(http));
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        // Waits until the session is idle so the reconfiguration starts from a quiet window.
        QVERIFY(shell->waitForIdle());
        sim->setValue(ReconfigSv, "1");
        QTRY_COMPARE(shell->screenId(), 6);
        QTRY_VERIFY(dialogVisible("reconfigDailog"));

        // The offer as the start-up check's answer to the processor's version.
        QQuickItem* offer = firmwareOfferAsAtLogin(*shell);
        QVERIFY(offer);
        QCOMPARE(offer->property("headingText").toString(), QStringLiteral("Firmware Update Available"));
        clickItem(shell->view.get(), findItem(offer, "dialogOkButton"));
        // Update is refused with this text while the offer stays up and the page stays 6.
        QTRY_COMPARE(findItem(offer, "dialogError")->property("text").toString(),
                     QStringLiteral("Settings cannot open while the processor reconfigures: press Update once it has ended."));
        QVERIFY(offer->isVisible());
        QCOMPARE(shell->screenId(), 6);
        saveScreenshot(shell->view.get(), "reconfiguration_offer_refused");

        // The menu's rows change the page through viewTransition.
        for (int id : {2, 3, 4, 5, 7, 8, 9, 10}) {
            // viewTransition returns false for every menu page tried; the list leaves out 1 and
            // the current page 6.
            QVERIFY2(!shell->call("viewTransition", {id}).toBool(), qPrintable(QString::number(id)));
            QCOMPARE(shell->screenId(), 6);
        }
        // The calibration wizard's loader stays without a source, and page_6 remains the current
        // page.
        shell->call("loadAutoEq");
        QVERIFY(shell->item("autoEqLoader")->property("source").toString().isEmpty());
        QVERIFY(shell->currentPage("page_6"));

        QQuickItem* end = shell->item("operationEndDialog");
        if (!sessionEnds) {
            // A report with a title and message but no heading; its OK must not move the page.
            Controller::instance()->reports()->tell(QStringLiteral("Device Backup"), QString(), QStringLiteral("Done."));
            QTRY_VERIFY(end->isVisible());
            clickItem(shell->view.get(), findItem(end, "dialogOkButton"));
            QTRY_VERIFY(!end->isVisible());
            QCOMPARE(shell->screenId(), 6);
            sim->setValue(ReconfigSv, "0");
            QTRY_VERIFY(!dialogVisible("reconfigDailog"));
            // A full session round trip after the reconfiguration shows that none of the refused
            // transitions were replayed, since the page is still 6.
            QVERIFY(sessionRoundTrip());
            QCOMPARE(shell->screenId(), 6);
            // Over, the offer's Update opens Settings.
            QVERIFY(offer->isVisible());
            // With the reconfiguration over, the same Update button now opens Settings (screen 10)
            // and closes the offer.
            clickItem(shell->view.get(), findItem(offer, "dialogOkButton"));
            QTRY_COMPARE(shell->screenId(), 10);
            QTRY_VERIFY(!offer->isVisible());
            QVERIFY(shell->waitForIdle());
        } else {
            // This report names the restartDevice action, so its OK sends the shutdown line and
            // ends the session.
            Controller::instance()->reports()->tell({QStringLiteral("Sorellan"),
                                                     QStringLiteral("Firmware Uploaded Successfully!"),
                                                     QStringLiteral("The processor restarts."), false,
                                                     QStringLiteral("restartDevice")});
            QTRY_VERIFY(end->isVisible());
            clickItem(shell->view.get(), findItem(end, "dialogOkButton"));
            QVERIFY(waitForLine(*sim, R"(set "\\this\Node\SV\Shutdown\$" "1")"));
            QTRY_COMPARE(shell->screenId(), 1);
            QTRY_VERIFY(!TCPClient::instance()->isConnected());
            // The offer and the reconfiguration dialog go with the session.
            QVERIFY(!offer->isVisible());
            QVERIFY(!dialogVisible("reconfigDailog"));
            // Clears the flag on the simulator, since it was still set when the session ended.
            sim->setValue(ReconfigSv, "0");
        }
        // Resets the firmware updater and its cache so later cases get no offer.
        FirmwareUpdater::instance()->resetAll();
        FirmwareUpdater::instance()->clearCache();
    }

    void busyProcessor()
    {
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        // The login's wait dialog must close first, so the busy dialog below is not hidden behind
        // it.
        QTRY_VERIFY(!dialogVisible("bgLoading"));
        sim->setValue(R"(\\this\Node\SV\DeviceBusy)", "1");
        QTRY_VERIFY(dialogVisible("devBusy"));
        // Idle again: it stays a second longer.
        QQuickItem* busy = shell->item("devBusy");
        sim->setValue(R"(\\this\Node\SV\DeviceBusy)", "0");
        // Once the processor is idle, the dialog marks itself to close on its timer but stays
        // visible.
        QTRY_VERIFY(busy->property("closeOnTimerExpire").toBool());
        QVERIFY(busy->isVisible());
        // Firing the timer with 1000 ms, the one second from the comment, closes it.
        QVERIFY(fireCloseTimer(busy, 1000));
        QVERIFY(!busy->isVisible());

        // A page that started the operation shows its own progress.
        shell->root()->setProperty("appBusyState", 1);
        sim->setValue(R"(\\this\Node\SV\DeviceBusy)", "1");
        // A fixed wait, because the check is that the dialog does not appear.
        QTest::qWait(300);
        QVERIFY(!dialogVisible("devBusy"));
        sim->setValue(R"(\\this\Node\SV\DeviceBusy)", "0");
        // The processor going idle returns appBusyState to 0.
        QTRY_COMPARE(rootProperty("appBusyState").toInt(), 0);

        // A page that said it shows its own progress is left before the
        // processor was ever busy: the next busy time is shown again.
        shell->root()->setProperty("appBusyState", 1);
        // Leaving the page before any busy time clears the page's claim, so the next busy time
        // shows devBusy again.
        shell->call("viewTransition", {4});
        QTRY_COMPARE(shell->screenId(), 4);
        QTRY_VERIFY(!dialogVisible("bgLoading"));
        sim->setValue(R"(\\this\Node\SV\DeviceBusy)", "1");
        QTRY_VERIFY(dialogVisible("devBusy"));
        sim->setValue(R"(\\this\Node\SV\DeviceBusy)", "0");
        QTRY_VERIFY(busy->property("closeOnTimerExpire").toBool());
        // Closes the dialog so it does not carry into cleanup.
        QVERIFY(fireCloseTimer(busy, 1000));
    }

    void muteAllFollowsTheProcessor()
    {
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        QQuickItem* mute = shell->item("muteAllButton");
        QVERIFY(mute);
        QTRY_VERIFY(mute->isVisible());
        // A mute set on the processor checks the button.
        sim->setValue(R"(\\this\Config\BassManager\SV\MasterMute)", "1");
        QTRY_VERIFY(mute->property("checked").toBool());
        QTRY_VERIFY(!dialogVisible("bgLoading"));
        clickItem(shell->view.get(), mute);
        // The click writes 0 with the \f suffix, and the button follows.
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\MasterMute\f" "0")"));
        QTRY_VERIFY(!mute->property("checked").toBool());
    }

    void masterPanelWritesTheMasterValues()
    {
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        shell->call("viewTransition", {4});
        QTRY_COMPARE(shell->screenId(), 4);
        QTRY_VERIFY(!dialogVisible("bgLoading"));
        QQuickItem* panel = shell->item("masterPanel");
        QVERIFY(panel->isVisible());
        // Clears the received lines so only the subscriptions made by expanding are counted.
        sim->clearReceivedLines();
        // Expanding the panel subscribes the four master keys listed below.
        panel->setProperty("expanded", true);
        const QStringList keys{R"(\\this\Config\BassManager\SV\MasterGain\*)",
                               R"(\\this\Config\BassManager\SV\IsBassManagementEnabled\*)",
                               R"(\\this\Config\BassManager\SV\SetMasterGainToCalibratedLevel\*)",
                               R"(\\this\Config\BassManager\SV\MasterDim\*)"};
        for (const QString& key : keys)
            QVERIFY2(waitForLine(*sim, QStringLiteral("sub \"%1\"").arg(key)), qPrintable(key));
        // The screenshot waits for the panel's slide-in to finish.
        QTest::qWait(400); // the slide-in
        saveScreenshot(shell->view.get(), "master_panel");

        QQuickItem* field = shell->item("masterGainField");
        QVERIFY(field);
        field->forceActiveFocus();
        // The field is emptied before typing so the typed digits are not appended to the old
        // value.
        field->setProperty("text", "");
        typeText(shell->view.get(), "-45.5");
        // Moving focus away commits the field, which sends -45.5.
        shell->root()->forceActiveFocus();
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\MasterGain\f" "-45.5")"));
        field->forceActiveFocus();
        field->setProperty("text", "");
        shell->root()->forceActiveFocus();
        // An emptied field commits as -120.0.
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\MasterGain\f" "-120.0")"));
        // A half-typed number is never sent.
        field->forceActiveFocus();
        field->setProperty("text", "");
        typeText(shell->view.get(), "-");
        shell->root()->forceActiveFocus();
        // A fixed wait, because the check is that the lone "-" was not sent.
        QTest::qWait(200);
        QVERIFY(!sim->receivedLines().contains(R"(set "\\this\Config\BassManager\SV\MasterGain\f" "-")"));

        QQuickItem* reset = shell->item("resetButton");
        clickItem(shell->view.get(), reset);
        // Two clicks give two reset lines; repeats are not merged.
        clickItem(shell->view.get(), reset);
        const QString resetLine = R"(set "\\this\Config\BassManager\SV\SetMasterGainToCalibratedLevel\f" "1")";
        QTRY_COMPARE(countLines(*sim, resetLine), 2);

        clickItem(shell->view.get(), shell->item("dimButton"));
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\MasterDim\f" "1")"));

        // Collapsing unsubscribes the same four keys but keeps the MasterMute subscription.
        panel->setProperty("expanded", false);
        for (const QString& key : keys)
            QVERIFY2(waitForLine(*sim, QStringLiteral("unsub \"%1\"").arg(key)), qPrintable(key));
        QVERIFY(!sim->receivedLines().contains(R"(unsub "\\this\Config\BassManager\SV\MasterMute\*")"));

        // Never on the controls page.
        shell->call("viewTransition", {2});
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(!panel->isVisible());
    }

};

// Creates the application and runs every private slot above as a test, in declaration order.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
