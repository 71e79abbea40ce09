/*
 * Drives the calibration wizard through its QML shell as a user would, against a simulated
 * processor and an AutoEqEngine that scripts how the processor ends each calibration step. Each
 * test opens the wizard, clicks items by object name, and checks the step, text and notes shown.
 * It then checks what the simulator received, mostly the values written to the AutoEq Command
 * parameter in order. init restores the engine script and the simulator's Status, Reconfig and
 * Configuration values, then reconnects. cleanup unloads the wizard, disconnects and fails on any
 * collected QML warning. The private helpers look up items and walk the usual paths through the
 * wizard.
 */
#include "autoeqsim.h"
#include "base/constants.h"
#include "communication/tcpclient.h"
#include "controller.h"
#include "operationends.h"
#include "pagetest.h"
#include "toggleprobe.h"

#include <QtTest>

using namespace testsupport;

// Lets AutoEqEngine::Script be a QTest data column, which notANumberIsNoResult_data and QFETCH
// need.
Q_DECLARE_METATYPE(AutoEqEngine::Script)

namespace {

// Raw string, so the backslashes stay literal: every AutoEq parameter path starts with this block
// prefix.
const QString Block = QStringLiteral(R"(\\this\Config\AutoEq\SV\)");
// A write to Command reads as this prefix, then the value, then a closing quote; commands() strips
// both to get the bare value.
const QString CommandPrefix = QStringLiteral("set \"") + Block + QStringLiteral("Command\\f\" \"");

// The values written to Command, in order.
QStringList commands(const DeviceSimulator& sim)
{
    // Only lines received since the last clearReceivedLines count, so tests clear just before the
    // part whose writes they compare.
    QStringList values;
    for (const QString& line : sim.receivedLines()) {
        if (line.startsWith(CommandPrefix))
            values << line.mid(CommandPrefix.size()).chopped(1);
    }
    return values;
}

// Builds the set line for the sub selection parameter of the 1-based sub number; distanceField_0
// writes sub 1 when row 20 is the only sub, and sub 2 once row 21 is the one chosen.
QString distanceLine(int sub, const QString& value)
{
    return setLine(OUTPUT_SUB_SELECTION_SV_PATH_FORMAT.arg(sub), value);
}

} // namespace

// The calibration wizard driven like a user against the simulated processor
// and its calibration engine.
class TestAutoEqWizard : public PageTest
{
    Q_OBJECT
private slots:
    // Runs once: one simulator, one engine answering for it and one shell serve every test, so
    // init has to undo what each test changes.
    void initTestCase()
    {
        sim = startSimulator();
        engine = std::make_unique<AutoEqEngine>(sim.get());
        // A short step delay keeps the scripted processor fast; tests that need a step to last
        // longer raise it and set it back.
        engine->setStepDelay(25);
        openShell();
    }

    // Each test starts with the Success script, step ends not held, Status Idle, no
    // reconfiguration and configuration 1, because earlier tests change all of these.
    void init()
    {
        engine->setScript(AutoEqEngine::Script::Success);
        engine->holdStepEnds(false);
        // A leftover Status such as "Cancelled" or an error would otherwise be the first thing the
        // next wizard reads.
        sim->setValue(Block + QStringLiteral("Status"), QStringLiteral("Idle"));
        sim->setValue(ReconfigSv, QStringLiteral("0"));
        sim->setValue(ConfigurationSv, QStringLiteral("1"));
        settleAndClear(*sim);
        // The wizard needs a connected session in configuration 1, where row 20 is the first sub.
        QVERIFY(shell->enter(2, DeviceAddress));
        QTRY_COMPARE(Controller::instance()->config(), 1);
        QVERIFY(shell->waitForIdle());
    }

    // Unloads the wizard and waits for it to go before disconnecting, so a late property write
    // cannot land on a wizard that is being torn down.
    void cleanup()
    {
        shell->call("unLoadAutoEq");
        QTRY_VERIFY(!wizard());
        QTest::qWait(100);
        // Clears appBusyState in case the test left the window marked busy.
        shell->root()->setProperty("appBusyState", 0);
        // A new session makes the backup worker report the end of the last one
        // on the error channel: QML warnings are what counts here.
        shell->call("viewTransition", {1});
        shell->call("deviceConnected", {false, 0});
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        QTest::qWait(50);
        (void)QtWarnings::none();
        // The test fails with the text of every warning gathered during it.
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    // LevelMatch only: PreLevel, the final level match, then the results applied.
    void levelMatchOnly()
    {
        // Rows 0 and 1 are ticked, so the final level match lists a channel message for row 0.
        openWizard();
        selectRows({0, 1});
        shot("autoeq_start");
        click("continueButton");
        QCOMPARE(step(), QStringLiteral("tuningSelection"));
        shot("autoeq_tuning_selection");
        click("checkLevelMatch");
        QTRY_VERIFY(item("continueButton")->isVisible());
        click("continueButton");
        QCOMPARE(text(), QStringLiteral("Place RTA Mic in the center of the \ncentral listening position"));
        shot("autoeq_placement");
        click("continueButton");
        QCOMPARE(step(), QStringLiteral("tuningStart"));
        shot("autoeq_tuning_start");
        // Cleared here so the Command check at the end covers only this run, from Start to close.
        sim->clearReceivedLines();
        click("startButton");
        QCOMPARE(step(), QStringLiteral("measuring"));
        shot("autoeq_measuring");
        QTRY_COMPARE(step(), QStringLiteral("finalLevelMatch"));
        QTRY_COMPARE(message(0), QStringLiteral("Waiting for Measurement"));
        shot("autoeq_final_level");
        click("continueButton");
        QCOMPARE(text(), QStringLiteral("Press Start to being measuring for final\nLEVEL MATCH:"));
        click("startButton");
        QTRY_COMPARE(step(), QStringLiteral("end"));
        QCOMPARE(text(), QStringLiteral("System Calibration Complete"));
        shot("autoeq_end");
        click("continueButton");
        // Continue on the end step writes the apply-calibration flag before showing "Applying
        // System Calibration...".
        QVERIFY(waitForLine(*sim, setLine(AUTOEQ_APPLY_CALIBRATION_SV_PATH_FORMAT, QStringLiteral("1"))));
        QCOMPARE(text(), QStringLiteral("Applying System Calibration..."));
        shot("autoeq_applying");
        QTRY_VERIFY(!wizard());
        // Closing the wizard writes the auto-calibration flag back to 0; only after that is the
        // Command list complete.
        QVERIFY(waitForLine(*sim, setLine(AUTO_CALIBRATION_SV_PATH_FORMAT, QStringLiteral("0"))));
        QCOMPARE(commands(*sim), (QStringList{"1", "6", "0"}));
        // After the run, the simulator must hold 0 for Channel_1_Enable.
        QCOMPARE(sim->value(Block + QStringLiteral("Channel_1_Enable")), QStringLiteral("0"));
    }

    // Delay match, room EQ at three microphone positions and the sub's distance.
    void fullRun()
    {
        openWizard();
        // In configuration 1, row 20 is sub 1, so this picks two outputs and one sub.
        selectRows({0, 1, 20});
        click("continueButton");
        for (const char* check : {"checkAutoEq", "checkDelayMatch"})
            click(check);
        // With rows 0, 1 and 20 ticked, the wizard counts 2 speakers for room EQ.
        QTRY_COMPARE(wizard()->property("speakerCount").toInt(), 2);
        QTRY_COMPARE(model()->property("delayMatch").toInt(), 1);
        click("checkSubAlignment");
        // Room EQ, delay match and sub alignment together make the flag sum 4 | 2 | 8 = 14.
        QTRY_COMPARE(model()->property("resultant").toInt(), 4 | 2 | 8);
        click("continueButton");
        QCOMPARE(text(), QStringLiteral("Place RTA Mic within 6\" (15cm) of the\nOut 1 tweeter:"));
        click("continueButton");
        sim->clearReceivedLines();
        click("startButton");
        // Start first writes channel 0 as the channel under calibration.
        QVERIFY(waitForLine(*sim, setLine(AUTOEQ_CHANNEL_FOR_SYSTEM_CALIBRATION_SV_PATH_FORMAT, QStringLiteral("0"))));
        QTRY_COMPARE(step(), QStringLiteral("preLevel"));
        shot("autoeq_prelevel");
        click("continueButton");
        QTRY_COMPARE(step(), QStringLiteral("micPosition2"));
        // The note counts down the microphone positions still needed: 2 here, 1 after the next
        // Start.
        QVERIFY(note().startsWith(QStringLiteral("Note: At least 2 more")));
        shot("autoeq_mic_position");
        // The next position is offered on the status, before the processor
        // has ended the step: Start takes no press until Command is back to 0.
        QTRY_COMPARE(sim->value(Block + QStringLiteral("Command")), QStringLiteral("NoCommand"));
        // From here the engine does not end steps, so the processor's Command stays busy after the
        // next Start.
        engine->holdStepEnds(true);
        click("startButton");
        QTRY_COMPARE(note().left(16), QStringLiteral("Note: At least 1"));
        QQuickItem* start = item("startButton");
        QVERIFY(start);
        // A direct mouse click on Start's centre while the step is held; the step must stay
        // micPosition2, so the press is not taken.
        QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier,
                          start->mapToScene(QPointF(start->width() / 2, start->height() / 2)).toPoint());
        QCOMPARE(step(), QStringLiteral("micPosition2"));
        // Steps end again, so the next Start completes the position and leads to calculate.
        engine->holdStepEnds(false);
        click("startButton");
        QTRY_COMPARE(step(), QStringLiteral("calculate"));
        shot("autoeq_calculate");
        // A long wizard delay and a slow step keep the wizard in calculating long enough for the
        // countdown note to show.
        wizard()->setProperty("delay", 60000);
        engine->setStepDelay(400);
        click("calculateButton");
        QCOMPARE(step(), QStringLiteral("calculating"));
        QTRY_COMPARE(note(), QStringLiteral("00:02:59"));
        shot("autoeq_calculating");
        engine->setStepDelay(25);
        // The processor's end of the calculation moves on, not the time limit.
        QTRY_COMPARE(step(), QStringLiteral("finalLevelMatch"));
        click("continueButton");
        click("startButton");
        QTRY_COMPARE(step(), QStringLiteral("alignment"));
        // Only one sub was chosen, so there is only one distance field.
        QVERIFY(!item("distanceField_1"));
        shot("autoeq_alignment");
        QQuickItem* field = item("distanceField_0");
        clickItem(shell->view.get(), field);
        // Ctrl+A selects the current text so that typing replaces it rather than appending to it.
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(shell->view.get(), QStringLiteral("12.5"));
        // Continue ends the edit: the distance goes first.
        click("continueButton");
        // Field 0 is sub 1 (row 20); the value is sent with an "ft" suffix.
        QVERIFY(waitForLine(*sim, distanceLine(1, QStringLiteral("12.5ft"))));
        QCOMPARE(step(), QStringLiteral("end"));
        click("continueButton");
        QTRY_VERIFY(!wizard());
        QVERIFY(waitForLine(*sim, setLine(AUTO_CALIBRATION_SV_PATH_FORMAT, QStringLiteral("0"))));
        // The whole ordered list of Command values for a run with three microphone positions, a
        // calculation, a final level match and the close.
        QCOMPARE(commands(*sim), (QStringList{"2", "1", "3", "4", "4", "5", "6", "0"}));
    }

    // A level error names the channel; Resume goes on; the panel's Cancel
    // abandons and closes. A leftover error does not reach a fresh wizard.
    void preLevelError()
    {
        // This script makes the processor report a level error during PreLevel.
        engine->setScript(AutoEqEngine::Script::PreLevelError);
        // Time for the current channel to be read before the error status.
        engine->setStepDelay(150);
        openWizard();
        selectRows({0, 1, 2});
        // Rows 0, 1 and 2 are ticked; the error note names Out 2.
        startLevelMatch();
        QTRY_COMPARE(step(), QStringLiteral("error"));
        QCOMPARE(text(), QStringLiteral("Error: Signal level too low"));
        QCOMPARE(note(), QStringLiteral("Check signal path to Out 2"));
        QTRY_COMPARE(message(1), QStringLiteral("Error.."));
        shot("autoeq_error");
        engine->setStepDelay(25);
        click("resumeButton");
        QTRY_COMPARE(step(), QStringLiteral("finalLevelMatch"));
        // The panel's Cancel first asks in autoEqDialog; only its OK ends the run.
        click("autoEqCancel");
        QTRY_VERIFY(item("autoEqDialog")->isVisible());
        shot("autoeq_close_dialog");
        clickItem(shell->view.get(), findItem(item("autoEqDialog"), "dialogOkButton"));
        QTRY_VERIFY(!wizard());
        QVERIFY(waitForLine(*sim, setLine(AUTO_CALIBRATION_SV_PATH_FORMAT, QStringLiteral("0"))));
        QCOMPARE(commands(*sim), (QStringList{"1", "8", "9", "0"}));
        // Cancelling leaves the simulator's Status at "Cancelled".
        QTRY_COMPARE(sim->value(Block + QStringLiteral("Status")), QStringLiteral("Cancelled"));

        // An error status set while no wizard is open; the fresh wizard waits 200 and must still
        // be on start.
        sim->setValue(Block + QStringLiteral("Status"), QStringLiteral("PreLevel Error"));
        openWizard();
        QTest::qWait(200);
        QCOMPARE(step(), QStringLiteral("start"));
    }

    // A channel that fails the calculation ends the run as failed.
    void channelFailure()
    {
        engine->setScript(AutoEqEngine::Script::ChannelFailure);
        startAutoEqOnTwoOutputs();
        // A failed check inside a helper returns only from the helper, so the test stops here
        // itself.
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(step(), QStringLiteral("micPosition2"));
        // Calculate is pressed only once the model's current command is back to 0.
        QTRY_COMPARE(model()->property("currentCommand").toInt(), 0);
        click("calculateButton");
        QTRY_COMPARE(step(), QStringLiteral("error"));
        QCOMPARE(text(), QStringLiteral("Error: Test signal not detected"));
        QCOMPARE(note(), QStringLiteral("Check signal path to Out 2"));
        // Unlike the level error, a channel failure offers no Resume.
        QVERIFY(!item("resumeButton")->isVisible());
        QTRY_COMPARE(message(1), QStringLiteral("Error.."));
        shot("autoeq_channel_failure");
        click("stepCancelButton");
        // The step's Cancel goes back to the channel choice rather than closing the wizard.
        QCOMPARE(step(), QStringLiteral("start"));
    }

    // The channel ticks and the calibration choices show the processor's
    // values, whether it takes a write, refuses it or ignores it.
    void choicesShowTheProcessorsValue_data()
    {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<bool>("ignored");
        // Four choices, each once refused and once ignored by the processor: eight rows.
        for (const char* choice : {"channelCheck_2", "checkAutoEq", "checkDelayMatch", "checkLevelMatch"}) {
            QTest::addRow("%s, refused", choice) << choice << false;
            QTest::addRow("%s, ignored", choice) << choice << true;
        }
    }
    void choicesShowTheProcessorsValue()
    {
        QFETCH(QString, choice);
        QFETCH(bool, ignored);
        openWizard();
        // The check boxes for calibration choices live on tuningSelection, so two rows are ticked
        // and Continue pressed first; channelCheck_2 is on the start step.
        if (choice.startsWith(QLatin1String("check"))) {
            selectRows({0, 1});
            click("continueButton");
            QCOMPARE(step(), QStringLiteral("tuningSelection"));
        }
        // The probe gets the item through a lookup lambda and is given sessionRoundTrip as its way
        // to wait for the session.
        ToggleProbe probe(shell->view.get(), *sim, [this, choice] { return item(choice); }, choice,
                          [] { return sessionRoundTrip(); });
        probe.check(ignored);
    }

    // Stop, Restart with another sub: the distance goes to the sub chosen now.
    void restartWithAnotherSub()
    {
        openWizard();
        // Rows 20 and 21 are both subs here; the run starts with both ticked.
        selectRows({0, 1, 20, 21});
        chooseDelayMatchWithSub();
        if (QTest::currentTestFailed())
            return;
        click("startButton");
        // Stop is clicked only once it exists and is enabled.
        QTRY_VERIFY(item("stopButton") && item("stopButton")->isEnabled());
        click("stopButton");
        QCOMPARE(step(), QStringLiteral("stop"));
        shot("autoeq_stop");
        click("restartButton");
        QCOMPARE(step(), QStringLiteral("start"));
        // Channels are changed only after the processor's Command is back to NoCommand.
        QTRY_COMPARE(sim->value(Block + QStringLiteral("Command")), QStringLiteral("NoCommand"));
        // Unticking row 20 leaves row 21 as the only sub, so the model's last index becomes 21 and
        // three rows are left.
        clickItem(shell->view.get(), item("channelCheck_20"));
        QTRY_COMPARE(model()->property("lastIndex").toInt(), 21);
        QTRY_COMPARE(selectedCount(), 3);
        click("continueButton");
        // The delay-match and sub-alignment choices made before Stop are still set, so Continue
        // shows without ticking them again.
        QTRY_VERIFY(item("continueButton")->isVisible());
        click("continueButton");
        click("continueButton");
        runToAlignment();
        if (QTest::currentTestFailed())
            return;
        clickItem(shell->view.get(), item("distanceField_0"));
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(shell->view.get(), QStringLiteral("5"));
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        // The distance now goes to sub 2, the sub chosen after Restart, and never to sub 1.
        QVERIFY(waitForLine(*sim, distanceLine(2, QStringLiteral("5ft"))));
        QCOMPARE(countLines(*sim, distanceLine(1, QStringLiteral("5ft"))), 0);
        // Once per edit: Enter and then leaving the step send it once.
        click("continueButton");
        QCOMPARE(step(), QStringLiteral("end"));
        // Waits until everything the client sent has arrived before counting lines.
        QVERIFY(sessionRoundTrip());
        QCOMPARE(countLines(*sim, distanceLine(2, QStringLiteral("5ft"))), 1);
    }

    // A distance past the longest is taken key by key and sends the longest.
    void distancePastTheLimit()
    {
        openWizard();
        selectRows({0, 1, 20});
        chooseDelayMatchWithSub();
        if (QTest::currentTestFailed())
            return;
        runToAlignment();
        if (QTest::currentTestFailed())
            return;
        QQuickItem* field = item("distanceField_0");
        clickItem(shell->view.get(), field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        // One key at a time with pauses, so any write made while typing would show up, such as
        // "25" before the last key.
        for (const QChar c : QStringLiteral("250")) {
            QTest::keyClick(shell->view.get(), c.toLatin1());
            QTest::qWait(200);
        }
        QCOMPARE(field->property("text").toString(), QStringLiteral("250"));
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        // Enter sends the longest allowed distance, 191.6, and the field shows it instead of 250.
        QTRY_VERIFY(sim->receivedLines().contains(distanceLine(1, QStringLiteral("191.6ft"))));
        QCOMPARE(field->property("text").toString(), QStringLiteral("191.6"));
        // No partial value from typing was sent.
        QVERIFY(!sim->receivedLines().contains(distanceLine(1, QStringLiteral("25ft"))));
        // A decimal comma is the point; each edit sends its distance once.
        clickItem(shell->view.get(), field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : QStringLiteral("2,5")) {
            QTest::keyClick(shell->view.get(), c.toLatin1());
            QTest::qWait(200);
        }
        // The typed comma shows as a decimal point.
        QCOMPARE(field->property("text").toString(), QStringLiteral("2.5"));
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        // Enter ends the edit and drops focus from the field.
        QTRY_VERIFY(!field->hasActiveFocus());
        QVERIFY(waitForLine(*sim, distanceLine(1, QStringLiteral("2.5ft"))));
        QVERIFY(sessionRoundTrip());
        QCOMPARE(countLines(*sim, distanceLine(1, QStringLiteral("191.6ft"))), 1);
        // Each edit sent its distance exactly once.
        QCOMPARE(countLines(*sim, distanceLine(1, QStringLiteral("2.5ft"))), 1);
    }

    // The step ends with "nan", or with text that is no number, for Command
    // and the flags: the wizard says the state is unknown, claims no result
    // and moves on with nothing the processor reports later; Cancel starts over.
    void notANumberIsNoResult_data()
    {
        // Two scripts: one ends the step with "nan", the other with text that is not a number.
        QTest::addColumn<AutoEqEngine::Script>("script");
        QTest::newRow("nan") << AutoEqEngine::Script::NotANumber;
        QTest::newRow("junk text") << AutoEqEngine::Script::JunkText;
    }
    void notANumberIsNoResult()
    {
        QFETCH(AutoEqEngine::Script, script);
        engine->setScript(script);
        openWizard();
        selectRows({0, 1});
        startLevelMatch();
        QTRY_COMPARE(step(), QStringLiteral("error"));
        QCOMPARE(text(), QStringLiteral("Calibration state unknown"));
        QCOMPARE(note(), QStringLiteral("The processor sent a value that is not a number.\nPlease rerun the process"));
        // No Resume is offered, because the wizard cannot tell what state the processor is in.
        QVERIFY(!item("resumeButton")->isVisible());
        QTRY_COMPARE(item("unknownNotice")->property("text").toString(),
                     QStringLiteral("Unknown (not a number from the processor): AutoEq, DelayMatch, LevelMatch, Command"));
        QVERIFY(item("unknownNotice")->isVisible());
        shot("autoeq_unknown");
        // A later end of the step moves nothing.
        sim->setValue(Block + QStringLiteral("Command"), QStringLiteral("0"));
        QTRY_COMPARE(item("unknownNotice")->property("text").toString(),
                     QStringLiteral("Unknown (not a number from the processor): AutoEq, DelayMatch, LevelMatch"));
        QCOMPARE(step(), QStringLiteral("error"));
        click("stepCancelButton");
        QCOMPARE(step(), QStringLiteral("start"));
        QVERIFY(waitForLine(*sim, CommandPrefix + QStringLiteral("9\"")));
        // Only the start and the cancel values were written for Command.
        QCOMPARE(commands(*sim), (QStringList{"1", "9"}));
    }

    // The processor reconfigures while the wizard measures two outputs: the
    // run is cancelled on the processor, the wizard goes, and the window tells
    // it once; nothing of the old run is written under the new layout.
    void reconfigurationEndsTheRun()
    {
        // Records the operation-end notices the window gives during this test.
        Told told;
        // A slow step keeps the wizard in measuring while the reconfiguration comes in.
        engine->setStepDelay(400);
        startAutoEqOnTwoOutputs();
        if (QTest::currentTestFailed())
            return;
        QVERIFY(waitForLine(*sim, CommandPrefix + QStringLiteral("1\"")));
        QCOMPARE(step(), QStringLiteral("measuring"));
        // Cleared so the checks below see only what is written from the reconfiguration on.
        sim->clearReceivedLines();

        // The processor starts reconfiguring: the wizard unloads, writes the cancel value once,
        // and the reconfiguration dialog shows.
        sim->setValue(ReconfigSv, QStringLiteral("1"));
        QTRY_VERIFY(!wizard());
        QVERIFY(waitForLine(*sim, CommandPrefix + QStringLiteral("9\"")));
        QTRY_VERIFY(item("reconfigDailog")->isVisible());
        // The new layout is set before the reconfiguration flag clears, so the controller picks up
        // configuration 3.
        sim->setValue(ConfigurationSv, QStringLiteral("3"));
        sim->setValue(ReconfigSv, QStringLiteral("0"));
        QTRY_VERIFY(!item("reconfigDailog")->isVisible());
        QTRY_COMPARE(Controller::instance()->config(), 3);
        // The processor's calibration at rest: a step the wizard would take next is in.
        QTRY_COMPARE(sim->value(Block + QStringLiteral("Command")), QStringLiteral("NoCommand"));
        QVERIFY(sessionRoundTrip());
        // After the reconfiguration, only the cancel value 9 or the rest value 0 may be written to
        // Command.
        for (const QString& command : commands(*sim))
            QVERIFY2(command == QLatin1String("9") || command == QLatin1String("0"), qPrintable(command));
        QCOMPARE(countLines(*sim, CommandPrefix + QStringLiteral("9\"")), 1);
        // No results of the old run are applied.
        QCOMPARE(countLines(*sim, setLine(AUTOEQ_APPLY_CALIBRATION_SV_PATH_FORMAT, QStringLiteral("1"))), 0);
        QVERIFY(!wizard());

        QCOMPARE(told.titles, QStringList{QStringLiteral("System Calibration stopped: the speaker layout changed")});
        QQuickItem* end = item("operationEndDialog");
        QTRY_VERIFY(end->isVisible());
        QCOMPARE(findItem(end, "dialogMessage")->property("text").toString(),
                 QStringLiteral("System Calibration stopped: the speaker layout changed"));
        shot("autoeq_reconfiguration");
        clickItem(shell->view.get(), findItem(end, "dialogOkButton"));
        QTRY_VERIFY(!end->isVisible());
        // The window answers: the layout page, and a page chosen after it.
        QCOMPARE(shell->screenId(), 6);
        shell->call("viewTransition", {2});
        QTRY_VERIFY(shell->currentPage("page_2"));
        // Moving to another page does not repeat the notice.
        QCOMPARE(told.count(), 1);
    }

    void lostConnectionUnloadsTheWizard()
    {
        openWizard();
        selectRows({0});
        // Dropping the connection unloads the wizard and returns the window to screen 1.
        sim->dropConnections();
        QTRY_VERIFY(!wizard());
        QTRY_COMPARE(shell->screenId(), 1);
    }

private:
    // Finds an item by object name anywhere in the shell.
    QQuickItem* item(const QString& name) const { return shell->item(name); }
    QQuickItem* wizard() const
    {
        // The loader's item is null while the wizard is unloaded; tests use that to tell the
        // wizard has gone.
        return shell->item(QStringLiteral("autoEqLoader"))->property("item").value<QQuickItem*>();
    }
    QObject* model() const { return wizard()->findChild<QObject*>(QStringLiteral("autoEqModel")); }
    // Empty when there is no wizard, so QTRY_COMPARE can keep polling across an unload.
    QString step() const { return wizard() ? wizard()->property("step").toString() : QString(); }
    QString text() const { return item(QStringLiteral("stepText"))->property("text").toString(); }
    QString note() const
    {
        QQuickItem* n = item(QStringLiteral("stepNote"));
        // Empty when the step shows no note item.
        return n ? n->property("text").toString() : QString();
    }
    QString message(int row) const
    {
        return item(QStringLiteral("channelMessage_%1").arg(row))->property("text").toString();
    }
    int selectedCount() const
    {
        int count = 0;
        // Calls the QML model's method; count stays 0 if the call does not go through.
        QMetaObject::invokeMethod(model(), "numberOfChannelSelected", Q_RETURN_ARG(int, count));
        return count;
    }
    void shot(const QString& name) { saveScreenshot(shell->view.get(), name); }
    void click(const char* name)
    {
        QQuickItem* target = item(QLatin1String(name));
        // A missing item fails with its name and the current step; the failure returns only from
        // this helper.
        QVERIFY2(target, qPrintable(QLatin1String(name) + QLatin1String(" on step ") + step()));
        clickItem(shell->view.get(), target);
    }

    void openWizard()
    {
        shell->call("loadAutoEq");
        QTRY_VERIFY(wizard() && wizard()->isVisible());
        // Set right after loading; the wait dialog below then closes by itself.
        wizard()->setProperty("delay", 300);
        // "Please Wait.." closes by itself.
        QVERIFY(waitDialogClosed(item("autoEqWaitDialog")));
        QCOMPARE(step(), QStringLiteral("start"));
    }

    void selectRows(const QList<int>& rows)
    {
        // Each click toggles its row, so this assumes the rows start unticked, as in a fresh
        // wizard.
        for (int r : rows)
            clickItem(shell->view.get(), item(QStringLiteral("channelCheck_%1").arg(r)));
        // Waits until the model counts the same number of ticked rows.
        QTRY_COMPARE(selectedCount(), rows.size());
    }

    // From the channel choice: delay match with sub alignment, to the Start step.
    void chooseDelayMatchWithSub()
    {
        // Continue from the channel choice to tuningSelection; delay match has to be on in the
        // model before sub alignment is ticked.
        click("continueButton");
        click("checkDelayMatch");
        QTRY_COMPARE(model()->property("delayMatch").toInt(), 1);
        click("checkSubAlignment");
        // Two Continues pass the placement step and land on the Start step.
        click("continueButton");
        click("continueButton");
    }

    // From the Start step through the level steps to the sub's alignment.
    void runToAlignment()
    {
        click("startButton");
        QTRY_COMPARE(step(), QStringLiteral("preLevel"));
        click("continueButton");
        QTRY_COMPARE(step(), QStringLiteral("finalLevelMatch"));
        click("continueButton");
        click("startButton");
        QTRY_COMPARE(step(), QStringLiteral("alignment"));
        // Cleared so the tests count only the distance writes made on the alignment step.
        sim->clearReceivedLines();
    }

    // Room EQ on the first two outputs, from the wizard's opening to its Start.
    void startAutoEqOnTwoOutputs()
    {
        openWizard();
        selectRows({0, 1});
        click("continueButton");
        click("checkAutoEq");
        QTRY_VERIFY(item("continueButton")->isVisible());
        // Two Continues pass the placement step; the final Start sets the run going.
        click("continueButton");
        click("continueButton");
        click("startButton");
    }

    void startLevelMatch()
    {
        click("continueButton");
        click("checkLevelMatch");
        QTRY_VERIFY(item("continueButton")->isVisible());
        click("continueButton");
        click("continueButton");
        // Cleared so commands() sees only the writes from Start on.
        sim->clearReceivedLines();
        click("startButton");
    }

    // Created in initTestCase over the simulator and kept for the whole test case.
    std::unique_ptr<AutoEqEngine> engine;
};

// QTEST_MAIN provides the application instance the QML view needs.
QTEST_MAIN(TestAutoEqWizard)
#include "tst_autoeqwizard.moc"
