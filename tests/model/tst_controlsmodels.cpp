/*
 * Exercises ControlsInputModel and ControlsOutputModel against the simulated processor: meter
 * words decoded into lamp levels, names and groups per row for output configurations 0 to 6, lamps
 * that track changing meters, mute and solo writes per output strip, and an end to polling when a
 * model is destroyed. Each test seeds SV values on the simulator, sets Controller's configuration,
 * builds the models with that configuration and reads rows through the value helper. Expected
 * output rows are derived from OutputConfiguration::row for the same configuration and index. init
 * resets every meter to Off before each test and cleanup sets the configuration to -1 after it.
 */
#include "controller.h"
#include "model/controlsinputmodel.h"
#include "model/controlsoutputmodel.h"
#include "model/outputconfiguration.h"
#include "sessionfixture.h"

#include <QtTest>

using namespace testsupport;

namespace {

// Reads one role of one row of either model.
template<typename Model>
QVariant value(const Model& model, int row, int role)
{
    return model.data(model.index(row), role);
}

QString inputMeter(int n)
{
    // Meter SV path of front panel input n; the raw string keeps every backslash literal.
    return QStringLiteral(R"(\\this\Config\IOManager\SV\FrontPanelInput_%1_Meter)").arg(n);
}

QString outputMeter(int n)
{
    return QStringLiteral(R"(\\this\Config\IOManager\SV\FrontPanelOutput_%1_Meter)").arg(n);
}

// Builds a protocol line in the form the simulator logs it, e.g. set "path" "1".
QString line(const char* verb, const QString& path, const QString& value)
{
    return QStringLiteral("%1 \"%2\" \"%3\"").arg(QLatin1String(verb), path, value);
}

} // namespace

// The live controls models against the simulated processor.
class TestControlsModels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sim = startSimulator();
        QVERIFY(connectSession());
    }

    void init()
    {
        // All 24 meters of both sides go Off and the log is cleared, so each test starts with dark
        // lamps and no lines from before.
        for (int n = 1; n <= 24; ++n) {
            sim->setValue(inputMeter(n), "Off");
            sim->setValue(outputMeter(n), "Off");
        }
        settleAndClear(*sim);
    }

    void cleanup()
    {
        // Runs after each test, so the next test's setConfig starts from -1.
        Controller::instance()->setConfig(-1);
    }

    void lampLevelDecodesTheMeterWords_data()
    {
        // Only the exact words count: "clip" in lower case and the empty text both decode to 0, as
        // "Off" does.
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("level");
        QTest::newRow("enabled") << "Enabled" << 1;
        QTest::newRow("signal") << "SignalPresent" << 2;
        QTest::newRow("clip") << "Clip" << 3;
        QTest::newRow("off") << "Off" << 0;
        QTest::newRow("letter case") << "clip" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void lampLevelDecodesTheMeterWords()
    {
        QFETCH(QString, text);
        QFETCH(int, level);
        QCOMPARE(lampLevel(text), level);
    }

    void rowsFollowTheLayout_data()
    {
        QTest::addColumn<int>("configuration");
        // One data row per configuration, 0 through 6.
        for (int c = 0; c <= 6; ++c)
            QTest::addRow("configuration %d", c) << c;
    }

    // Names, groups, row shapes and lamps of every row, both models.
    void rowsFollowTheLayout()
    {
        QFETCH(int, configuration);
        // In even configurations row 23 is expected to read "Talkback Microphone" instead of input
        // 24's SV name.
        const bool even = OutputConfiguration::isEvenConfiguration(configuration);
        // InputGroup_2 feeds row 1 and input meter 3 feeds row 2; OutputGroup_2 is seeded -1, and
        // row 1 of the output model is expected to read it as 0.
        sim->setValue(R"(\\this\Config\IOManager\SV\InputGroup_2)", "12");
        sim->setValue(R"(\\this\Config\IOManager\SV\InputGroup_3)", "13");
        sim->setValue(R"(\\this\Config\IOManager\SV\InputName_24)", "Lectern");
        sim->setValue(inputMeter(3), "SignalPresent");
        sim->setValue(inputMeter(24), "Clip");
        // Odd outputs get Clip (level 3) and even ones SignalPresent (level 2), the pattern the
        // row loop below checks.
        for (int n = 1; n <= 24; ++n)
            sim->setValue(outputMeter(n), n % 2 ? "Clip" : "SignalPresent");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "4");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_2)", "-1");
        settleAndClear(*sim);

        Controller::instance()->setConfig(configuration);
        ControlsInputModel inputs;
        inputs.setConfiguration(Controller::instance()->config());
        ControlsOutputModel outputs;
        outputs.setConfiguration(Controller::instance()->config());
        // The input model has 24 rows in every configuration; the output model's row count comes
        // from the layout.
        QCOMPARE(inputs.rowCount(), 24);
        QCOMPARE(outputs.rowCount(), OutputConfiguration::rowCount(configuration));
        // Role numbers are pinned to their names: with Qt::UserRole at 256, 265 is UserRole + 9
        // and 259 UserRole + 3.
        QCOMPARE(outputs.roleNames().value(265), QByteArray("Valid"));
        QCOMPARE(inputs.roleNames().value(259), QByteArray("InputGroup"));

        QTRY_COMPARE(value(inputs, 2, ControlsInputModel::SignalStrength).toInt(), 2);
        QTRY_COMPARE(value(inputs, 23, ControlsInputModel::SignalStrength).toInt(), 3);
        QTRY_COMPARE(value(inputs, 1, ControlsInputModel::InputGroup).toInt(), 12);
        // Input 1's name was never seeded, so row 0 shows "Input 1".
        QTRY_COMPARE(value(inputs, 0, ControlsInputModel::ChannelName).toString(), QStringLiteral("Input 1"));
        QCOMPARE(value(inputs, 2, ControlsInputModel::InputGroup).toInt(), 0);
        QCOMPARE(value(inputs, 23, ControlsInputModel::ChannelName).toString(),
                 even ? QStringLiteral("Talkback Microphone") : QStringLiteral("Lectern"));

        for (int r = 0; r < outputs.rowCount(); ++r) {
            const OutputConfiguration::Row row = OutputConfiguration::row(configuration, r);
            const QByteArray at = QByteArray("row ") + QByteArray::number(r);
            const bool aux = row.kind == OutputConfiguration::AuxRow;
            // Odd outputs clip, even ones carry signal.
            const int first = row.firstOutput % 2 ? 3 : 2;
            const int second = row.secondOutput > 0 ? 2 : 0;
            QTRY_VERIFY2(value(outputs, r, ControlsOutputModel::SignalStrength).toInt() == first
                             && value(outputs, r, ControlsOutputModel::SignalStrength2).toInt() == second,
                         at);
            // RowCount is 2 for a row on two outputs and 1 otherwise.
            QCOMPARE(value(outputs, r, ControlsOutputModel::RowCount).toInt(), row.secondOutput > 0 ? 2 : 1);
            // Aux rows are not valid, show the layout's label and read -1 for mute and solo; the
            // name check below is skipped for them.
            QCOMPARE(value(outputs, r, ControlsOutputModel::Valid).toInt(), aux ? 0 : 1);
            if (aux) {
                QCOMPARE(value(outputs, r, ControlsOutputModel::ChannelName).toString(), row.label);
                QCOMPARE(value(outputs, r, ControlsOutputModel::IsMute).toInt(), -1);
                QCOMPARE(value(outputs, r, ControlsOutputModel::IsSolo).toInt(), -1);
                continue;
            }
            // Sub rows are named by their number among subs, other rows by their main channel,
            // e.g. "Sub 2" or "Out 5".
            const QString name = row.kind == OutputConfiguration::SubRow
                                     ? QStringLiteral("Sub %1").arg(row.numberInKind)
                                     : QStringLiteral("Out %1").arg(row.mainChannel);
            QTRY_VERIFY2(value(outputs, r, ControlsOutputModel::ChannelName).toString() == name, at);
        }
        // Checked only where there is a second row: group 4 reaches row 0 and the seeded -1 reads
        // as 0 on row 1.
        if (outputs.rowCount() > 1) {
            QTRY_COMPARE(value(outputs, 0, ControlsOutputModel::OutputGroup).toInt(), 4);
            QCOMPARE(value(outputs, 1, ControlsOutputModel::OutputGroup).toInt(), 0);
        }
        // Puts the seeded values back so the next data row starts from the defaults, and waits
        // until row 1's group shows 0.
        sim->setValue(R"(\\this\Config\IOManager\SV\InputGroup_2)", "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_2)", "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\InputName_24)", "Input 24");
        QTRY_COMPARE(value(inputs, 1, ControlsInputModel::InputGroup).toInt(), 0);
    }

    // A lamp follows each new meter state while the readers keep polling.
    void lampsFollowTheSignalStates()
    {
        // In configuration 5, row 0 holds outputs 1 and 2, and row 10 holds output 21.
        Controller::instance()->setConfig(5);
        ControlsInputModel inputs;
        inputs.setConfiguration(Controller::instance()->config());
        ControlsOutputModel outputs;
        outputs.setConfiguration(Controller::instance()->config());
        // Both models get lamp intervals of 20 and 2000; each new meter state must show within the
        // wait below.
        inputs.setLampIntervals(20, 2000);
        outputs.setLampIntervals(20, 2000);
        for (const char* state : { "Enabled", "SignalPresent", "Clip", "Overload", "Off" }) {
            // The expected level comes from lampLevel itself, so each word, "Overload" included,
            // is held to the decoder's own answer.
            const int level = lampLevel(QString::fromLatin1(state));
            sim->setValue(inputMeter(7), state);
            sim->setValue(outputMeter(2), state);
            sim->setValue(outputMeter(21), state);
            QTRY_COMPARE(value(inputs, 6, ControlsInputModel::SignalStrength).toInt(), level);
            // Row 0 is the first bi-amp row (outputs 1 and 2), row 10 the first sub (output 21).
            QTRY_COMPARE(value(outputs, 0, ControlsOutputModel::SignalStrength2).toInt(), level);
            QTRY_COMPARE(value(outputs, 10, ControlsOutputModel::SignalStrength).toInt(), level);
            // Output 1 stays Off from init, so row 0's first lamp stays 0 while output 2 drives
            // its second lamp.
            QCOMPARE(value(outputs, 0, ControlsOutputModel::SignalStrength).toInt(), 0);
        }
        // Output 21's meter was read with an asyncget line, which shows the model reads the meters
        // by polling.
        QVERIFY(sim->receivedLines().contains(QStringLiteral("asyncget \"%1\"").arg(outputMeter(21))));
    }

    void muteAndSoloWriteTheRowsStrip_data()
    {
        // Each data row gives a configuration, a row and the strip its writes must reach; an empty
        // strip means no write at all, as for the aux row 22 in configuration 2 or row 14 past the
        // end in configuration 6.
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("strip");
        QTest::newRow("1: full-range") << 1 << 0 << "Mono_Strip_1";
        QTest::newRow("1: sub") << 1 << 23 << "Sub_Strip_4";
        QTest::newRow("3: bi-amp") << 3 << 2 << "Biamp_Strip_3";
        QTest::newRow("3: first full-range") << 3 << 3 << "Mono_Strip_1";
        QTest::newRow("5: sub") << 5 << 10 << "Sub_Strip_1";
        QTest::newRow("6: last sub") << 6 << 11 << "Sub_Strip_2";
        QTest::newRow("2: aux") << 2 << 22 << "";
        QTest::newRow("6: past the end") << 6 << 14 << "";
    }

    // Exact lines out, and the row follows the processor's answer.
    void muteAndSoloWriteTheRowsStrip()
    {
        QFETCH(int, configuration);
        QFETCH(int, row);
        QFETCH(QString, strip);
        Controller::instance()->setConfig(configuration);
        ControlsOutputModel outputs;
        outputs.setConfiguration(Controller::instance()->config());
        // Waits for the model's start and drops its lines, so only lines from the writes below are
        // examined.
        QTest::qWait(100);
        sim->clearReceivedLines();

        outputs.setMute(row, 1);
        outputs.setSolo(row, 1);
        // For a row without a strip, no set line may arrive within 200 ms of the writes.
        if (strip.isEmpty()) {
            QTest::qWait(200);
            for (const QString& l : sim->receivedLines())
                QVERIFY2(!l.startsWith(QLatin1String("set ")), qPrintable(l));
            return;
        }
        // Mute and solo paths live under the strip's own SV node, e.g. Mono_Strip_1 for row 0 in
        // configuration 1.
        const QString mute = QStringLiteral(R"(\\this\Config\%1\SV\IsMuted\f)").arg(strip);
        const QString solo = QStringLiteral(R"(\\this\Config\%1\SV\IsSoloed\f)").arg(strip);
        QVERIFY(waitForLine(*sim, line("set", mute, "1")));
        QVERIFY(waitForLine(*sim, line("set", solo, "1")));
        QTRY_COMPARE(value(outputs, row, ControlsOutputModel::IsMute).toInt(), 1);
        QTRY_COMPARE(value(outputs, row, ControlsOutputModel::IsSolo).toInt(), 1);
        // Writing 0 checks the way back, line and row value both.
        outputs.setMute(row, 0);
        outputs.setSolo(row, 0);
        QVERIFY(waitForLine(*sim, line("set", mute, "0")));
        QVERIFY(waitForLine(*sim, line("set", solo, "0")));
        QTRY_COMPARE(value(outputs, row, ControlsOutputModel::IsMute).toInt(), 0);
        QTRY_COMPARE(value(outputs, row, ControlsOutputModel::IsSolo).toInt(), 0);
    }

    // The bindings and readers end with the model: nothing polls afterwards.
    void destroyedModelStopsPolling()
    {
        Controller::instance()->setConfig(1);
        {
            ControlsOutputModel outputs;
            outputs.setConfiguration(Controller::instance()->config());
            // Short lamp intervals make the model poll quickly, so the asyncget line below shows
            // up soon.
            outputs.setLampIntervals(20, 50);
            QTRY_VERIFY(sim->receivedLines().contains(QStringLiteral("asyncget \"%1\"").arg(outputMeter(1))));
        }
        // The model was destroyed at the end of the block; after the log is cleared, no
        // FrontPanelOutput line may arrive in the next 200 ms.
        settleAndClear(*sim);
        QTest::qWait(200);
        for (const QString& l : sim->receivedLines())
            QVERIFY2(!l.contains(QLatin1String("FrontPanelOutput")), qPrintable(l));
    }

private:
    // Started in initTestCase and shared by every test.
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestControlsModels)
#include "tst_controlsmodels.moc"
