/*
 * Drives the user EQ, room EQ (tuning) and signal generator QML pages through real mouse and key
 * events, and checks the command lines the simulated processor `sim` receives ("sub", "set" and
 * "bump" lines) alongside what the pages show. `sim` and `shell` come from PageTest and are shared
 * by every test. `init` puts the processor back to configuration 3 and clears its record of lines,
 * and `cleanup` logs out and fails on any warning left over. The private helpers log in, move to a
 * screen and wait until its page is at rest with the first channel drawn, because clicks made
 * earlier go to the swipe animation or the "Loading channel" dialog. A typical test opens a page,
 * selects a row, waits for that row's subscriptions, clears the record, acts, and then compares
 * the lines received.
 */
#include "controller.h"
#include "pagetest.h"
#include "peq/peqcurveplotter.h"
#include "peq/peqgraphitem.h"

#include <QJSValue>
#include <QtTest>

using namespace testsupport;

namespace {

// Builds a user-EQ band SV path. For example, userBand(18, 1, "Frequency") gives
// \\this\Config\UserEQ\SV\Channel_18_Band_1_Frequency, and the tests append "\f" or "\step" to it.
QString userBand(int channel, int band, const char* name)
{
    return QStringLiteral(R"(\\this\Config\UserEQ\SV\Channel_%1_Band_%2_%3)").arg(channel).arg(band).arg(QLatin1String(name));
}
// Builds a room-EQ band SV path under a strip, such as
// \\this\Config\Mono_Strip_1\SV\RoomEQ_Band_12_Type.
QString roomBand(const QString& strip, int band, const char* name)
{
    return QStringLiteral(R"(\\this\Config\%1\SV\RoomEQ_Band_%2_%3)").arg(strip).arg(band).arg(QLatin1String(name));
}
// Builds a plain SV path under a strip. The two-argument arg() fills %1 and %2 in one pass, so a
// strip name holding "%2" is not substituted again.
QString stripSv(const QString& strip, const char* name)
{
    return QStringLiteral(R"(\\this\Config\%1\SV\%2)").arg(strip, QLatin1String(name));
}
// The five SVs every band has. The tests wait for a subscription to each one before treating a
// band as loaded.
const char* const BandParameters[] = {"Frequency", "Gain", "Q", "Slope", "Type"};

// Whether the tuning slider named shows (it is built at its field's first edit).
bool sliderShown(QQuickItem* page, const QString& name)
{
    // A slider not yet created (null) counts as not shown, the same as a hidden one.
    QQuickItem* slider = findItem(page, name);
    return slider && slider->isVisible();
}

} // namespace

// The user EQ, room EQ and signal generator pages driven like a user
// against the simulated processor.
class TestEqPages : public PageTest
{
    Q_OBJECT
private slots:
    // Runs once before all tests and prepares the shared shell and simulator.
    void initTestCase()
    {
        startPageTest();
    }

    void init()
    {
        // Some tests switch to another configuration, so each test starts again from 3. Clearing
        // the record afterwards means exact checks such as setLines and countLines see only this
        // test's own traffic.
        sim->setValue(ConfigurationSv, "3");
        settleAndClear(*sim);
    }

    void cleanup()
    {
        // The wizard comes with the calibration pages; its missing file is expected here.
        shell->warnings->messages = shell->warnings->messages.filter(QRegularExpression("^((?!AutoEqStart).)*$"));
        // Qt warnings of other threads are not checked here: the FTP worker
        // reports each session's end as critical when the next one starts.
        (void)shell->leave();
        // The next test logs in again, so the TCP session must be fully closed first.
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        // Any warning other than the filtered ones fails the test, and all messages are printed.
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    // Configuration 3: row 17 (the first sub) is user EQ channel 18; fields,
    // arrows, type, bypass and flatten write that channel's SVs.
    void userEqEditsTheRowsChannel()
    {
        QQuickItem* page = openUserEq();
        QVERIFY(page);
        // Opening the page subscribes the first channel before any row is chosen.
        QVERIFY(waitForLine(*sim, subLine(userBand(1, 1, "Frequency"))));
        // Rows are numbered from 0, and in configuration 3 row 17 maps to user EQ channel 18.
        selectRow(page, 17);
        for (const char* name : BandParameters)
            QVERIFY2(waitForLine(*sim, subLine(userBand(18, 1, name))), name);
        QQuickItem* field = findItem(page, "freqRowField");
        // The processor's current frequency is shown with one decimal.
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("40.0"));

        // Typed at a person's pace while values keep arriving; Enter, then focus loss.
        settleAndClear(*sim);
        typeInto(field, "1000");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        // A field edit is written to the SV path with "\f" appended, carrying the typed text as
        // the value.
        const QString freq = setLine(userBand(18, 1, "Frequency") + "\\f", "1000");
        QVERIFY(waitForLine(*sim, freq));
        // Moving focus to another field after Enter must not write the frequency a second time.
        click(findItem(page, "gainRowField"));
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        // Gives a duplicate write 200 ms to arrive before the count is checked.
        QTest::qWait(200);
        QCOMPARE(countLines(*sim, freq), 1);
        // After the write, the field shows the stored value in its own one-decimal format.
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("1000.0"));

        // A click steps by one; held, once a second 1, 2, 3, 4, 3.
        settleAndClear(*sim);
        QQuickItem* up = findItem(page, "freqRowUp");
        click(up);
        const QString step = userBand(18, 1, "Frequency") + "\\step";
        // A single click sends a relative "+1" on the "\step" path rather than a new frequency.
        QVERIFY(waitForLine(*sim, requestLine("bump", step, "+1")));
        // Clears the click's line, so the bump lines below come only from the held press.
        settleAndClear(*sim);
        QVERIFY(holdAndTick(shell->view.get(), up, 5));
        const auto bumpCount = [this] { return sim->receivedLines().filter(QRegularExpression("^bump ")).size(); };
        // Waits until at least five bumps have arrived. Only the first five are compared exactly,
        // because the press may tick again before release.
        QTRY_VERIFY(bumpCount() >= 5);
        const QStringList bumps = sim->receivedLines().filter(QRegularExpression("^bump "));
        const QStringList expectedBumps = {requestLine("bump", step, "1"), requestLine("bump", step, "2"),
                                           requestLine("bump", step, "3"), requestLine("bump", step, "4"),
                                           requestLine("bump", step, "3")};
        QVERIFY2(bumps.mid(0, 5) == expectedBumps, qPrintable(bumps.join('\n')));
        // A held press sends only the absolute step sizes, never the relative form of a single
        // click.
        QVERIFY(!bumps.contains(requestLine("bump", step, "+1")));

        // Low Shelf: the third row becomes the slope once the type comes back.
        settleAndClear(*sim);
        chooseType(page, 1);
        // The combo's entry index is written as the type value ("1" here).
        QVERIFY(waitForLine(*sim, setLine(userBand(18, 1, "Type") + "\\f", "1")));
        // The row label changes only after the written type is read back from the processor, so
        // QTRY waits for it.
        QTRY_COMPARE(propertyOf(page, "qRowName", "text").toString(), QStringLiteral("Slope"));
        // The slope value shown here is the processor's, formatted with one decimal.
        QTRY_COMPARE(propertyOf(page, "qRowField", "text").toString(), QStringLiteral("6.0"));
        QVERIFY(findItem(page, "gainRow")->isVisible());
        // Lowpass hides gain and slope.
        chooseType(page, 3);
        QVERIFY(waitForLine(*sim, setLine(userBand(18, 1, "Type") + "\\f", "3")));
        // QTRY because the rows hide only once type 3 comes back from the processor.
        QTRY_VERIFY(propertyOf(page, "gainRow", "visible") == QVariant(false));
        QVERIFY(!findItem(page, "qRow")->isVisible());

        // Bypass toggles on the channel's "$" SV; Flat writes 1.
        settleAndClear(*sim);
        click(findItem(page, "bypassEqButton"));
        // Bypass is written on the "\$" form of the SV, not "\f", and the first click sends 1.
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\UserEQ\SV\Channel_18_UserEQBypass\$)", "1")));
        // The bypass overlay follows the value read back, not the click.
        QTRY_VERIFY(propertyOf(page, "bypassLayer", "visible").toBool());
        click(findItem(page, "bypassEqButton"));
        // The second click toggles the value back to 0.
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\UserEQ\SV\Channel_18_UserEQBypass\$)", "0")));
        click(findItem(page, "flatButton"));
        // Flatten is a one-shot write of 1 on its own SV.
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\UserEQ\SV\Channel_18_Flatten\f)", "1")));
        saveScreenshot(shell->view.get(), "user_eq_channel_18");
    }

    // Copy EQ on one row and paste it on another moves exactly the bands' values.
    void userEqCopiesBandsAndChannels()
    {
        // Seeds channel 18 with distinct values per band, so any mix-up shows. Band b has gain
        // b-4.5 (band 1 is -3.5, band 8 is +3.5), frequency 100*b and Q 0.5*b.
        for (int b = 1; b <= 8; ++b) {
            sim->setValue(userBand(18, b, "Gain"), QString::number(b - 4.5));
            sim->setValue(userBand(18, b, "Frequency"), QString::number(100 * b));
            sim->setValue(userBand(18, b, "Q"), QString::number(0.5 * b));
            sim->setValue(userBand(18, b, "Slope"), "6");
            sim->setValue(userBand(18, b, "Type"), "0");
        }
        QQuickItem* page = openUserEq();
        QVERIFY(page);
        selectRow(page, 17);
        // The last band's Type subscription marks the whole channel as loaded.
        QVERIFY(waitForLine(*sim, subLine(userBand(18, 8, "Type"))));
        QQuickItem* pasteBand = findItem(page, "pasteBandButton");
        QQuickItem* pasteEq = findItem(page, "pasteEqButton");
        // Both paste buttons stay disabled while nothing has been copied.
        QVERIFY(!pasteBand->isEnabled());
        QVERIFY(!pasteEq->isEnabled());
        // Gives the loaded values time to reach the page before they are copied.
        QTest::qWait(300);
        click(findItem(page, "copyEqButton"));
        QTRY_VERIFY(pasteEq->isEnabled());
        // The clipboard holds one kind of copy at a time, so copying the EQ does not enable band
        // paste.
        QVERIFY(!pasteBand->isEnabled());

        // Row 0 is channel 1, the paste target.
        selectRow(page, 0);
        QVERIFY(waitForLine(*sim, subLine(userBand(1, 8, "Type"))));
        QTest::qWait(300);
        settleAndClear(*sim);
        click(pasteEq);
        // Lists the writes in the order the paste must send them: for each band, frequency, gain,
        // Q, slope, then type.
        QStringList expected;
        for (int b = 1; b <= 8; ++b) {
            expected << setLine(userBand(1, b, "Frequency") + "\\f", QString::number(100 * b))
                     << setLine(userBand(1, b, "Gain") + "\\f", QString::number(b - 4.5))
                     << setLine(userBand(1, b, "Q") + "\\f", QString::number(0.5 * b))
                     << setLine(userBand(1, b, "Slope") + "\\f", "6")
                     << setLine(userBand(1, b, "Type") + "\\f", "0");
        }
        // Waits for the last write, then allows 200 ms for any extra write, so the exact
        // comparison also catches duplicates.
        QVERIFY(waitForLine(*sim, expected.last()));
        QTest::qWait(200);
        // Order and count must match exactly: the paste writes no other SV.
        QCOMPARE(setLines(*sim), expected);

        // The curve of channel 1 now shows band 8's +3.5 dB.
        QQuickItem* graph = findItem(page, "eqGraph");
        // Control point 7 is band 8, whose pasted gain is +3.5 dB.
        QTRY_VERIFY(graph->property("controlPoints").toList().value(7).toPointF().y() > 1);
        saveScreenshot(shell->view.get(), "user_eq_pasted");

        // One band: band 3 of row 17 onto band 2 of row 0.
        selectRow(page, 17);
        QVERIFY(waitForLine(*sim, subLine(userBand(18, 8, "Type"))));
        // Band buttons are numbered from 0, so bandButton_2 is band 3, whose seeded values are 300
        // Hz, 3-4.5 = -1.5 dB and Q 0.5*3 = 1.5.
        click(findItem(page, "bandButton_2"));
        QTest::qWait(300);
        click(findItem(page, "copyBandButton"));
        // A band copy replaces the EQ copy, so only band paste is enabled now.
        QTRY_VERIFY(pasteBand->isEnabled());
        QVERIFY(!pasteEq->isEnabled());
        selectRow(page, 0);
        // bandButton_1 selects band 2 of channel 1 as the target.
        click(findItem(page, "bandButton_1"));
        QTest::qWait(300);
        settleAndClear(*sim);
        click(pasteBand);
        // Band 3's values, written to band 2 of channel 1 in the same order as an EQ paste.
        const QStringList band = {setLine(userBand(1, 2, "Frequency") + "\\f", "300"),
                                  setLine(userBand(1, 2, "Gain") + "\\f", "-1.5"),
                                  setLine(userBand(1, 2, "Q") + "\\f", "1.5"),
                                  setLine(userBand(1, 2, "Slope") + "\\f", "6"),
                                  setLine(userBand(1, 2, "Type") + "\\f", "0")};
        QVERIFY(waitForLine(*sim, band.last()));
        QTest::qWait(200);
        // Nothing other than the five writes of band 2 may be sent.
        QCOMPARE(setLines(*sim), band);
    }

    // Re-clicking the selected row redraws it behind "Loading channel".
    void userEqReloadsTheSelectedRow()
    {
        QQuickItem* page = openUserEq();
        QVERIFY(page);
        QQuickItem* dialog = findItem(page, "eqNotification");
        // Row 0 is already the selected row after opening, so this click reloads it.
        click(findItem(page, "eqRow_0"));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(findItem(dialog, "dialogMessage")->property("text").toString(), QStringLiteral("Loading channel"));
        // The dialog must close again on its own once the channel is drawn.
        QVERIFY(waitDialogClosed(dialog));
        // The graph follows the processor's band values.
        QQuickItem* graph = findItem(page, "eqGraph");
        // A value changed on the processor side, with no click, must still move control point 3,
        // which is band 4.
        sim->setValue(userBand(1, 4, "Gain"), "12");
        QTRY_VERIFY(graph->property("controlPoints").toList().value(3).toPointF().y() > graph->height() * 0.25);
        saveScreenshot(shell->view.get(), "user_eq_curve");
    }

    // The room EQ, tuning values and bypass of each row are its strip's.
    void tuningPageUsesTheRowsStrip_data()
    {
        // Each row gives a configuration, a row index and the strip whose SVs that row must use.
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("strip");
        QTest::newRow("1: last sub") << 1 << 23 << "Sub_Strip_4";
        QTest::newRow("2: second sub") << 2 << 21 << "Sub_Strip_2";
        QTest::newRow("3: first full range") << 3 << 3 << "Mono_Strip_1";
        QTest::newRow("4: last bi-amp") << 4 << 2 << "Biamp_Strip_3";
        QTest::newRow("5: first sub") << 5 << 10 << "Sub_Strip_1";
        QTest::newRow("6: last bi-amp") << 6 << 9 << "Biamp_Strip_10";
    }

    void tuningPageUsesTheRowsStrip()
    {
        QFETCH(int, config);
        QFETCH(int, row);
        QFETCH(QString, strip);
        // Set before opening, so the page starts with this configuration's row layout.
        sim->setValue(ConfigurationSv, QString::number(config));
        QQuickItem* page = openTuning();
        QVERIFY(page);
        selectRow(page, row);
        for (const char* name : BandParameters)
            QVERIFY2(waitForLine(*sim, subLine(roomBand(strip, 1, name))), name);
        // Waiting for band 12's Type subscription covers the room EQ bands beyond the first.
        QVERIFY(waitForLine(*sim, subLine(roomBand(strip, 12, "Type"))));
        // The tuning values and bypass SVs of the strip must also be subscribed.
        for (const char* name : {"SpeakerLevelGain", "SpeakerLevelPolarity", "RoomDelayTime", "LimiterThreshold", "ChannelBypassEQ"})
            QVERIFY2(waitForLine(*sim, subLine(stripSv(strip, name))), name);
        // This text appears in a path only when stripSv or roomBand gets an empty strip name, so
        // no row may produce one.
        QVERIFY(sim->receivedLines().filter(QStringLiteral(R"(\Config\\SV\)")).isEmpty());
        settleAndClear(*sim);
        QQuickItem* field = findItem(page, "gainRowField");
        typeInto(field, "-3");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        // The gain field of the tuning page writes room EQ band 1 of the row's strip.
        QVERIFY(waitForLine(*sim, setLine(roomBand(strip, 1, "Gain") + "\\f", "-3")));
    }

    void tuningControlsWriteTheStrip()
    {
        const QString strip = QStringLiteral("Mono_Strip_1");
        QQuickItem* page = openTuning();
        QVERIFY(page);
        // In configuration 3, row 3 is Mono_Strip_1 (see the data table above).
        selectRow(page, 3);
        QVERIFY(waitForLine(*sim, subLine(stripSv(strip, "SpeakerLevelGain"))));
        // Gives the strip's values time to reach the fields before typing starts.
        QTest::qWait(300);
        settleAndClear(*sim);

        QQuickItem* level = findItem(page, "levelControlField");
        typeInto(level, "-10");
        // The slider shows while typing, before Enter.
        QTRY_VERIFY(sliderShown(page, "levelControlSlider"));
        saveScreenshot(shell->view.get(), "system_tuning_level_popup");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(stripSv(strip, "SpeakerLevelGain") + "\\f", "-10")));
        // Enter both writes the value and closes the slider.
        QTRY_VERIFY(!sliderShown(page, "levelControlSlider"));

        typeInto(findItem(page, "delayControlField"), "12.5");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(stripSv(strip, "RoomDelayTime") + "\\f", "12.5")));

        // Emptied: the whole part of the minimum.
        QQuickItem* limiter = findItem(page, "limiterControlField");
        click(limiter);
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shell->view.get(), Qt::Key_Backspace);
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        // An emptied limiter field is sent as -60 rather than as an empty value.
        QVERIFY(waitForLine(*sim, setLine(stripSv(strip, "LimiterThreshold") + "\\f", "-60")));

        QQuickItem* polarity = findItem(page, "polarityButton");
        // The button's text shows the current polarity, and a click writes the other state.
        QCOMPARE(polarity->property("text").toString(), QStringLiteral("Normal"));
        click(polarity);
        QVERIFY(waitForLine(*sim, setLine(stripSv(strip, "SpeakerLevelPolarity") + "\\f", "1")));
        // The label changes only when the written 1 is read back.
        QTRY_COMPARE(polarity->property("text").toString(), QStringLiteral("Invert"));

        // The row's "Eq" marker and the Bypass EQ button show one value.
        QQuickItem* marker = findItem(page, "eqMarker_3");
        // The marker is shown while the strip's EQ is not bypassed.
        QTRY_VERIFY(marker->isVisible());
        click(findItem(page, "bypassEqButton"));
        // Channel bypass is written on the "\$" form of the SV.
        QVERIFY(waitForLine(*sim, setLine(stripSv(strip, "ChannelBypassEQ") + "\\$", "1")));
        QTRY_VERIFY(!marker->isVisible());
        saveScreenshot(shell->view.get(), "system_tuning");

        // The calibration warning, then the wizard, once.
        click(findItem(page, "autoCalibrationButton"));
        QQuickItem* dialog = findItem(page, "autoCalibrationDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(findItem(dialog, "dialogMessage")->property("text").toString(),
                 QStringLiteral("Please do not run Auto Calibration from any other instance of the application"));
        // The wizard is loaded only after the warning is accepted.
        click(findItem(dialog, "dialogOkButton"));
        QTRY_VERIFY(!dialog->isVisible());
        QQuickItem* loader = shell->item("autoEqLoader");
        // The wizard's source file may not exist here. cleanup filters its warning.
        QVERIFY(loader->property("source").toUrl().toString().endsWith(QStringLiteral("autoeq/AutoEqStart.qml")));
        // Unloads the wizard so it does not cover the page in later checks.
        shell->call("unLoadAutoEq");
    }

    // A tuning edit ends on a click elsewhere (the graph, a button) or Tab as
    // on Enter, and its popup goes with it; an emptied field shows the value.
    void tuningEditsEndWhereAPersonExpects()
    {
        const QString strip = QStringLiteral("Mono_Strip_1");
        // Seeds the limiter so that the emptied field later has a known -60 to fall back to.
        sim->setValue(stripSv(strip, "LimiterThreshold"), "-60");
        QQuickItem* page = openTuning();
        QVERIFY(page);
        selectRow(page, 3);
        QVERIFY(waitForLine(*sim, subLine(stripSv(strip, "LimiterThreshold"))));
        // Lets the strip's values arrive before the focus and key checks start.
        QTest::qWait(300);
        settleAndClear(*sim);

        // Typed while the processor's level keeps changing, then a click on the graph.
        QQuickItem* level = findItem(page, "levelControlField");
        click(level);
        QTRY_VERIFY(level->hasActiveFocus());
        QTRY_VERIFY(sliderShown(page, "levelControlSlider"));
        // Selects the field's text, so the typed characters replace it.
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        int tick = 0;
        for (const QChar c : QStringLiteral("-20")) {
            // Alternates the processor's level while each key is typed: tick 1 gives -1-1 = -2,
            // tick 2 gives -1-0 = -1, tick 3 gives -2. The typed text must not be overwritten by
            // these updates.
            sim->setValue(stripSv(strip, "SpeakerLevelGain"), QString::number(-1 - (++tick % 2)));
            QTest::keyClick(shell->view.get(), c.toLatin1());
            QTest::qWait(200);
        }
        QCOMPARE(level->property("text").toString(), QStringLiteral("-20"));
        QQuickItem* graph = findItem(page, "eqGraph");
        // Clicks 8 px inside the graph's bottom-left corner, a spot with no band handle, to end
        // the edit there.
        QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier,
                          graph->mapToScene(QPointF(8, graph->height() - 8)).toPoint());
        const QString levelSet = setLine(stripSv(strip, "SpeakerLevelGain") + "\\f", "-20");
        QVERIFY(waitForLine(*sim, levelSet));
        QTRY_VERIFY(!sliderShown(page, "levelControlSlider"));
        QVERIFY(!level->hasActiveFocus());
        // Once committed, the field changes from the typed text to the one-decimal display.
        QTRY_COMPARE(level->property("text").toString(), QStringLiteral("-20.0"));
        // The slider is built once: the next edit shows the same one.
        const QPointer<QQuickItem> levelSlider = findItem(page, "levelControlSlider");
        QVERIFY(levelSlider);
        click(level);
        QTRY_VERIFY(sliderShown(page, "levelControlSlider"));
        QCOMPARE(findItem(page, "levelControlSlider"), levelSlider.data());
        // Escape closes the popup. The single-line check at the end shows that it wrote nothing.
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!sliderShown(page, "levelControlSlider"));

        // Tab sends and moves on to the next tuning field, which opens its popup.
        QQuickItem* delay = findItem(page, "delayControlField");
        typeInto(delay, "33.5");
        // Tab commits the delay edit, as Enter does.
        QTest::keyClick(shell->view.get(), Qt::Key_Tab);
        QVERIFY(waitForLine(*sim, setLine(stripSv(strip, "RoomDelayTime") + "\\f", "33.5")));
        QQuickItem* limiter = findItem(page, "limiterControlField");
        QTRY_VERIFY(limiter->hasActiveFocus());
        QTRY_VERIFY(sliderShown(page, "limiterControlSlider"));
        // Moving to the next field closes the previous field's popup.
        QVERIFY(!sliderShown(page, "delayControlSlider"));
        saveScreenshot(shell->view.get(), "system_tuning_tab_to_limiter");

        // Emptied, then a click on Copy Band: the popup closes, the button acts
        // and the field shows the processor's -60 it already had.
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shell->view.get(), Qt::Key_Backspace);
        click(findItem(page, "copyBandButton"));
        QTRY_VERIFY(!sliderShown(page, "limiterControlSlider"));
        // The clipboard's type changing to 3 shows that the Copy Band click went through while the
        // popup was open.
        QTRY_COMPARE(int(Controller::instance()->clipboard()->clipType()), 3);
        // The emptied field falls back to the processor's seeded value instead of sending one.
        QCOMPARE(limiter->property("text").toString(), QStringLiteral("-60.0"));
        QTest::qWait(300);
        // Across the Escape, the Tab and the Copy Band click, the level was written only once.
        QCOMPARE(countLines(*sim, levelSet), 1);
        saveScreenshot(shell->view.get(), "system_tuning_after_copy_band");
    }

    // Tab from a band field to a tuning field opens its slider over the band
    // fields; a click where one of them was a moment ago closes the slider and
    // writes nothing, the next click goes to the field. Once the tuning field
    // itself is pressed, the slider takes presses.
    void tuningPopupTakesNoClickMeantForAField_data()
    {
        // The number of Tab presses from the Q field to each tuning field: 1 for level, 2 for
        // delay, 3 for limiter.
        QTest::addColumn<int>("tabs");
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("sv");
        QTest::newRow("level") << 1 << "levelControl" << "SpeakerLevelGain";
        QTest::newRow("delay") << 2 << "delayControl" << "RoomDelayTime";
        QTest::newRow("limiter") << 3 << "limiterControl" << "LimiterThreshold";
    }
    void tuningPopupTakesNoClickMeantForAField()
    {
        QFETCH(int, tabs);
        QFETCH(QString, control);
        QFETCH(QString, sv);
        const QString strip = QStringLiteral("Mono_Strip_1");
        // Seeds the level before the page opens.
        sim->setValue(stripSv(strip, "SpeakerLevelGain"), "-120");
        QQuickItem* page = openTuning();
        QVERIFY(page);
        selectRow(page, 3);
        QVERIFY(waitForLine(*sim, subLine(stripSv(strip, "LimiterThreshold"))));
        settleAndClear(*sim);

        QQuickWindow* window = shell->view.get();
        QQuickItem* field = findItem(page, control + "Field");
        // Reaches the tuning field from qRowField by keyboard, which is the path that opens the
        // slider over the band fields.
        const auto tabToField = [&] {
            click(findItem(page, "qRowField"));
            QTRY_VERIFY(findItem(page, "qRowField")->hasActiveFocus());
            for (int i = 0; i < tabs; ++i)
                QTest::keyClick(window, Qt::Key_Tab);
            QTRY_VERIFY(field->hasActiveFocus());
            QTRY_VERIFY(sliderShown(page, control + "Slider"));
        };
        // Each band field, slider and button the slider lies over, pressed
        // where both are.
        int covered = 0;
        // Each entry is tried with a freshly opened popup, because the previous click closed it.
        for (const char* name : {"freqRowField", "gainRowField", "qRowField", "freqRowSlider", "gainRowSlider",
                                 "qRowSlider", "bypassEqButton", "copyBandButton", "copyEqButton"}) {
            QQuickItem* target = findItem(page, QLatin1String(name));
            QVERIFY2(target, name);
            tabToField();
            QQuickItem* popup = findItem(page, control + "Popup");
            // The overlap of popup and target in scene coordinates. The clicks go to its centre,
            // the point where both are.
            const QRectF both = popup->mapRectToScene(QRectF(0, 0, popup->width(), popup->height()))
                    .intersected(target->mapRectToScene(QRectF(0, 0, target->width(), target->height())));
            // A target the popup does not cover proves nothing, so its popup is closed with Escape
            // and the target is skipped.
            if (both.isEmpty()) {
                QTest::keyClick(window, Qt::Key_Escape);
                continue;
            }
            ++covered;
            // Only one screenshot per control, taken while the popup lies over the Q field.
            if (qstrcmp(name, "qRowField") == 0)
                saveScreenshot(window, "system_tuning_tab_to_" + control);
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, both.center().toPoint());
            QTRY_VERIFY2(!sliderShown(page, control + "Slider"), name);
            // The first click also takes focus away from the tuning field.
            QVERIFY2(!field->hasActiveFocus(), name);
            // The next click reaches the field.
            if (target->property("cursorPosition").isValid()) {
                QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, both.center().toPoint());
                QTRY_VERIFY2(target->hasActiveFocus(), name);
                QTest::keyClick(window, Qt::Key_Escape);
            }
        }
        // Fails if the popup covered none of the targets, which would make the loop above prove
        // nothing.
        QVERIFY(covered > 0);
        QVERIFY(sessionRoundTrip());
        // None of the clicks above may have written any value.
        QVERIFY2(sim->receivedLines().filter(QRegularExpression("^set ")).isEmpty(),
                 qPrintable(sim->receivedLines().join('\n')));

        // Reached by Tab, then pressed: the slider is the edit's.
        const QString before = sim->value(stripSv(strip, qPrintable(sv)));
        tabToField();
        // Pressing the field itself after the Tab makes the slider accept presses.
        click(field);
        QQuickItem* law = findItem(findItem(page, control + "Slider"), "sliderControlLaw");
        QVERIFY(law);
        // Presses the slider's control at mid-width, 30% down from its top.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          law->mapToScene(QPointF(law->width() / 2, law->height() * 0.3)).toPoint());
        QTRY_VERIFY(!sim->receivedLines().filter(QRegularExpression("^set .*" + sv)).isEmpty());
        // Restores the value. setValue's result is checked as well.
        QVERIFY(sim->setValue(stripSv(strip, qPrintable(sv)), before));
    }

    // Enter on a number below the minimum sends the minimum, as leaving does.
    void generatorFieldsGoToTheirLimits_data()
    {
        // Each row gives a field, the text typed into it, how the edit ends (enter, tab or a
        // click), the SV path written, the value sent and the text shown afterwards.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sv");
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("shown");
        const QString generator = QStringLiteral(R"(\\this\Config\SignalGenerator\SV\)");
        // Sine frequency 5 is below the field's minimum, so 20 is sent, and shown as "20.0".
        QTest::newRow("sine 5, enter") << "generatorFrequencyField" << "5" << "enter" << generator + "SineFrequency\\f" << "20" << "20.0";
        QTest::newRow("sine 5, click elsewhere") << "generatorFrequencyField" << "5" << "click" << generator + "SineFrequency\\f" << "20" << "20.0";
        // An offset of -3 is within range and is sent unchanged.
        QTest::newRow("offset -3, tab") << "userCalibrationField" << "-3" << "tab" << R"(\\this\Config\BassManager\SV\UserEstSPLCalibration\f)" << "-3" << "-3.0";
    }
    void generatorFieldsGoToTheirLimits()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, end);
        QFETCH(QString, sv);
        QFETCH(QString, sent);
        QFETCH(QString, shown);
        // chopped(2) removes the trailing "\f", giving the SV path itself (for example
        // ...\SineFrequency). It is seeded with 100, so the typed value always differs from the
        // stored one.
        sim->setValue(sv.chopped(2), "100");
        QVERIFY(openTuning());
        // The generator lives in the tuning screen's swipe view, so the tuning page is opened
        // first.
        QQuickItem* generatorPage = showGenerator();
        QVERIFY(generatorPage);
        QQuickItem* input = nullptr;
        QTRY_VERIFY((input = findItem(generatorPage, field)));
        // Non-empty text means the processor's value has reached the field.
        QTRY_VERIFY(input->property("text").toString() != "");
        QTest::qWait(300);
        settleAndClear(*sim);
        typeInto(input, typed);
        if (end == "enter")
            QTest::keyClick(shell->view.get(), Qt::Key_Return);
        else if (end == "tab")
            QTest::keyClick(shell->view.get(), Qt::Key_Tab);
        else
            click(findItem(generatorPage, "measuredSpl"));
        QVERIFY(waitForLine(*sim, setLine(sv, sent)));
        QTRY_VERIFY(!input->hasActiveFocus());
        QTRY_COMPARE(input->property("text").toString(), shown);
        QTest::qWait(200);
        // Exactly one write: ending the edit does not also send the raw typed value.
        QCOMPARE(setLines(*sim), QStringList{setLine(sv, sent)});
    }

    // The handle is under the pointer from the first move on, and the values
    // written last are those of the point where it was let go.
    void draggedHandleWritesWhereItIsLetGo()
    {
        QQuickItem* page = openUserEq();
        QVERIFY(page);
        QVERIFY(waitForLine(*sim, subLine(userBand(1, 1, "Gain"))));
        QQuickItem* handle = nullptr;
        // touchPoint_0 is the handle of band 1.
        QTRY_VERIFY((handle = findItem(page, "touchPoint_0")) && handle->isVisible());
        auto* graph = qobject_cast<PEQGraphItem*>(findItem(page, "eqGraph"));
        QVERIFY(graph);
        auto* wrapper = qobject_cast<QQuickItem*>(handle->findChild<QObject*>(QStringLiteral("touchPointWrapper")));
        QVERIFY(wrapper);
        QTest::qWait(300);
        settleAndClear(*sim);

        // The wrapper's exact centre in scene coordinates, read again after each move.
        const auto centre = [&] { return wrapper->mapToScene(QPointF(wrapper->width() / 2, wrapper->height() / 2)); };
        const QPoint from = centre().toPoint();
        // The fraction that the integer press point drops from the centre. Adding it back lets the
        // checks compare exact positions.
        const QPointF grip = centre() - QPointF(from);
        QTest::mousePress(shell->view.get(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(shell->view.get(), from + QPoint(4, -3));
        // A first move of (4, -3) must carry the handle exactly, with no jump on grabbing.
        QTRY_VERIFY(QLineF(centre(), QPointF(from + QPoint(4, -3)) + grip).length() < 0.01);
        // A person's drag: small steps, then let go at once.
        const QPoint to = from + QPoint(120, -40);
        for (int i = 1; i <= 30; ++i) {
            // Thirty steps 15 ms apart from the first moved point to `to`. Step i adds i/30 of
            // (116, -37), so step 30 lands on `to` exactly.
            QTest::mouseMove(shell->view.get(), from + QPoint(4, -3) + (to - from - QPoint(4, -3)) * i / 30);
            QTest::qWait(15);
        }
        // The handle sits exactly under the pointer before release, so the drop point is known.
        QVERIFY(QLineF(centre(), QPointF(to) + grip).length() < 0.01);
        QTest::mouseRelease(shell->view.get(), Qt::LeftButton, Qt::NoModifier, to);

        // The drop point in the graph's own coordinates, and what it means.
        const QPointF drop = graph->mapFromScene(QPointF(to) + grip);
        const QString freqSet = QStringLiteral("set \"%1\\f\" \"").arg(userBand(1, 1, "Frequency"));
        const QString gainSet = QStringLiteral("set \"%1\\f\" \"").arg(userBand(1, 1, "Gain"));
        // Returns the value of the last "set" line for the SV, or NaN if there is none. Lines have
        // the form set "<path>\f" "<value>": mid() drops the prefix and chopped(1) drops the
        // closing quote, so a line ending in "3.25" gives 3.25.
        const auto last = [&](const QString& prefix) {
            const QStringList lines = sim->receivedLines().filter(prefix);
            return lines.isEmpty() ? qQNaN() : lines.last().mid(prefix.size()).chopped(1).toDouble();
        };
        // Waits for a first gain write, then allows 500 ms for the writes that follow the release.
        QTRY_VERIFY(!std::isnan(last(gainSet)));
        QTest::qWait(500);
        const double f = last(freqSet);
        const double g = last(gainSet);
        const double h = graph->height();
        // The written frequency, mapped back to x through the plotter, must land within 0.05 px of
        // the drop.
        QVERIFY2(std::fabs(graph->plotter()->xForFreq(float(f)) - drop.x()) < 0.05,
                 qPrintable(QStringLiteral("%1 Hz at %2 px, let go at %3 px").arg(f).arg(graph->plotter()->xForFreq(float(f))).arg(drop.x())));
        // The gain axis runs from +20 dB at the top to -20 dB at the bottom, so y = h*(20-g)/40. A
        // gain of 0 gives h/2 and a gain of 20 gives 0.
        QVERIFY2(std::fabs(h * (20 - g) / 40 - drop.y()) < 0.05,
                 qPrintable(QStringLiteral("%1 dB at %2 px, let go at %3 px").arg(g).arg(h * (20 - g) / 40).arg(drop.y())));
        saveScreenshot(shell->view.get(), "user_eq_dragged_handle");
    }

    // Leaving the screen stops the room-EQ watchers and keeps the copy.
    void leavingTuningKeepsTheClipboard()
    {
        QQuickItem* page = openTuning();
        QVERIFY(page);
        selectRow(page, 3);
        // Band 12's Type subscription shows that the strip's room EQ has loaded before it is
        // copied.
        QVERIFY(waitForLine(*sim, subLine(roomBand("Mono_Strip_1", 12, "Type"))));
        QTest::qWait(300);
        click(findItem(page, "copyEqButton"));
        ClipBoard* clip = Controller::instance()->clipboard();
        // A copy of the whole room EQ puts the clipboard in type 3's neighbour, 4, and enables
        // Paste EQ.
        QTRY_COMPARE(int(clip->clipType()), 4);
        QTRY_VERIFY(propertyOf(page, "pasteEqButton", "enabled").toBool());
        // Screen 2 is the controls page that openScreen waits for after login.
        shell->call("viewTransition", {2});
        QTRY_VERIFY(!currentPage("page_7"));
        // Leaving removes the clipboard's watcher on the copied strip's bands.
        QTRY_VERIFY(!clip->watcherFor(roomBand("Mono_Strip_1", 1, "Gain")));
        // The copy itself stays, even though its watchers are gone.
        QCOMPARE(int(clip->clipType()), 4);
    }

    void signalGeneratorPlaysOutputs()
    {
        const QString generator = QStringLiteral(R"(\\this\Config\SignalGenerator\SV\)");
        // Configuration 4 decides which strip each generator output button writes.
        sim->setValue(ConfigurationSv, "4");
        QQuickItem* page = openTuning();
        QVERIFY(page);
        QQuickItem* generatorPage = showGenerator();
        QVERIFY(generatorPage);
        QQuickItem* mute = nullptr;
        QTRY_VERIFY((mute = findItem(generatorPage, "generatorMute_3")));
        // The output mute buttons are hidden while the generator is off.
        QVERIFY(!mute->isVisible());
        QVERIFY(!findItem(generatorPage, "noiseTypeCombo")->isVisible());

        sim->setValue(generator + "SignalGeneratorEnable", "1");
        QTRY_VERIFY(mute->isVisible());
        // Turning the generator on with value 1 shows the outputs and reports that the inputs are
        // muted.
        QTRY_VERIFY(propertyOf(generatorPage, "signalTypeLabel", "text").toString().contains("All Inputs Muted"));
        QCOMPARE(mute->property("text").toString(), QStringLiteral("Off"));
        // Index 19 stays hidden in configuration 4.
        QVERIFY(!findItem(generatorPage, "generatorMute_19")->isVisible());
        settleAndClear(*sim);
        click(mute);
        // Button 3 maps to Mono_Strip_1 here. A click on "Off" writes mute 0, and the label turns
        // "On" once the value is read back.
        QVERIFY(waitForLine(*sim, setLine(stripSv("Mono_Strip_1", "SpeakerLevelMute") + "\\f", "0")));
        QTRY_COMPARE(mute->property("text").toString(), QStringLiteral("On"));
        QTRY_COMPARE(propertyOf(generatorPage, "generatorMute_0", "text").toString(), QStringLiteral("Off"));
        click(findItem(generatorPage, "generatorMute_0"));
        // Button 0 maps to Biamp_Strip_1 in configuration 4.
        QVERIFY(waitForLine(*sim, setLine(stripSv("Biamp_Strip_1", "SpeakerLevelMute") + "\\f", "0")));

        sim->setValue(generator + "SignalGeneratorEnable", "2");
        // Enable value 2 is the one that shows the noise type list.
        QTRY_VERIFY(propertyOf(generatorPage, "noiseTypeCombo", "visible").toBool());
        saveScreenshot(shell->view.get(), "signal_generator");

        typeInto(findItem(generatorPage, "generatorLevelField"), "-25");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(generator + "Gain\\f", "-25")));

        // The SPL offset; emptied it sends -20.
        const QString offset = QStringLiteral(R"(\\this\Config\BassManager\SV\UserEstSPLCalibration\f)");
        QQuickItem* offsetField = findItem(generatorPage, "userCalibrationField");
        typeInto(offsetField, "3.5");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(offset, "3.5")));
        click(offsetField);
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(shell->view.get(), Qt::Key_Backspace);
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        // An emptied offset field is sent as -20.
        QVERIFY(waitForLine(*sim, setLine(offset, "-20")));

        sim->setValue(generator + "SignalGeneratorEnable", "0");
        QTRY_VERIFY(!mute->isVisible());
        // With the generator off, the label no longer reports muted inputs.
        QVERIFY(!findItem(generatorPage, "signalTypeLabel")->property("text").toString().contains("Muted"));
        // When the generator is off, the measured-SPL readout shows a value in "dB SPL".
        QTRY_VERIFY(propertyOf(generatorPage, "measuredSpl", "text").toString().endsWith("dB SPL"));
        // Only the tuning page's opening is needed here, so its pointer is not used further.
        Q_UNUSED(page)
    }

    // The calibration steps name the signal and the noise by the words the
    // processor's lists offer, and nothing else.
    void instructionsNameWhatTheListsOffer()
    {
        sim->setValue(ConfigurationSv, "4");
        QVERIFY(openTuning());
        QQuickItem* generatorPage = showGenerator();
        QVERIFY(generatorPage);
        // Reads a combo's entries. A model set from QML can arrive as a QJSValue array, which is
        // turned into a QVariant list before toStringList.
        const auto choices = [&](const char* combo) {
            QVariant list = propertyOf(generatorPage, combo, "comboBoxModel");
            if (list.userType() == qMetaTypeId<QJSValue>())
                list = list.value<QJSValue>().toVariant();
            return list.toStringList();
        };
        QTRY_VERIFY(!choices("signalTypeCombo").isEmpty() && !choices("noiseTypeCombo").isEmpty());
        const QString steps = propertyOf(generatorPage, "splInstructions", "text").toString();
        // The lazy capture takes the shortest text between "Choose " and " for the Signal Type",
        // so it can hold several words.
        const QRegularExpressionMatch signal = QRegularExpression(QStringLiteral("Choose (.+?) for the Signal Type")).match(steps);
        // The noise name must be a single word with no spaces.
        const QRegularExpressionMatch noise = QRegularExpression(QStringLiteral(R"((\S+) for the Noise Type)")).match(steps);
        QVERIFY2(signal.hasMatch() && noise.hasMatch(), qPrintable(steps));
        QVERIFY2(choices("signalTypeCombo").contains(signal.captured(1)), qPrintable(signal.captured(1)));
        QVERIFY2(choices("noiseTypeCombo").contains(noise.captured(1)), qPrintable(noise.captured(1)));
        // No other name for a signal: "Pink Noise" is in neither list.
        QVERIFY2(!steps.contains(QStringLiteral("Pink Noise"), Qt::CaseInsensitive), qPrintable(steps));
    }

private:
    // Logs in with the given role. QVERIFY inside a helper returns only from the helper: the
    // calling test is marked failed but keeps running.
    void enter(int role) { QVERIFY(shell->enter(role, DeviceAddress)); }
    QQuickItem* currentPage(const char* name) const { return shell->currentPage(QLatin1String(name)); }
    // A null item fails the test instead of sending a click nowhere.
    void click(QQuickItem* item)
    {
        QVERIFY(item);
        clickItem(shell->view.get(), item);
    }

    // Selects the field's text and types at a person's pace.
    void typeInto(QQuickItem* field, const QString& text)
    {
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        // Select-all first, so the typed text replaces the old value instead of being inserted
        // into it.
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text) {
            QTest::keyClick(shell->view.get(), c.toLatin1());
            // 120 ms between keys gives values arriving from the processor time to interleave with
            // the typing.
            QTest::qWait(120);
        }
    }

    // Waits for the condition; when it does not come, says what did not and
    // returns false, so an opening stops there.
    static bool arrives(const char* what, const std::function<bool()>& condition)
    {
        // Polls the condition up to the shared WaitMs timeout.
        if (QTest::qWaitFor(condition, testsupport::WaitMs))
            return true;
        QWARN(qPrintable(QStringLiteral("%1 did not come").arg(QLatin1String(what))));
        return false;
    }

    // The first channel's curves are drawn (its block bound and the plotter's
    // settle time over) and no "Loading channel", which takes every click, is up.
    bool waitForFirstChannel(QQuickItem* page)
    {
        QQuickItem* notice = findItem(page, "eqNotification");
        auto* graph = qobject_cast<PEQGraphItem*>(findItem(page, "eqGraph"));
        // Without both items there is nothing to wait on, so it fails at once with a message.
        if (!notice || !graph) {
            QWARN("the EQ page has no graph or notification");
            return false;
        }
        return arrives("the first channel's curves", [graph] {
                   // The first channel counts as drawn when the plotter has a path and is no
                   // longer settling.
                   return !graph->plotter()->poPath().isEmpty() && !graph->plotter()->isSettling();
               })
            && arrives("the end of \"Loading channel\"", [notice] { return waitDialogClosed(notice, 0); });
    }

    // The controls page after the login, then the page of that screen id.
    QQuickItem* openScreen(int screen, const char* name)
    {
        QQuickItem* host = nullptr;
        // Role 2 is used for every opening.
        if (!shell->enter(2, DeviceAddress)) {
            QWARN("the login did not come");
            return nullptr;
        }
        // Waits for both the controls screen and an idle shell, so the transition below is not
        // lost in the middle of login.
        if (!arrives("the controls page", [this] { return shell->screenId() == 2 && shell->waitForIdle(0); }))
            return nullptr;
        shell->call("viewTransition", {screen});
        // host is set inside the lambda by reference, so the page found by the last successful
        // poll is returned.
        if (!arrives(name, [&] { return (host = currentPage(name)) != nullptr && shell->waitForIdle(0); }))
            return nullptr;
        return host;
    }

    // The page slid into the swipe view and at rest there: clicks go to it.
    static bool restsIn(QQuickItem* page, QQuickItem* swipe)
    {
        // The page's left edge must lie within half a pixel of the swipe view's left edge, which
        // is true only once the slide has ended.
        return page && swipe && qAbs(page->mapToScene(QPointF(0, 0)).x() - swipe->mapToScene(QPointF(0, 0)).x()) < 0.5;
    }

    // The page, or nullptr with what did not come.
    QQuickItem* openUserEq()
    {
        // Screen 4, with its page item named "page_4", hosts the settings swipe view.
        QQuickItem* host = openScreen(4, "page_4");
        if (!host)
            return nullptr;
        // Index 2 of the host's swipe view is the user EQ page.
        host->setProperty("currentIndex", 2);
        QQuickItem* page = nullptr;
        // Row 0 existing means the page's rows are built, not just the page item.
        if (!arrives("the user EQ page", [&] { return (page = findItem(host, "userEqPage")) && findItem(page, "eqRow_0"); }))
            return nullptr;
        QQuickItem* swipe = findItem(host, "editSettingsSwipe");
        if (!arrives("the user EQ page at rest in its swipe view", [&] { return restsIn(page, swipe); }))
            return nullptr;
        // Returns the page only after its first channel is drawn and no dialog is up.
        return waitForFirstChannel(page) ? page : nullptr;
    }

    QQuickItem* openTuning()
    {
        // Screen 7 is the tuning screen, page "page_7". Its room EQ page does not wait on a swipe
        // position.
        QQuickItem* host = openScreen(7, "page_7");
        if (!host)
            return nullptr;
        QQuickItem* page = nullptr;
        if (!arrives("the room EQ page", [&] { return (page = findItem(host, "systemTuningPage")) && findItem(page, "eqRow_0"); }))
            return nullptr;
        return waitForFirstChannel(page) ? page : nullptr;
    }

    // The signal generator, the second page of the calibration screen, slid in.
    QQuickItem* showGenerator()
    {
        QQuickItem* swipe = shell->item("systemTuningSwipe");
        QQuickItem* page = nullptr;
        if (!swipe)
            return nullptr;
        // Index 1 of the tuning screen's swipe view is the signal generator.
        swipe->setProperty("currentIndex", 1);
        if (!arrives("the signal generator at rest in its swipe view",
                     [&] { return restsIn(page = findItem(swipe, "signalGeneratorPage"), swipe); }))
            return nullptr;
        return page;
    }

    void selectRow(QQuickItem* page, int row)
    {
        QQuickItem* item = nullptr;
        // Rows are named eqRow_<index> from 0. The row may not exist yet, so QTRY waits for it.
        QTRY_VERIFY((item = findItem(page, QStringLiteral("eqRow_%1").arg(row))));
        QTRY_VERIFY(item->isEnabled());
        // A "Loading channel" dialog still up from an earlier selection would take this click.
        QVERIFY(waitDialogClosed(findItem(page, "eqNotification")));
        click(item);
        // "Loading channel" takes every click until the curves are drawn.
        QVERIFY(waitDialogClosed(findItem(page, "eqNotification")));
    }

    void chooseType(QQuickItem* page, int type)
    {
        // Opens the band type list. Its entries are named comboRow<index>.
        click(findItem(page, "bandTypeCombo"));
        QQuickItem* entry = nullptr;
        // The list's entries are searched from the window's content item, not from the page.
        QTRY_VERIFY((entry = findItem(shell->view->contentItem(), QStringLiteral("comboRow%1").arg(type))));
        click(entry);
        // The entry disappearing shows the list has closed and the choice is made.
        QTRY_VERIFY(!findItem(shell->view->contentItem(), QStringLiteral("comboRow%1").arg(type)));
    }
};

// Creates the application object and runs every private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestEqPages)
#include "tst_eqpages.moc"
