/*
 * Drives the Controller singleton against a simulated processor that is started once for the whole
 * case, over the real TCP client. The simulator records every get, sub, asyncget, unsub and set
 * line it receives, so tests wait for those lines instead of sleeping. initTestCase seeds preset
 * names in the simulator's table. init lets the simulator settle and clears its record. cleanup
 * ends the controller's session and waits until it is down, so each test begins disconnected. The
 * firmware, clock and password checks need no session. The rest connect first, then call
 * readDeviceDetails, getSoftwareVersion and setConfig, in the order the application uses.
 */
#include "sessionfixture.h"

#include "controller.h"
#include "svpath.h"

#include <QtTest>

using namespace testsupport;

class TestController : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sim = startSimulator();
        // Names read back later: scene 3 is the "Dinner" that connectReadAndConfigure waits for,
        // and session preset 1 is the "House" that the reconfiguration and disconnect tests
        // expect.
        sim->svTable().defineString(SvPath::parse(R"(\\this\Config\ScenePresets\SV\ScenePreset_3)").key, "Dinner");
        sim->svTable().defineString(SvPath::parse(R"(\\this\Config\ScenePresets\SV\ScenePreset_1)").key, "Day");
        sim->svTable().defineString(SvPath::parse(R"(\\this\Config\ScenePresets\SV\SessionPreset_1)").key, "House");
    }
    void init()
    {
        // Clears the simulator's record once it has settled, so a waitForLine in this test cannot
        // match a line sent during the test before.
        settleAndClear(*sim);
    }
    void cleanup()
    {
        // Ends the controller's side first; disconnectSession then waits for the session state
        // itself, not for a report of it.
        Controller::instance()->disconnect();
        QVERIFY(disconnectSession());
    }

    void firmwareSupportsControllers_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("supported");
        for (const char* v : {"1.0.9", "1.0.10", "1.1", "2", "1.0.9.0", "1.0.9.1"})
            QTest::newRow(v) << QString(v) << true;
        // Rejected: lower versions, an empty string, and anything with a suffix or prefix. The
        // empty version is tagged "empty" so that its row has a readable name.
        for (const char* v : {"1.0.8", "1.0", "0.9.9", "", "1.0.9-beta", "v1.0.9"})
            QTest::newRow(*v ? v : "empty") << QString(v) << false;
    }
    void firmwareSupportsControllers()
    {
        QFETCH(QString, version);
        QFETCH(bool, supported);
        Controller* ctrl = Controller::instance();
        QCOMPARE(ctrl->checkIfFWSupportController(version), supported);
        // The check also stores its result, which controlerSupport reports afterwards.
        QCOMPARE(ctrl->controlerSupport(), supported);
    }

    void clockState()
    {
        Controller* ctrl = Controller::instance();
        // Only the exact "Off" gives 0. Lowercase "off", an empty string and "1" all give 1, so
        // the match is case-sensitive and anything else counts as on.
        const QList<QPair<QString, int>> cases{{"Off", 0}, {"off", 1}, {"On", 1}, {"", 1}, {"1", 1}};
        for (const auto& c : cases) {
            ctrl->clockState(c.first);
            QCOMPARE(ctrl->aesClockState(), c.second);
        }
    }

    void masterPasswordIsComparedHere()
    {
        Controller* ctrl = Controller::instance();
        // Before any password has been read, no string matches, not even an empty one.
        QVERIFY(!ctrl->checkMasterPassword(QString())); // none read yet
        // A master password of "0" counts as none; the device reports "0" in
        // connectReadAndConfigure.
        ctrl->setMasterPassword("0");
        QVERIFY(!ctrl->hasMasterPassword());
        ctrl->setMasterPassword("s3cret");
        QVERIFY(ctrl->hasMasterPassword());
        QVERIFY(ctrl->checkMasterPassword("s3cret"));
        QVERIFY(!ctrl->checkMasterPassword("s3cre"));
        QVERIFY(!ctrl->checkMasterPassword("s3cret!"));
        QVERIFY(!ctrl->checkMasterPassword(""));
        // Cleared so that later tests on the same singleton start with no master password.
        ctrl->setMasterPassword(QString());
    }

    void connectReadAndConfigure()
    {
        Controller* ctrl = Controller::instance();
        // Below the 1.0.9 threshold, so controlerSupport turns false once getSoftwareVersion reads
        // this value.
        sim->svTable().set(SvPath::parse(R"(\\this\Node\AT\Software_Version)").key, "1.0.8");
        QSignalSpy authenticated(TCPClient::instance(), &TCPClient::authenticated);
        QSignalSpy master(ctrl, &Controller::masterPasswordChanged);
        ctrl->connectManually(DeviceAddress);
        // The address is stored in the persisted settings as soon as connectManually is called,
        // before authentication.
        QCOMPARE(Persistency().value(IPADDRESS).toString(), DeviceAddress);
        QVERIFY(authenticated.wait(testsupport::WaitMs));
        QVERIFY(ctrl->isAuthenticated());

        ctrl->readDeviceDetails();
        QVERIFY(master.wait(testsupport::WaitMs));
        QCOMPARE(master.last().first().toString(), QStringLiteral("0"));
        QTRY_COMPARE(ctrl->deviceName(), QStringLiteral("Sorellan Lab"));
        QTRY_COMPARE(ctrl->nodeAddress(), QStringLiteral("1001"));
        // readDeviceDetails issues these four gets and one subscription to the reconfiguration
        // flag.
        for (const char* line : {R"(get "\\this\Node\SV\MasterPassword")", R"(get "\\this\Node\AT\Instance_Name")",
                                 R"(get "\\this\Node\AT\NodeAddress")", R"(get "\\this\Node\SV\Password")",
                                 R"(sub "\\this\Node\SV\ReconfigInProcess\*")"})
            QVERIFY2(waitForLine(*sim, line), line);
        // Reading the details also starts the device backup's thread; disconnect stops it again.
        QVERIFY(ctrl->deviceBackup()->isThreadRunning());

        ctrl->getSoftwareVersion();
        QTRY_COMPARE(ctrl->fwVersion(), QStringLiteral("1.0.8"));
        QVERIFY(!ctrl->controlerSupport());

        sim->clearReceivedLines();
        // Setting a layout subscribes to the preset, scene, change and busy values, and asks once,
        // asynchronously, for the clock lock and the SPL estimate.
        ctrl->setConfig(3);
        for (const char* line : {R"(sub "\\this\Node\Presets\SV\CurrentSessionPreset\*")",
                                 R"(sub "\\this\Config\ScenePresets\SV\CurrentScenePreset\*")",
                                 R"(sub "\\this\Config\ScenePresets\SV\SceneChanged\*")",
                                 R"(sub "\\this\Node\Presets\SV\SessionChanged\*")",
                                 R"(asyncget "\\this\Config\IOManager\SV\ClockLocked")",
                                 R"(asyncget "\\this\Config\BassManager\SV\EstimatedSPLMeter")",
                                 R"(sub "\\this\Node\SV\DeviceBusy\*")"})
            QVERIFY2(waitForLine(*sim, line), line);
        QTRY_COMPARE(ctrl->aesClockState(), 1);
        QTRY_COMPARE(ctrl->estSPLMeter(), QStringLiteral("75"));
        QTRY_COMPARE(ctrl->presetId(), 1.0f);

        QSignalSpy sceneName(ctrl, &Controller::currSceneName);
        // Reporting scene 3 makes the controller subscribe to that scene's preset entry, whose
        // seeded value "Dinner" then goes out through currSceneName.
        QVERIFY(sim->setValue(R"(\\this\Config\ScenePresets\SV\CurrentScenePreset)", "3"));
        QVERIFY(waitForLine(*sim, R"(sub "\\this\Config\ScenePresets\SV\ScenePreset_3\*")"));
        QTRY_VERIFY(!sceneName.isEmpty() && sceneName.last().first().toString() == "Dinner");
        QCOMPARE(ctrl->sceneId(), 3.0f);
    }

    void sameLayoutAgainKeepsTheClipboard()
    {
        Controller* ctrl = Controller::instance();
        QVERIFY(connectSession());
        ctrl->setConfig(3);
        // The spy is made after the first setConfig(3), so it counts only the changes that follow
        // it.
        QSignalSpy clip(ctrl->clipboard(), &ClipBoard::clipTypeChanged);
        // The same layout again leaves the clipboard untouched: no signal is emitted and its
        // configuration stays 3.
        ctrl->setConfig(3);
        QCOMPARE(clip.count(), 0);
        QCOMPARE(ctrl->clipboard()->configuration(), 3);
        // A different layout empties the clipboard (clipType becomes NoData) and gives it the new
        // configuration.
        ctrl->setConfig(4);
        QCOMPARE(clip.count(), 1);
        QCOMPARE(clip.first().first().value<ClipBoard::clipBoardType>(), ClipBoard::NoData);
        QCOMPARE(ctrl->clipboard()->configuration(), 4);
        QSignalSpy config(ctrl, &Controller::configChanged);
        // Going to 0 emits configChanged but leaves the clipboard alone, so the clip count stays
        // at 1.
        ctrl->setConfig(0);
        QCOMPARE(config.count(), 1);
        QCOMPARE(clip.count(), 1);
        // A reconfiguration passes through -1; the same layout after it keeps the clipboard.
        ctrl->setConfig(-1);
        ctrl->setConfig(4);
        QCOMPARE(clip.count(), 1);
    }

    void reconfigurationDropsTheLayoutReaders()
    {
        Controller* ctrl = Controller::instance();
        QVERIFY(connectSession());
        ctrl->readDeviceDetails();
        ctrl->setConfig(3);
        QVERIFY(waitForLine(*sim, R"(sub "\\this\Node\SV\DeviceBusy\*")"));
        QVERIFY(waitForLine(*sim, R"(sub "\\this\Config\ScenePresets\SV\SessionPreset_1\*")"));
        // 14 readers: all 15 except the firmware version reader, because this test never calls
        // getSoftwareVersion.
        QCOMPARE(ctrl->readerCount(), 15 - 1); // all but the firmware version
        QTRY_COMPARE(ctrl->presetName(), QStringLiteral("House"));
        QTRY_COMPARE(ctrl->sceneChange(), 0.0f);
        sim->clearReceivedLines();

        QSignalSpy reconfig(ctrl, &Controller::reconfigInProgressChanged);
        // A reported reconfiguration keeps 5 readers, drops the layout's readers and clears the
        // preset and scene at once.
        QVERIFY(sim->setValue(R"(\\this\Node\SV\ReconfigInProcess)", "1"));
        QVERIFY(reconfig.wait(testsupport::WaitMs));
        QCOMPARE(reconfig.last().first().toBool(), true);
        QCOMPARE(ctrl->readerCount(), 5);
        // The scene and preset of the old layout are forgotten at once.
        QCOMPARE(ctrl->presetName(), QString());
        QCOMPARE(ctrl->presetId(), -1.0f);
        QCOMPARE(ctrl->sceneId(), -1.0f);
        QCOMPARE(ctrl->sceneChange(), -1.0f);
        for (const char* line : {R"(unsub "\\this\Node\SV\DeviceBusy\*")",
                                 R"(unsub "\\this\Config\ScenePresets\SV\CurrentScenePreset\*")",
                                 R"(unsub "\\this\Config\ScenePresets\SV\SessionPreset_1\*")"})
            QVERIFY2(waitForLine(*sim, line), line);
        // Two counts taken 500 ms apart must match, which shows that no poller sends anything
        // after the unsubscriptions.
        QTest::qWait(300);
        const int linesAfter = sim->receivedLines().size();
        QTest::qWait(500); // the pollers have stopped
        QCOMPARE(sim->receivedLines().size(), linesAfter);

        QVERIFY(sim->setValue(R"(\\this\Node\SV\ReconfigInProcess)", "0"));
        QVERIFY(reconfig.wait(testsupport::WaitMs));
        QCOMPARE(reconfig.last().first().toBool(), false);
        // Ending the reconfiguration by itself restores none of the dropped readers.
        QCOMPARE(ctrl->readerCount(), 5);
        sim->setValue(R"(\\this\Node\SV\ReconfigInProcess)", "0");
    }

    void disconnectResetsEverythingTwice()
    {
        Controller* ctrl = Controller::instance();
        QVERIFY(connectSession());
        ctrl->readDeviceDetails();
        ctrl->getSoftwareVersion();
        ctrl->setConfig(3);
        QTRY_COMPARE(ctrl->nodeAddress(), QStringLiteral("1001"));
        QTRY_COMPARE(ctrl->estSPLMeter(), QStringLiteral("75"));
        QTRY_VERIFY(!ctrl->fwVersion().isEmpty());

        QTRY_COMPARE(ctrl->presetName(), QStringLiteral("House"));
        // Two rounds: a second disconnect, with the session already ended, still emits
        // sessionEnded exactly once and leaves the same reset values.
        for (int round = 0; round < 2; ++round) {
            QSignalSpy ended(ctrl, &Controller::sessionEnded);
            QSignalSpy presetName(ctrl, &Controller::currPresetName);
            ctrl->disconnect();
            QCOMPARE(ended.count(), 1);
            // Followers see the session's values already cleared.
            QCOMPARE(presetName.count(), 1);
            QCOMPARE(ctrl->presetName(), QString());
            QCOMPARE(ctrl->sceneName(), QString());
            QCOMPARE(ctrl->presetChange(), -1.0f);
            QCOMPARE(ctrl->config(), -1);
            QCOMPARE(ctrl->sceneId(), -1.0f);
            QCOMPARE(ctrl->presetId(), -1.0f);
            QCOMPARE(ctrl->aesClockState(), -1);
            // After the reset the controller again reports firmware support, which is its starting
            // value.
            QVERIFY(ctrl->controlerSupport());
            QCOMPARE(ctrl->deviceName(), QString());
            QCOMPARE(ctrl->fwVersion(), QString());
            QCOMPARE(ctrl->masterPassword(), QString());
            QCOMPARE(ctrl->password(), QString());
            QCOMPARE(ctrl->nodeAddress(), QString());
            QCOMPARE(ctrl->estSPLMeter(), QString());
            QCOMPARE(ctrl->readerCount(), 0);
            QCOMPARE(ctrl->clipboard()->clipType(), ClipBoard::NoData);
            QVERIFY(!ctrl->deviceBackup()->isThreadRunning());
            QTRY_VERIFY(!TCPClient::instance()->isConnected());
        }
    }

    void connectAgainRightAfterADisconnect()
    {
        Controller* ctrl = Controller::instance();
        QSignalSpy authenticated(TCPClient::instance(), &TCPClient::authenticated);
        // Connects by name, address and firmware version, not through connectManually.
        ctrl->connect("Sorellan24", DeviceAddress, "1.2.0");
        QVERIFY(authenticated.wait(testsupport::WaitMs));
        authenticated.clear();
        ctrl->disconnect();
        // Reconnects at once, without waiting for the socket from the first session to close.
        ctrl->connect("Sorellan24", DeviceAddress, "1.2.0");
        QVERIFY(authenticated.wait(testsupport::WaitMs));
        QVERIFY(ctrl->isAuthenticated());
    }

    // The session ends here, while the test log is open: its thread reports
    // the close, and a report after the log has closed aborts the test. The
    // last cleanup() may have closed it already, its report come and gone:
    // the wait is for the state, not for a report.
    void cleanupTestCase()
    {
        Controller::instance()->disconnect();
        QVERIFY(disconnectSession());
    }

private:
    // Owned by the test object for the whole case and started in initTestCase.
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestController)
#include "tst_controller.moc"
