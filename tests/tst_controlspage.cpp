/*
 * Drives the QML controls screen through the shell window as a user would, clicking and dragging
 * at scene coordinates and reading item properties, and checks the set lines the simulated
 * processor receives. Every test opens the screen through open(). open() writes the layout to the
 * simulator's configuration value, logs in, and waits until the controller holds that layout and
 * the loading cover is gone. cleanup clears the busy state, returns the shell to screen 1, lets
 * the connection drop, and fails the test if any QML warning was gathered. The helpers talentLine,
 * recallCount, clickFader and valueAt turn outputs, recalls and fader positions into the exact
 * line texts compared.
 */
#include "controller.h"
#include "pagetest.h"
#include "communication/tcpclient.h"

#include <QtTest>

using namespace testsupport;

namespace {
// The processor's scene-move value. The tests set it to 1 to report a move running and to 0 to
// report it done.
const QString MoveSceneSv = QStringLiteral("\\\\this\\Node\\Presets\\SV\\MoveScene");
// The exact line that recalls slot 9; countLines uses it to prove that there is only one recall.
const QString RecallLine9 =
    QStringLiteral("set \"\\\\this\\Config\\ScenePresets\\SV\\RecallScenePreset\\f\" \"9\"");


// Builds the set line for one aux output of the talkback strip. For example, talentLine(2,
// "Mid_Frequency", "500") writes "500" to the path ending Output_2_Mid_Frequency\f.
QString talentLine(int output, const char* sv, const QString& value)
{
    return setLine(QStringLiteral("\\\\this\\Config\\TalentStrip_23_24\\SV\\Output_%1_%2\\f").arg(output).arg(sv),
                   value);
}

// Counts every scene recall whatever its slot, so a recall of the wrong slot is caught as well.
int recallCount(const DeviceSimulator& sim)
{
    int n = 0;
    for (const QString& l : sim.receivedLines())
        n += l.startsWith(QLatin1String("set \"\\\\this\\Config\\ScenePresets\\SV\\RecallScenePreset")) ? 1 : 0;
    return n;
}
} // namespace

// The controls screen and its pop-ups driven like a user against the
// simulated processor.
class TestControlsPage : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startPageTest();
    }

    void cleanup()
    {
        // Clears the processor's busy value and the root's busy state, so that the next test's
        // screen is not covered.
        sim->setValue(BusySv, "0");
        shell->root()->setProperty("appBusyState", 0);
        // Back to screen 1, with the shell told the device is gone, so that the TCP connection
        // drops before the next test.
        shell->call("viewTransition", {1});
        shell->call("deviceConnected", {false, 0});
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        // Fails the test if any QML warning was logged while it ran.
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    void pageShowsEveryRow_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("muteRow");
        QTest::addColumn<QString>("mutePath");
        // Each row gives a layout, its number of output rows, and one row whose mute and solo are
        // clicked together with that row's strip. For example, layout 1 has 24 rows, and row 23
        // writes to Sub_Strip_4.
        QTest::newRow("layout 1") << 1 << 24 << 23 << "Sub_Strip_4";
        QTest::newRow("layout 2") << 2 << 24 << 0 << "Mono_Strip_1";
        QTest::newRow("layout 3") << 3 << 21 << 3 << "Mono_Strip_1";
        QTest::newRow("layout 4") << 4 << 21 << 2 << "Biamp_Strip_3";
        QTest::newRow("layout 5") << 5 << 14 << 10 << "Sub_Strip_1";
        QTest::newRow("layout 6") << 6 << 14 << 0 << "Biamp_Strip_1";
    }

    // Rows, lamps, aux-only buttons and the non-toggling mute and solo.
    void pageShowsEveryRow()
    {
        QFETCH(int, configuration);
        QFETCH(int, rows);
        QFETCH(int, muteRow);
        QFETCH(QString, mutePath);
        // Even layouts are the ones with aux and talkback buttons, and their last row hides its
        // mute.
        const bool even = configuration % 2 == 0;
        // Both meters are set before the page opens, so the lamps must take their colours from the
        // first reads: "Clip" shows red and "SignalPresent" shows green.
        sim->setValue(QStringLiteral("\\\\this\\Config\\IOManager\\SV\\FrontPanelOutput_1_Meter"), "Clip");
        sim->setValue(QStringLiteral("\\\\this\\Config\\IOManager\\SV\\FrontPanelInput_2_Meter"), "SignalPresent");
        QQuickItem* page = open(configuration);
        QVERIFY(page);

        QQuickItem* outputs = findItem(page, "controlsOutputs");
        // Row rows-1 exists and row rows does not, so the page has exactly the expected number of
        // rows.
        QTRY_VERIFY(findItem(outputs, QStringLiteral("controlsOutput%1").arg(rows - 1)));
        QVERIFY(!findItem(outputs, QStringLiteral("controlsOutput%1").arg(rows)));
        QTRY_COMPARE(propertyOf(page, "outputLamp0", "color").value<QColor>(), QColor("#ff0000"));
        QTRY_COMPARE(propertyOf(page, "inputLamp1", "color").value<QColor>(), QColor("#00ff14"));
        // The second lamp row appears only from layout 3 upwards.
        QCOMPARE(findItem(page, "outputLampB0")->isVisible(), configuration >= 3);
        QQuickItem* panel = findItem(page, "controlsMasterPanel");
        QCOMPARE(findItem(panel, "auxButton")->isVisible(), even);
        QCOMPARE(findItem(panel, "talkbackButton")->isVisible(), even);
        if (even)
            QVERIFY(!findItem(page, QStringLiteral("muteButton%1").arg(rows - 1))->isVisible());
        // Screenshots are taken for two layouts only, after 300 ms so that the page has finished
        // drawing.
        if (configuration == 5 || configuration == 2) {
            QTest::qWait(300);
            saveScreenshot(shell->view.get(), QStringLiteral("controls_layout_%1").arg(configuration));
        }

        QQuickItem* mute = findItem(page, QStringLiteral("muteButton%1").arg(muteRow));
        QQuickItem* solo = findItem(page, QStringLiteral("soloButton%1").arg(muteRow));
        const QString muteSv = QStringLiteral("\\\\this\\Config\\%1\\SV\\IsMuted\\f").arg(mutePath);
        const QString soloSv = QStringLiteral("\\\\this\\Config\\%1\\SV\\IsSoloed\\f").arg(mutePath);
        // Cleared so that each waitForLine below matches only a line caused by the click before
        // it.
        sim->clearReceivedLines();
        clickItem(shell->view.get(), mute);
        // Two clicks send 1 and then 0: each click writes the opposite of what the button shows,
        // and checked is waited for only after the write has gone out.
        QVERIFY(waitForLine(*sim, setLine(muteSv, "1")));
        QTRY_VERIFY(mute->property("checked").toBool());
        clickItem(shell->view.get(), mute);
        QVERIFY(waitForLine(*sim, setLine(muteSv, "0")));
        QTRY_VERIFY(!mute->property("checked").toBool());
        clickItem(shell->view.get(), solo);
        QVERIFY(waitForLine(*sim, setLine(soloSv, "1")));
        QTRY_VERIFY(solo->property("checked").toBool());
        clickItem(shell->view.get(), solo);
        QVERIFY(waitForLine(*sim, setLine(soloSv, "0")));

        // Only even layouts show the talkback button.
        if (even) {
            // A short click on talkback closes it and never opens it.
            clickItem(shell->view.get(), findItem(panel, "talkbackButton"));
            QVERIFY(waitForLine(*sim, talentLine(1, "Input_24_MixerGain", "-120")));
            QVERIFY(waitForLine(*sim, talentLine(2, "Input_24_MixerGain", "-120")));
            QVERIFY(!sim->receivedLines().contains(talentLine(1, "Input_24_MixerGain", "0")));
        }
        // The meters are put back to "Enabled" so that later tests do not start with lit lamps.
        sim->setValue(QStringLiteral("\\\\this\\Config\\IOManager\\SV\\FrontPanelOutput_1_Meter"), "Enabled");
        sim->setValue(QStringLiteral("\\\\this\\Config\\IOManager\\SV\\FrontPanelInput_2_Meter"), "Enabled");
    }

    // Dragging scene 4 onto slot 9: the move goes out, and exactly one recall
    // of slot 9 follows once the processor reports the move running, then done.
    void sceneMoveRecallsTheDestinationOnce()
    {
        // Cells count from 0 and slots from 1. Cell 3 therefore shows slot 4 ("Verse"), and the
        // drag from cell 3 to cell 8 moves scene 4 to slot 9.
        sim->setValue(QStringLiteral("\\\\this\\Config\\ScenePresets\\SV\\ScenePreset_4"), "Verse");
        QQuickItem* page = open(3);
        QVERIFY(page);
        QQuickItem* scenes = showScenes(page);
        QVERIFY(scenes);
        QTRY_COMPARE(propertyOf(scenes, "sceneName3", "text").toString(), QStringLiteral("Verse"));
        saveScreenshot(shell->view.get(), "controls_scenes_layout_3");

        // A press and hold released on its own slot neither asks nor recalls.
        sim->clearReceivedLines();
        holdAndDrag(scenes, 3, 3);
        QVERIFY(!findItem(scenes, "sceneReorderDialog")->isVisible());
        QCOMPARE(recallCount(*sim), 0);

        // Dropped on another cell, the page asks for confirmation before anything is sent.
        holdAndDrag(scenes, 3, 8);
        QQuickItem* dialog = findItem(scenes, "sceneReorderDialog");
        QTRY_VERIFY(dialog->isVisible());
        saveScreenshot(shell->view.get(), "controls_scene_reorder");
        clickItem(shell->view.get(), findItem(dialog, "dialogOkButton"));
        QVERIFY(waitForLine(*sim, setLine("\\\\this\\Node\\Presets\\SV\\MoveSceneSource\\f", "4")));
        QVERIFY(waitForLine(*sim, setLine("\\\\this\\Node\\Presets\\SV\\MoveSceneDestination\\f", "9")));
        QVERIFY(waitForLine(*sim, setLine("\\\\this\\Node\\Presets\\SV\\MoveScene\\f", "1")));
        // The app is marked busy as soon as the move has been requested.
        QCOMPARE(shell->root()->property("appBusyState").toInt(), 1);
        const QStringList lines = sim->receivedLines();
        // The destination is written before the move trigger, so the processor knows the target
        // when the move starts.
        QVERIFY(lines.indexOf(setLine("\\\\this\\Node\\Presets\\SV\\MoveSceneDestination\\f", "9"))
                < lines.indexOf(setLine("\\\\this\\Node\\Presets\\SV\\MoveScene\\f", "1")));

        // Running: no recall yet.
        QTest::qWait(300);
        QCOMPARE(recallCount(*sim), 0);
        // A report that the move is running triggers no recall; only the report that follows it,
        // when the move is done, does.
        sim->setValue(MoveSceneSv, "1");
        QTest::qWait(100);
        QCOMPARE(recallCount(*sim), 0);
        sim->setValue(MoveSceneSv, "0");
        QVERIFY(waitForLine(*sim, RecallLine9));
        // A later idle report recalls nothing more.
        sim->setValue(MoveSceneSv, "1");
        sim->setValue(MoveSceneSv, "0");
        QTest::qWait(300);
        QCOMPARE(countLines(*sim, RecallLine9), 1);
        QCOMPARE(recallCount(*sim), 1);

        // Once the reorder message has gone, a click recalls its slot.
        QQuickItem* busy = findItem(scenes, "sceneReorderBusyDialog");
        // The busy message may already have closed on its own; if not, its close timer is fired
        // now.
        if (busy->isVisible())
            QVERIFY(fireCloseTimer(busy, 3000)); // its three seconds, played at once
        QVERIFY(!busy->isVisible());
        // Cell 6 is slot 7, so the recall line carries "7".
        clickItem(shell->view.get(), findItem(scenes, "sceneCell6"));
        QVERIFY(waitForLine(*sim, setLine("\\\\this\\Config\\ScenePresets\\SV\\RecallScenePreset\\f", "7")));
    }

    // The pop-ups' faders write both aux outputs, first then second, and the
    // pop-ups close on Escape and when the processor turns busy.
    void popupFadersWriteTheirLevels()
    {
        // Values away from the positions clicked below, so that each click sends.
        sim->setValue(QStringLiteral("\\\\this\\Config\\BassManager\\SV\\TargetSPL"), "70");
        // Both aux outputs start at 500, away from the value the click at 45% selects below.
        for (int output = 1; output <= 2; ++output)
            sim->setValue(QStringLiteral("\\\\this\\Config\\TalentStrip_23_24\\SV\\Output_%1_Mid_Frequency").arg(output),
                          "500");
        QQuickItem* page = open(4);
        QVERIFY(page);
        QQuickItem* panel = findItem(page, "controlsMasterPanel");

        clickItem(shell->view.get(), findItem(panel, "settingsButton"));
        QQuickItem* settings = item("controlSettingsPopup");
        QTRY_VERIFY(settings->property("opened").toBool());
        QTest::qWait(200);
        saveScreenshot(shell->view.get(), "controls_settings_popup");
        sim->clearReceivedLines();
        // The text returned is that of the position the fader took; 62.5% reads "85.0", which
        // differs from the 70 set above.
        const QString reference = clickFader("resetLevelSlider", 62.5);
        QVERIFY(waitForLine(*sim, setLine("\\\\this\\Config\\BassManager\\SV\\TargetSPL\\f", reference)));
        QCOMPARE(valueAt("resetLevelSlider", 62.5), QStringLiteral("85.0"));
        clickItem(shell->view.get(), item("controlSettingsPopupClose"));
        QTRY_VERIFY(!settings->property("opened").toBool());
        // Escape closes it as well.
        clickItem(shell->view.get(), findItem(panel, "settingsButton"));
        QTRY_VERIFY(settings->property("opened").toBool());
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!settings->property("opened").toBool());

        clickItem(shell->view.get(), findItem(panel, "auxButton"));
        QQuickItem* aux = item("controlAuxPopup");
        QTRY_VERIFY(aux->property("opened").toBool());
        QTest::qWait(200);
        saveScreenshot(shell->view.get(), "controls_aux_popup");
        // The fader's own mapping gives 1.00e+3 at 45% and 0.00 at 50%. These checks fix the
        // scales before the clicks.
        QCOMPARE(valueAt("auxMidFreqSlider", 45), QStringLiteral("1.00e+3"));
        QCOMPARE(valueAt("auxLowLevelSlider", 50), QStringLiteral("0.00"));
        sim->clearReceivedLines();
        const QString frequency = clickFader("auxMidFreqSlider", 45);
        QVERIFY(waitForLine(*sim, talentLine(2, "Mid_Frequency", frequency)));
        const QStringList lines = sim->receivedLines();
        QVERIFY(lines.indexOf(talentLine(1, "Mid_Frequency", frequency)) >= 0);
        // The two aux outputs are written in order, output 1 first.
        QVERIFY(lines.indexOf(talentLine(1, "Mid_Frequency", frequency))
                < lines.indexOf(talentLine(2, "Mid_Frequency", frequency)));
        const QString level = clickFader("auxLevelSlider", 60);
        QVERIFY(waitForLine(*sim, talentLine(1, "InLevelGain", level)));
        QVERIFY(waitForLine(*sim, talentLine(2, "InLevelGain", level)));

        // A reported +12 dB puts the low-shelf fader at the top.
        sim->setValue(QStringLiteral("\\\\this\\Config\\TalentStrip_23_24\\SV\\Output_1_LowShelf_Gain"), "12");
        QQuickItem* low = item("auxLowLevelSlider");
        // +12 dB, the top of the low-shelf range, maps to 100 on the fader's control law.
        QTRY_COMPARE(propertyOf(low, "sliderControlLaw", "value").toDouble(), 100.0);

        // A busy processor closes the open pop-up.
        sim->setValue(BusySv, "1");
        QTRY_VERIFY(!aux->property("opened").toBool());
    }

private:
    // Logs in as the administrator in a layout; the controls screen comes first.
    QQuickItem* open(int configuration)
    {
        // The layout is set before the login, so the controller reads it while it connects.
        sim->setValue(ConfigurationSv, QString::number(configuration));
        settleAndClear(*sim);
        // Each failure returns nullptr, so the caller's QVERIFY(page) fails the test.
        if (!shell->enter(2, DeviceAddress))
            return nullptr;
        // The waits run in order: the controls screen is current, the controller holds the
        // requested layout, and the loading cover has gone.
        if (!QTest::qWaitFor([&] { return shell->screenId() == 2; }, testsupport::WaitMs)
            || !QTest::qWaitFor([&] { return Controller::instance()->config() == configuration; }, testsupport::WaitMs)
            || !QTest::qWaitFor([&] { return !item("bgLoading")->isVisible(); }, testsupport::WaitMs))
            return nullptr;
        QQuickItem* page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = shell->currentPage("page_2")) != nullptr; }, testsupport::WaitMs);
        return page;
    }

    QQuickItem* showScenes(QQuickItem* page)
    {
        // Page dot 1 swipes to the scene page.
        clickItem(shell->view.get(), findItem(page, "controlsPageDot1"));
        QQuickItem* scenes = findItem(page, "controlsScenePage");
        // The swipe view slides the page in; clicks wait until it rests.
        qreal last = -1;
        (void)QTest::qWaitFor([&] {
            const qreal x = scenes->mapToScene(QPointF(0, 0)).x();
            // The page counts as still when x is within 1 px of 0 and unchanged since the previous
            // sample. One is added to both values because qFuzzyCompare cannot compare against 0.
            const bool still = qAbs(x) < 1 && qFuzzyCompare(x + 1, last + 1);
            last = x;
            // Samples are taken 50 ms apart, so "unchanged" spans a real interval.
            QTest::qWait(50);
            return still;
        }, testsupport::WaitMs);
        return scenes;
    }

    // Presses a scene cell until the page starts its drag, moves to another and
    // lets go there.
    void holdAndDrag(QQuickItem* scenes, int fromCell, int toCell)
    {
        QQuickItem* from = findItem(scenes, QStringLiteral("sceneCell%1").arg(fromCell));
        QQuickItem* to = findItem(scenes, QStringLiteral("sceneCell%1").arg(toCell));
        QVERIFY(from && to);
        // Presses and releases at the centres of the two cells, in scene coordinates.
        const QPoint start = from->mapToScene(QPointF(from->width() / 2, from->height() / 2)).toPoint();
        const QPoint end = to->mapToScene(QPointF(to->width() / 2, to->height() / 2)).toPoint();
        QTest::mousePress(shell->view.get(), Qt::LeftButton, Qt::NoModifier, start);
        // The button is held until the page reports a drag, which covers the hold time without a
        // fixed sleep.
        QTRY_VERIFY(scenes->property("dragging").toBool());
        // Ten intermediate moves, so the page sees motion across the cells in between rather than
        // a jump.
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(shell->view.get(), start + (end - start) * step / 10);
        // The release waits until the page has taken the target as its destination slot.
        QTRY_COMPARE(scenes->property("destinationSlot").toInt(), toCell);
        QTest::mouseRelease(shell->view.get(), Qt::LeftButton, Qt::NoModifier, end);
        QTRY_VERIFY(!scenes->property("dragging").toBool());
    }

    // Clicks a fader's groove at a position and returns the value text sent for
    // the position the fader took.
    QString clickFader(const char* name, double percent)
    {
        QQuickItem* slider = item(name);
        QQuickItem* law = findItem(slider, "sliderControlLaw");
        QVariant coordinate;
        // The fader's own coordinateOf gives the vertical coordinate for a percentage; the click
        // lands at the horizontal centre of its groove.
        QMetaObject::invokeMethod(law, "coordinateOf", Q_RETURN_ARG(QVariant, coordinate), Q_ARG(QVariant, percent));
        QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier,
                          law->mapToScene(QPointF(law->width() / 2, coordinate.toDouble())).toPoint());
        // Reads back the value the fader took, so the text matches the sent line even if the fader
        // settled off the clicked percentage.
        return valueAt(name, law->property("value").toDouble());
    }

    QString valueAt(const char* name, double percent)
    {
        QQuickItem* slider = item(name);
        QVariant value;
        QVariant text;
        // The fader's positionToValue and then valueText, so the text has the same format as the
        // value the page sends.
        QMetaObject::invokeMethod(slider, "positionToValue", Q_RETURN_ARG(QVariant, value), Q_ARG(QVariant, percent));
        QMetaObject::invokeMethod(slider, "valueText", Q_RETURN_ARG(QVariant, text), Q_ARG(QVariant, value));
        return text.toString();
    }

    // Pop-ups live in the window's overlay, beside the main window item.
    QQuickItem* item(const QString& name) const { return findItem(shell->view->contentItem(), name); }

};

// Runs the test object under the standard QtTest entry point.
QTEST_MAIN(TestControlsPage)
#include "tst_controlspage.moc"
