/*
 * Exercises the calibration list model against a simulated processor, checking both the model's
 * roles and the exact lines it sends on the wire. One simulator is started and connected once for
 * the whole run, and every test begins from a reset block of calibration values. Each test builds
 * a model for a configuration and waits until every row is named and no command runs. It then
 * drives selections, commands, distances and raw processor values. A scripted calibration engine
 * can be attached to the simulator to play whole runs that end in an error or a channel failure.
 */
#include "base/constants.h"
#include "model/autoeqmodel.h"
#include "autoeqsim.h"
#include "sessionfixture.h"
#include "svlines.h"

#include <QtTest>

#include <cmath>

using namespace testsupport;
using Model = AutoEQModel;

namespace {

// Prefix of every calibration value on the processor; tests append a value name such as Command or
// Channel_3_Enable to it.
const QString Block = QStringLiteral(R"(\\this\Config\AutoEq\SV\)");

// Goes through the model's own index and data, so a row past rowCount yields an invalid QVariant,
// as the row 21 check relies on.
QVariant value(const Model& model, int row, int role)
{
    return model.data(model.index(row), role);
}

// Channels are 1-based in this path, so model row r is written as selection(r + 1); the teardown
// check expects selection(2) and selection(19) for rows 1 and 18.
QString selection(int n)
{
    return OUTPUT_CHANNEL_SELECTION_SV_PATH_FORMAT.arg(n);
}

// The lines of lines that are in wanted, in their order.
QStringList only(const QStringList& lines, const QStringList& wanted)
{
    // Keeps received order and duplicates, so comparing the result with wanted checks presence and
    // order together; a wanted line sent twice makes the comparison fail.
    QStringList kept;
    for (const QString& line : lines) {
        if (wanted.contains(line))
            kept << line;
    }
    return kept;
}

// Five set lines in a fixed order: the command list reset with "f", then level, delay, eq and SPL
// calibration enables turned off; callers compare them by position.
QStringList resetLines()
{
    return {setLine(AUTOEQ_COMMANDLIST_SV_PATH_FORMAT + QStringLiteral("f"), QStringLiteral("0")),
            setLine(AUTOEQ_AUTOLEVEL_ENABLE_SV_PATH_FORMAT, QStringLiteral("0")),
            setLine(AUTOEQ_AUTODELAY_ENABLE_SV_PATH_FORMAT, QStringLiteral("0")),
            setLine(AUTOEQ_AUTOEQ_ENABLE_SV_PATH_FORMAT, QStringLiteral("0")),
            setLine(AUTOEQ_SPLCALIBRATION_ENABLE_SV_PATH_FORMAT, QStringLiteral("0"))};
}

} // namespace

// The calibration model against the simulated processor and its calibration engine.
class TestAutoEqModel : public QObject
{
    Q_OBJECT
private slots:
    // Runs once, so the simulator and session outlive every test and per-test state must be reset
    // in init.
    void initTestCase()
    {
        sim = startSimulator();
        QVERIFY(connectSession());
    }

    void init()
    {
        // The engine is dropped first so no script keeps writing values while they are being
        // reset.
        engine.reset();
        for (int n = 1; n <= 24; ++n) {
            sim->setValue(Block + QStringLiteral("Channel_%1_Enable").arg(n), QStringLiteral("0"));
            sim->setValue(Block + QStringLiteral("Channel_%1_LevelResult").arg(n), QStringLiteral("None"));
            sim->setValue(Block + QStringLiteral("Channel_%1_AutoEqResult").arg(n), QStringLiteral("None"));
        }
        sim->setValue(Block + QStringLiteral("Command"), QStringLiteral("0"));
        sim->setValue(Block + QStringLiteral("Status"), QStringLiteral("Idle"));
        sim->setValue(Block + QStringLiteral("LevelCurrentChannelMeter"), QStringLiteral("0"));
        // Clears the received lines, so a test's line checks see only traffic made after this
        // point.
        settleAndClear(*sim);
    }

    // Builds a model and waits until every row is named and the command is 0; a timeout only
    // warns, so the test goes on and fails at its own assertions.
    std::unique_ptr<Model> build(int configuration)
    {
        auto model = std::make_unique<Model>();
        model->setConfiguration(configuration);
        auto named = [&] {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (value(*model, r, Model::ChannelNameRole).toString().isEmpty())
                    return false;
            }
            return model->currentCommand() == 0;
        };
        if (!QTest::qWaitFor(named, testsupport::WaitMs))
            qWarning("configuration %d: not every name arrived", configuration);
        // Short pause so trailing construction traffic arrives before the caller starts clearing
        // or checking lines.
        QTest::qWait(50);
        return model;
    }

    // Waits until the selected count equals the list length; a duplicated row would keep the count
    // short and time out.
    void select(Model& model, const QList<int>& rows)
    {
        for (int r : rows)
            model.setSelect(r, 1);
        QTRY_COMPARE(model.numberOfChannelSelected(), rows.size());
    }

    // Construction resets the processor's calibration state after binding
    // every row; teardown deselects, resets and leaves calibration mode.
    void constructionAndTeardownOnTheWire()
    {
        // Configuration 4 gives 21 rows, and only the first three carry a row count of 2.
        auto model = build(4);
        QCOMPARE(model->rowCount(), 21);
        for (int r = 0; r < 21; ++r)
            QCOMPARE(value(*model, r, Model::RowCountRole).toInt(), r < 3 ? 2 : 1);
        QCOMPARE(value(*model, 17, Model::ChannelNameRole).toString(), QStringLiteral("Sub 1"));
        QCOMPARE(value(*model, 19, Model::ChannelNameRole).toString(), QStringLiteral("Aux Left"));
        QCOMPARE(value(*model, 20, Model::ValidRole).toInt(), 0);
        QCOMPARE(value(*model, 18, Model::ValidRole).toInt(), 1);
        QVERIFY(!value(*model, 21, Model::ChannelNameRole).isValid());
        QCOMPARE(model->roleNames().value(Model::ValidRole), QByteArray("Valid"));
        QVERIFY(QTest::qWaitFor([&] { return model->commands().size() == 10; }, testsupport::WaitMs));

        // Expected construction traffic: selections for channels 1 to 19 cleared, then the list
        // command on Command, then the reset lines, compared only in that relative order.
        QStringList expected;
        for (int n = 1; n <= 19; ++n)
            expected << setLine(selection(n), QStringLiteral("0"));
        const QString lc = QStringLiteral(R"(lc "\\this\Config\AutoEq\SV\Command\EN")");
        expected << lc << resetLines();
        QCOMPARE(only(sim->receivedLines(), expected), expected);
        // Subscribing the last channel's result must come before the list command, which shows
        // that every row is bound before the reset starts.
        QVERIFY(sim->receivedLines().indexOf(subLine(Block + QStringLiteral("Channel_19_AutoEqResult")))
                < sim->receivedLines().indexOf(lc));

        // Row 18 is a sub whose name is Sub 2, because row 17 is Sub 1; so one speaker and one sub
        // are selected and the last index is 18.
        select(*model, {1, 18});
        QCOMPARE(model->lastIndex(), 18);
        QCOMPARE(model->numberOfSpeakerSelected(), 1);
        QCOMPARE(model->numberOFSubSelected().toStringList(), QStringList{QStringLiteral("Sub 2")});
        // Cleared first, so setLines holds only teardown traffic: the two selections off, the
        // reset lines, then auto calibration off as the final line.
        settleAndClear(*sim);
        model.reset();
        const QStringList teardown = QStringList{setLine(selection(2), QStringLiteral("0")),
                                                 setLine(selection(19), QStringLiteral("0"))}
            << resetLines() << setLine(AUTO_CALIBRATION_SV_PATH_FORMAT, QStringLiteral("0"));
        QVERIFY(waitForLine(*sim, teardown.last()));
        QCOMPARE(setLines(*sim), teardown);
    }

    void configurationsWithoutRows()
    {
        // Configuration 0 has no rows, yet the reset lines are still sent; selecting row 0 and
        // setting a status must then do nothing, and the name is empty.
        auto model = build(0);
        QCOMPARE(model->rowCount(), 0);
        QVERIFY(waitForLine(*sim, resetLines().last()));
        model->setSelect(0, 1);
        model->setStatusToString(QStringLiteral("x"));
        QCOMPARE(model->getChannelNameforSystemCalib(), QString());
    }

    // What a result code or a current channel does to a row, by step ("old":
    // the row's message is left alone).
    void messagesFollowTheStep_data()
    {
        // Columns: the step written to Command, the value name written, its value, and the
        // expected message and level result of row 2, which is channel 3.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("sv");
        QTest::addColumn<QString>("svValue");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("laResult");
        const QString level = QStringLiteral("Channel_3_LevelResult");
        const QString autoEq = QStringLiteral("Channel_3_AutoEqResult");
        const QString meter = QStringLiteral("LevelCurrentChannelMeter");
        // In step 1 a MeasureDone level code reads as Measurement Done and an unknown code is
        // shown as is; step 8 maps Done the same way.
        QTest::newRow("prelevel measure done") << 1 << level << "MeasureDone" << "Measurement Done" << "MeasureDone";
        QTest::newRow("prelevel unknown code") << 1 << level << "NoRTAMic" << "NoRTAMic" << "NoRTAMic";
        QTest::newRow("resume done") << 8 << level << "Done" << "Measurement Done" << "Done";
        // In step 3 level codes leave the message alone and only the auto-eq Done is shown; in
        // step 6 auto-eq codes are shown.
        QTest::newRow("autocalibration level code") << 3 << level << "MeasureDone" << "old" << "MeasureDone";
        QTest::newRow("autocalibration done") << 3 << autoEq << "Done" << "Measurement Done" << "None";
        QTest::newRow("final level code") << 6 << autoEq << "TooNoisy" << "TooNoisy" << "None";
        QTest::newRow("prelevel auto-eq code") << 1 << autoEq << "Done" << "old" << "None";
        QTest::newRow("no command") << 0 << level << "MeasureDone" << "old" << "MeasureDone";
        // A meter value of 3 makes row 2 current and copies the device status into its message; 0
        // or a channel past the rows clears it, and step 5 leaves it.
        QTest::newRow("channel 3 measured") << 1 << meter << "3" << "Status X" << "None";
        QTest::newRow("channel 0 clears") << 1 << meter << "0" << "" << "None";
        QTest::newRow("channel past the rows clears") << 1 << meter << "40" << "" << "None";
        QTest::newRow("channel outside a step") << 5 << meter << "3" << "old" << "None";
    }

    void messagesFollowTheStep()
    {
        QFETCH(int, command);
        QFETCH(QString, sv);
        QFETCH(QString, svValue);
        QFETCH(QString, message);
        QFETCH(QString, laResult);
        // The meter starts at channel 5, so row 2 is not current before the value under test
        // arrives.
        sim->setValue(Block + QStringLiteral("LevelCurrentChannelMeter"), QStringLiteral("5"));
        auto model = build(1);
        select(*model, {2, 4});
        sim->setValue(Block + QStringLiteral("Command"), QString::number(command));
        sim->setValue(Block + QStringLiteral("Status"), QStringLiteral("Status X"));
        QTRY_COMPARE(int(model->currentCommand()), command);
        QTRY_COMPARE(model->deviceStatus(), QStringLiteral("Status X"));
        QTRY_COMPARE(int(model->currentChannel()), 5);
        QTest::qWait(100); // the status's own read of the current channel
        // Marks the message with old, so a message that the change leaves alone can be told from
        // one it rewrote.
        model->setStatusToString(QStringLiteral("old"));
        sim->setValue(Block + sv, svValue);
        // A meter change needs an explicit read of the current channel, while result values reach
        // the row by subscription.
        if (sv == QLatin1String("LevelCurrentChannelMeter")) {
            model->getCurrentChannel();
            QTRY_COMPARE(int(model->currentChannel()), svValue.toInt());
        } else {
            const int role = sv.contains(QLatin1String("Level")) ? Model::LAResultRole : Model::AutoEqResultRole;
            QTRY_COMPARE(value(*model, 2, role).toString(), svValue);
        }
        QCOMPARE(value(*model, 2, Model::MessageRole).toString(), message);
        QCOMPARE(value(*model, 2, Model::LAResultRole).toString(), laResult);
        // Command goes back to 0, so the next data row's build can see an idle model.
        sim->setValue(Block + QStringLiteral("Command"), QStringLiteral("0"));
    }

    // The sub list is made afresh at each start, so a distance reaches the
    // sub selected now; bad distances and lines never reach the wire.
    void distancesGoToTheSelectedSub()
    {
        auto model = build(1);
        // Rows 20 and 22 are Sub 1 and Sub 3 in configuration 1, so index 1 of the sub list is Sub
        // 3 and its distance goes to sub selection 3 with ft appended.
        select(*model, {20, 22});
        QCOMPARE(model->numberOFSubSelected().toStringList(),
                 (QStringList{QStringLiteral("Sub 1"), QStringLiteral("Sub 3")}));
        model->setSubModel();
        model->setDistanceFromHome(1, QStringLiteral("12.5"));
        QVERIFY(waitForLine(*sim, setLine(OUTPUT_SUB_SELECTION_SV_PATH_FORMAT.arg(3), QStringLiteral("12.5ft"))));

        // After Sub 1 is deselected, the rebuilt list holds only Sub 3 at index 0, so index 0 now
        // reaches sub selection 3.
        model->setSelect(20, 0);
        QTRY_COMPARE(model->numberOfChannelSelected(), 1);
        model->setSubModel();
        settleAndClear(*sim);
        model->setDistanceFromHome(0, QStringLiteral("5"));
        QVERIFY(waitForLine(*sim, setLine(OUTPUT_SUB_SELECTION_SV_PATH_FORMAT.arg(3), QStringLiteral("5ft"))));

        settleAndClear(*sim);
        // Rejected inputs: embedded quotes and a newline, 192 and 191.7 above the limit, a
        // negative, two decimals and empty; then indexes -1 and 1, since only one sub is listed,
        // and rows -1 and 24 for selection.
        for (const QString& bad : {QStringLiteral("5\"\nset \"x"), QStringLiteral("192"), QStringLiteral("191.7"),
                                   QStringLiteral("-1"), QStringLiteral("1.25"), QString()})
            model->setDistanceFromHome(0, bad);
        model->setDistanceFromHome(-1, QStringLiteral("5"));
        model->setDistanceFromHome(1, QStringLiteral("5"));
        model->setSelect(-1, 1);
        model->setSelect(24, 1);
        QTest::qWait(100);
        QCOMPARE(setLines(*sim), QStringList());
        // Accepted forms show a leading dot, a leading zero and one decimal are fine, and that the
        // limit lies between 191.6 and 191.7.
        for (const QString& good : {QStringLiteral("0.0"), QStringLiteral(".5"), QStringLiteral("07"),
                                    QStringLiteral("189.9"), QStringLiteral("191.6")})
            QVERIFY2(Model::isValidDistance(good), qPrintable(good));
    }

    void countdownReadsHoursMinutesSeconds()
    {
        // No processor is needed here; the countdown is driven by direct calls instead of a timer.
        Model model;
        QSignalSpy ticks(&model, &Model::timeRemaining);
        // 75000 ms is 75 s; the first call emits 00:01:14, so each call takes one second off
        // before emitting.
        model.remainingTime(QStringLiteral("75000"));
        for (int i = 0; i < 76; ++i)
            model.countdown();
        model.stopTimer();
        QCOMPARE(ticks.at(0).at(0).toString(), QStringLiteral("00:01:14"));
        QCOMPARE(ticks.at(73).at(0).toString(), QStringLiteral("00:00:01"));
        QCOMPARE(ticks.at(74).at(0).toString(), QStringLiteral("00:00:00"));
        // The 76th call stays at 00:00:00, so the countdown stops at zero and does not go
        // negative.
        QCOMPARE(ticks.at(75).at(0).toString(), QStringLiteral("00:00:00"));
    }

    // The engine's scripts as the model sees them.
    // Events far enough apart for the current channel to be read between them.
    void startEngine(AutoEqEngine::Script script)
    {
        // Attached to the simulator; the 150 ms step delay spaces events so the current channel
        // can be read between them.
        engine = std::make_unique<AutoEqEngine>(sim.get());
        engine->setStepDelay(150);
        engine->setScript(script);
    }

    void preLevelErrorNamesTheChannel()
    {
        startEngine(AutoEqEngine::Script::PreLevelError);
        auto model = build(1);
        // Rows 0 to 2 are selected; the script errors on channel 2, which is row 1, named Out 2,
        // with LowSignal.
        select(*model, {0, 1, 2});
        model->setAutoCalibration(1);
        model->setCommand(Model::PreLevel);
        QTRY_COMPARE(model->deviceStatus(), QStringLiteral("PreLevel Error"));
        QCOMPARE(int(model->currentChannel()), 2);
        QCOMPARE(model->getLAResultforLastErrorOccuredIndex(), QStringLiteral("LowSignal"));
        QCOMPARE(model->getChannelNameforLastErrorOccuredIndex(), QStringLiteral("Out 2"));
        QCOMPARE(int(model->currentCommand()), int(Model::PreLevel));
        // After Resume the run returns to 0, row 1 reads MeasureDone and no failed channel is
        // kept.
        model->setCommand(Model::Resume);
        QTRY_COMPARE(int(model->currentCommand()), 0);
        QCOMPARE(value(*model, 1, Model::LAResultRole).toString(), QStringLiteral("MeasureDone"));
        QVERIFY(model->failedChannel().isEmpty());
    }

    void channelFailureIsReported()
    {
        startEngine(AutoEqEngine::Script::ChannelFailure);
        auto model = build(1);
        // Rows 0 and 3 are selected; the run passes through step 5 and back to 0, then reports
        // channel 4, which is row 3, with its code and name.
        select(*model, {0, 3});
        model->setCommand(Model::CalculateResults);
        QTRY_COMPARE(int(model->currentCommand()), 5);
        QTRY_COMPARE(int(model->currentCommand()), 0);
        const QVariantMap failed = model->failedChannel();
        QCOMPARE(failed.value(QStringLiteral("channel")).toInt(), 4);
        QCOMPARE(failed.value(QStringLiteral("code")).toString(), QStringLiteral("NoSignal"));
        QCOMPARE(failed.value(QStringLiteral("name")).toString(), QStringLiteral("Out 4"));
    }

    // Only the six fault codes end a run; any other code is a status to show.
    void onlyTheSixCodesAreFailures_data()
    {
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("failure");
        // The six codes in a result are failures, one level code is too, while Done, other words
        // and a lower-case spelling are not, so matching is exact.
        for (const char* code : {"NoRTAMic", "InputClip", "TooNoisy", "NoiseIncrease", "LowSignal", "NoSignal"})
            QTest::newRow(code) << "AutoEqResult" << code << true;
        QTest::newRow("level fault") << "LevelResult" << "InputClip" << true;
        QTest::newRow("done") << "AutoEqResult" << "Done" << false;
        QTest::newRow("unknown status") << "AutoEqResult" << "Measuring" << false;
        QTest::newRow("unknown level status") << "LevelResult" << "Settling" << false;
        QTest::newRow("lower case") << "AutoEqResult" << "nosignal" << false;
    }

    void onlyTheSixCodesAreFailures()
    {
        QFETCH(QString, result);
        QFETCH(QString, code);
        QFETCH(bool, failure);
        auto model = build(1);
        select(*model, {0, 3});
        // Channel 4 is row 3, one of the two selected rows.
        sim->setValue(Block + QStringLiteral("Channel_4_%1").arg(result), code);
        const int role = result == QLatin1String("LevelResult") ? Model::LAResultRole : Model::AutoEqResultRole;
        QTRY_COMPARE(value(*model, 3, role).toString(), code);
        const QVariantMap failed = model->failedChannel();
        QCOMPARE(!failed.isEmpty(), failure);
        if (failure)
            QCOMPARE(failed.value(QStringLiteral("code")).toString(), code);
    }

    // A processor value that is no int of its range (not a number, infinite,
    // past the range, text that is no number as a whole) is unknown for
    // Command and the flags: nothing changes and the value is named until a
    // number comes; elsewhere it counts as 0.
    void numbersThatAreNoIntsAreUnknownOrZero_data()
    {
        QTest::addColumn<QString>("number");
        // Nine numeric-looking texts plus blank and empty, each run through the same checks.
        for (const char* n : {"nan", "inf", "-inf", "-2147483648", "1e12", "abc", "0x1", "3,0", "1 2"})
            QTest::newRow(n) << QString::fromLatin1(n);
        QTest::newRow("blank") << " ";
        QTest::newRow("empty") << "";
    }

    void numbersThatAreNoIntsAreUnknownOrZero()
    {
        QFETCH(QString, number);
        sim->setValue(Block + QStringLiteral("LevelCurrentChannelMeter"), QStringLiteral("3"));
        auto model = build(1);
        select(*model, {0, 2});
        sim->setValue(Block + QStringLiteral("Command"), QStringLiteral("1"));
        sim->setValue(Block + QStringLiteral("Status"), QStringLiteral("Status X"));
        QTRY_COMPARE(model->deviceStatus(), QStringLiteral("Status X"));
        QTRY_COMPARE(int(model->currentChannel()), 3);
        QTRY_VERIFY(model->currentCommand() == 1.0f);

        QSignalSpy commands(model.get(), &Model::currentCommandChanged);
        QSignalSpy autoEq(model.get(), &Model::autoEqChanged);
        QSignalSpy applied(model.get(), &Model::applyStateChanged);
        // The raw text goes into three of the four fields, with 0% in the third.
        const QStringList fields{number, number, QStringLiteral("0%"), number};
        sim->pushRawFields(Block + QStringLiteral("AutoEqEnable"), fields);
        sim->pushRawFields(Block + QStringLiteral("ApplyCalibrationSettings"), fields);
        sim->pushRawFields(Block + QStringLiteral("Channel_3_Enable"), fields);
        sim->pushRawFields(Block + QStringLiteral("Command"), fields);
        // AutoEqEnable is listed as AutoEq; Channel_3_Enable is not among the unknowns and counts
        // as 0, which clears row 2's selection.
        QTRY_COMPARE(model->unknownValues(),
                     (QStringList{"AutoEq", "ApplyCalibrationSettings", "Command"}));
        QTRY_COMPARE(value(*model, 2, Model::SelectRole).toInt(), 0);
        // While a value is unknown no change signal fires, and the command reads as NaN rather
        // than a stale number.
        QCOMPARE(commands.count(), 0);
        QCOMPARE(autoEq.count(), 0);
        QCOMPARE(applied.count(), 0);
        QVERIFY(std::isnan(model->currentCommand()));

        // The processor's next number is known again and counts.
        sim->setValue(Block + QStringLiteral("Command"), QStringLiteral("0"));
        // Command leaves the unknown list and emits once with 0; the other two stay unknown
        // because no number came for them.
        QTRY_COMPARE(model->unknownValues(), (QStringList{"AutoEq", "ApplyCalibrationSettings"}));
        QCOMPARE(commands.count(), 1);
        QCOMPARE(commands.last().at(0).toInt(), 0);
        sim->setValue(Block + QStringLiteral("Command"), QStringLiteral("1"));
        QTRY_VERIFY(model->currentCommand() == 1.0f);
        // Re-selected because the unknown enable counted as 0 and deselected row 2.
        model->setSelect(2, 1);
        QTRY_COMPARE(value(*model, 2, Model::SelectRole).toInt(), 1);
        model->setStatusToString(QStringLiteral("old"));
        QCOMPARE(value(*model, 2, Model::MessageRole).toString(), QStringLiteral("old"));
        if (number.isEmpty()) {
            // An empty text read is no answer: the channel reader has nothing to take.
            sim->setValue(Block + QStringLiteral("Command"), QStringLiteral("0"));
            return;
        }
        // A non-int meter counts as channel 0, which clears row 2's message and the last error's
        // level result; setting a current channel status then reaches no row.
        sim->setValue(Block + QStringLiteral("LevelCurrentChannelMeter"), number);
        model->getCurrentChannel();
        QTRY_COMPARE(int(model->currentChannel()), 0);
        QCOMPARE(value(*model, 2, Model::MessageRole).toString(), QString());
        QCOMPARE(model->getLAResultforLastErrorOccuredIndex(), QString());
        model->setCurrentChannelStatusToString(QStringLiteral("x"));
        QCOMPARE(value(*model, 2, Model::MessageRole).toString(), QString());
        sim->setValue(Block + QStringLiteral("Command"), QStringLiteral("0"));
    }

private:
    // Shared across all tests; engine stays empty unless a test starts a script, and init drops
    // it.
    std::unique_ptr<DeviceSimulator> sim;
    std::unique_ptr<AutoEqEngine> engine;
};

// Creates the application and runs every private slot of the class as a test.
QTEST_MAIN(TestAutoEqModel)
#include "tst_autoeqmodel.moc"
