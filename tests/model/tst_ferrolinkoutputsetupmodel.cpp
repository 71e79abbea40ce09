/*
 * Drives FerroLinkOutputSetupModel against a DeviceSimulator over a live session, in speaker
 * configurations 0 to 6. Each test sets the controller's configuration and builds a model from it.
 * It waits until the rows hold their first answers, then checks the rows, the subscribe lines and
 * the set lines the simulator received. All tests share one simulator and session, so each test
 * sets the values it changed back: addresses to their output numbers, states to 0, and names and
 * groups as they were. build() depends on that, because it counts a row as loaded only once its
 * addresses are nonzero.
 */
#include "base/constants.h"
#include "controller.h"
#include "model/ferrolinkoutputsetupmodel.h"
#include "model/outputconfiguration.h"
#include "sessionfixture.h"

#include <QtTest>

using namespace testsupport;
using Model = FerroLinkOutputSetupModel;

namespace {

// Reads one role of one row through the model's data(), as a view would.
QVariant value(const Model& model, int row, int role)
{
    return model.data(model.index(row), role);
}

QStringList writes(const DeviceSimulator& sim)
{
    // Keeps only the set lines, in the order received, so a test can compare the exact writes
    // without the subscription traffic.
    QStringList lines;
    for (const QString& line : sim.receivedLines()) {
        if (line.startsWith(QLatin1String("set ")))
            lines << line;
    }
    return lines;
}

QString address(int output)
{
    // Path of output n's on-ramp address SV as sim->setValue takes it: the format filled with n,
    // minus its last two characters.
    return OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(output).chopped(2);
}

QString state(int output)
{
    // Same as address(), for output n's enable state.
    return OUTPUT_FERRO_LINK_ENABLE_SV_PATH_FORMAT.arg(output).chopped(2);
}

QString setLine(const QString& format, int output, int v)
{
    // The exact set line the model should send, built from the unchopped format; e.g. setLine(a,
    // 7, 17) is output 7's address set to 17.
    return QStringLiteral("set \"\\%1\" \"%2\"").arg(format.arg(output)).arg(v);
}

} // namespace

// The bus outputs against the simulated processor in every layout.
class TestFerroLinkOutputSetupModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One simulator and one session serve every test, so values set in one test are still
        // there in the next.
        sim = startSimulator();
        QVERIFY(connectSession());
    }

    void init()
    {
        // Drops the lines received so far, so each test's filters and counts see only its own
        // traffic.
        settleAndClear(*sim);
    }

    void cleanup()
    {
        // Resets the controller's configuration after each test to -1, a value no test builds
        // with.
        Controller::instance()->setConfig(-1);
    }

    // Builds the model and waits until every row shows its outputs' channels.
    std::unique_ptr<Model> build(int configuration)
    {
        // The model takes its layout from the controller's config(), which is set first so that
        // the two agree.
        Controller::instance()->setConfig(configuration);
        auto model = std::make_unique<Model>();
        model->setConfiguration(Controller::instance()->config());
        // A row is complete when its first address is nonzero, its second address too if it has a
        // second output, and it has a name unless it is an aux row; aux rows never get a name, so
        // they are not waited on.
        auto complete = [&] {
            for (int r = 0; r < model->rowCount(); ++r) {
                const OutputConfiguration::Row row = OutputConfiguration::row(configuration, r);
                // Zero counts as not yet arrived, which works only because every test puts each
                // address back to its output number.
                if (value(*model, r, Model::OnRampAddress1).toInt() == 0)
                    return false;
                if (row.secondOutput > 0 && value(*model, r, Model::OnRampAddress2).toInt() == 0)
                    return false;
                if (row.kind != OutputConfiguration::AuxRow && value(*model, r, Model::SpeakerName).toString().isEmpty())
                    return false;
            }
            return true;
        };
        // A timeout only warns and still returns the model, so the comparisons that follow show
        // which value is missing.
        if (!QTest::qWaitFor(complete, testsupport::WaitMs))
            qWarning("configuration %d: not every value arrived", configuration);
        return model;
    }

    void rowsShowTheProcessorState_data()
    {
        QTest::addColumn<int>("configuration");
        // Configuration 0 has no rows; 1 to 6 are the layouts.
        for (int c = 0; c <= 6; ++c)
            QTest::addRow("configuration %d", c) << c;
    }

    void rowsShowTheProcessorState()
    {
        QFETCH(int, configuration);
        const OutputConfiguration::Counts counts = OutputConfiguration::counts(configuration);
        // Enables outputs 2 and 22 and puts group 4 on OutputGroup_1, so the rows that read them
        // stand out from the rest.
        sim->setValue(state(2), "1");
        sim->setValue(state(22), "1");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "4");
        settleAndClear(*sim);

        auto model = build(configuration);
        QCOMPARE(model->rowCount(), counts.rows());
        // The counts() helper and this table must agree; e.g. configuration 4 has 21 rows.
        QCOMPARE(model->rowCount(), (QList<int>{ 0, 24, 24, 21, 21, 14, 14 }).at(configuration));
        // Role ids start at 257; with 9 roles, IsEnable2 is the last one at 265.
        QCOMPARE(model->roleNames().value(257), QByteArray("RowCount"));
        QCOMPARE(model->roleNames().value(265), QByteArray("IsEnable2"));
        QCOMPARE(model->roleNames().size(), 9);
        // Lets answers that arrive after build()'s check come in before the rows are read.
        QTest::qWait(50);

        for (int r = 0; r < model->rowCount(); ++r) {
            const OutputConfiguration::Row row = OutputConfiguration::row(configuration, r);
            const QString at = QStringLiteral("row %1").arg(r);
            const bool biAmp = row.kind == OutputConfiguration::BiAmpRow;
            QVERIFY2(value(*model, r, Model::SpeakerConfiguration).toString() == row.label, qPrintable(at));
            // Bi-amp rows span two outputs and report a RowCount of 2; other kinds report 1.
            QCOMPARE(value(*model, r, Model::RowCount).toInt(), biAmp ? 2 : 1);
            QCOMPARE(value(*model, r, Model::ColCount).toInt(), 1);
            // Output n starts on bus channel n.
            QCOMPARE(value(*model, r, Model::OnRampAddress1).toInt(), row.firstOutput);
            QCOMPARE(value(*model, r, Model::OnRampAddress2).toInt(), row.secondOutput);
            // Output 2 shows either as the first output of its own row or as the second output of
            // a pair, depending on the layout; output 22 is only ever a first output.
            QCOMPARE(value(*model, r, Model::IsEnable1).toInt(), row.firstOutput == 2 || row.firstOutput == 22 ? 1 : 0);
            QCOMPARE(value(*model, r, Model::IsEnable2).toInt(), row.secondOutput == 2 ? 1 : 0);
            // OutputGroup_1 feeds row 0, so only that row shows 4.
            QCOMPARE(value(*model, r, Model::OutputGroup).toInt(), r == 0 ? 4 : 0);
            QString name;
            // Sub rows are named by their number among the subs, other named rows by row number
            // plus one, and aux rows have no name.
            if (row.kind == OutputConfiguration::SubRow)
                name = QStringLiteral("Sub %1").arg(row.numberInKind);
            else if (row.kind != OutputConfiguration::AuxRow)
                name = QStringLiteral("Out %1").arg(r + 1);
            QVERIFY2(value(*model, r, Model::SpeakerName).toString() == name, qPrintable(at));
        }

        // Address and state of every output; name and group of every row but the aux pair.
        const QStringList lines = sim->receivedLines();
        // Configuration 0 subscribes no outputs; every other layout subscribes the address and
        // state of all 24 outputs, whatever its row count.
        const int outputs = configuration >= 1 && configuration <= 6 ? 24 : 0;
        // Aux rows subscribe no name and no group.
        const int named = counts.rows() - counts.aux;
        QCOMPARE(lines.filter(QRegularExpression(R"(^sub .*FerroLinkOutput\\SV\\Out_\d+\\\*)")).size(), outputs);
        QCOMPARE(lines.filter(QRegularExpression(R"(^sub .*FerroLinkOutput\\SV\\Out_\d+_Active\\\*)")).size(), outputs);
        QCOMPARE(lines.filter(QRegularExpression(R"(^sub .*\\(Channel|Sub)_\d+_Name\\\*)")).size(), named);
        QCOMPARE(lines.filter(QRegularExpression(R"(^sub .*\\OutputGroup_\d+\\\*)")).size(), named);
        if (counts.aux > 0) {
            // The aux pair is outputs 23 and 24, so neither OutputGroup_23 nor OutputGroup_24 may
            // be subscribed, and the last row is the right aux channel.
            QCOMPARE(lines.filter(QRegularExpression(R"(OutputGroup_2[34]\\)")).size(), 0);
            QCOMPARE(value(*model, model->rowCount() - 1, Model::SpeakerConfiguration).toString(), QStringLiteral("Aux Right"));
        }

        // Sets the states and the group from the start of this test back for the later tests.
        sim->setValue(state(2), "0");
        sim->setValue(state(22), "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "");
    }

    void valuesFollowTheProcessor()
    {
        // In configuration 4, as these cases use it: rows 0 to 2 pair outputs 1 to 6, row 3 holds
        // output 7, and rows 17 to 20 hold outputs 21 to 24, with row 18 being the second sub.
        auto model = build(4);
        QCOMPARE(model->rowCount(), 21);

        // Each case sets one SV and waits until the given row and role show the expected value;
        // the cases run in order, so later cases see the values set by earlier ones.
        struct Case { QString path; const char* value; int row; int role; int shown; };
        // OutputGroup_n feeds row n-1; 12 is shown, but 13 and -1 show 0.
        const Case cases[] = {
            { address(2), "200", 0, Model::OnRampAddress2, 200 },
            { address(1), "9", 0, Model::OnRampAddress1, 9 },
            { state(6), "1", 2, Model::IsEnable2, 1 },
            { address(7), "17", 3, Model::OnRampAddress1, 17 },
            // Unassigned stays unassigned.
            { address(7), "0", 3, Model::OnRampAddress1, 0 },
            { state(21), "1", 17, Model::IsEnable1, 1 },
            { address(24), "256", 20, Model::OnRampAddress1, 256 },
            { state(23), "1", 19, Model::IsEnable1, 1 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_4)", "12", 3, Model::OutputGroup, 12 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_4)", "13", 3, Model::OutputGroup, 0 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_5)", "2", 4, Model::OutputGroup, 2 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_5)", "-1", 4, Model::OutputGroup, 0 },
        };
        for (const Case& c : cases) {
            QVERIFY2(sim->setValue(c.path, c.value), qPrintable(c.path));
            // QTRY_COMPARE retries until the echo has reached the model or the wait ends.
            QTRY_COMPARE(value(*model, c.row, c.role).toInt(), c.shown);
        }
        // The neighbouring values stay untouched: row 0 keeps the 9 from the second case, row 2's
        // first state did not follow output 6, and row 3 has no second output.
        QCOMPARE(value(*model, 0, Model::OnRampAddress1).toInt(), 9);
        QCOMPARE(value(*model, 2, Model::IsEnable1).toInt(), 0);
        QCOMPARE(value(*model, 3, Model::OnRampAddress2).toInt(), 0);

        // Sub_2_Name feeds row 18.
        sim->setValue(R"(\\this\Config\IOManager\SV\Sub_2_Name)", "Rear Sub");
        QTRY_COMPARE(value(*model, 18, Model::SpeakerName).toString(), QStringLiteral("Rear Sub"));

        // Restores the name, the addresses (to their output numbers), the states (to 0) and the
        // two groups, so build() in later tests finds nonzero addresses.
        sim->setValue(R"(\\this\Config\IOManager\SV\Sub_2_Name)", "Sub 2");
        for (int output : { 1, 2, 7, 24 })
            sim->setValue(address(output), QString::number(output));
        for (int output : { 6, 21, 23 })
            sim->setValue(state(output), "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_4)", "");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_5)", "");
    }

    // Each data row gives a layout, the setter to call, its arguments (a row and one value, or a
    // row and two values for a pair) and the exact set lines expected, in order.
    void writesReachTheProcessor_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<QString>("call");
        QTest::addColumn<QList<int>>("args");
        QTest::addColumn<QStringList>("lines");

        const QString a = OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT;
        const QString s = OUTPUT_FERRO_LINK_ENABLE_SV_PATH_FORMAT;
        const QStringList none;
        // Row 3 of configuration 4 is output 7. In every case below, a two-value call on row r
        // writes outputs 2r+1 and 2r+2; e.g. row 9 gives outputs 19 and 20.
        QTest::newRow("full range in 4") << 4 << "address" << QList<int>{ 3, 17 } << QStringList{ setLine(a, 7, 17) };
        QTest::newRow("bi-amp pair in 4") << 4 << "address" << QList<int>{ 0, 5, 6 }
                                          << QStringList{ setLine(a, 1, 5), setLine(a, 2, 6) };
        QTest::newRow("last bi-amp in 6") << 6 << "address" << QList<int>{ 9, 255, 256 }
                                          << QStringList{ setLine(a, 19, 255), setLine(a, 20, 256) };
        QTest::newRow("sub in 6") << 6 << "state" << QList<int>{ 10, 1 } << QStringList{ setLine(s, 21, 1) };
        QTest::newRow("bi-amp states") << 5 << "state" << QList<int>{ 2, 0, 1 }
                                       << QStringList{ setLine(s, 5, 0), setLine(s, 6, 1) };
        QTest::newRow("aux right in 2") << 2 << "state" << QList<int>{ 23, 1 } << QStringList{ setLine(s, 24, 1) };
        QTest::newRow("first row in 1") << 1 << "address" << QList<int>{ 0, 100 } << QStringList{ setLine(a, 1, 100) };
        // Configuration 3 has 21 rows, so row 21 is out of range and nothing is sent.
        QTest::newRow("past the outputs") << 3 << "address" << QList<int>{ 21, 5 } << none;
        // In configuration 1, row 12 as a pair would be outputs 25 and 26, which are beyond 24, so
        // nothing is sent. Row 11 gives outputs 23 and 24 and is written even though it is a
        // one-output row.
        QTest::newRow("pair past the outputs") << 1 << "address" << QList<int>{ 12, 1, 2 } << none;
        QTest::newRow("pair half past the outputs") << 1 << "state" << QList<int>{ 11, 1, 1 }
                                                    << QStringList{ setLine(s, 23, 1), setLine(s, 24, 1) };
        QTest::newRow("negative row") << 4 << "state" << QList<int>{ -1, 1 } << none;
        QTest::newRow("negative pair") << 4 << "address" << QList<int>{ -1, 1, 1 } << none;
        // Configuration 0 has no rows, so even row 0 is refused.
        QTest::newRow("not configured") << 0 << "address" << QList<int>{ 0, 3 } << none;
    }

    void writesReachTheProcessor()
    {
        QFETCH(int, configuration);
        QFETCH(QString, call);
        QFETCH(QList<int>, args);
        QFETCH(QStringList, lines);

        auto model = build(configuration);
        // Drops the subscription traffic of build(), so writes() sees only this call.
        settleAndClear(*sim);
        // The number of arguments picks the setter overload: two for one output, three for a pair.
        if (call == "address" && args.size() == 2)
            model->setFERROLink(args[0], args[1]);
        else if (call == "address")
            model->setFERROLink(args[0], args[1], args[2]);
        else if (args.size() == 2)
            model->setEnable(args[0], args[1]);
        else
            model->setEnable(args[0], args[1], args[2]);

        if (lines.isEmpty()) {
            // A refused write leaves no line to wait for, so a fixed wait gives any stray write
            // time to arrive before checking that there is none.
            QTest::qWait(150);
            QCOMPARE(writes(*sim), QStringList());
            return;
        }
        // Waiting for the last expected line means the earlier ones have arrived too; the
        // comparison then rejects any extra or reordered writes.
        QVERIFY(waitForLine(*sim, lines.last()));
        QCOMPARE(writes(*sim), lines);
        // The echo reaches the row (a pair on a one-output row lands elsewhere).
        const int row = args[0];
        const bool biAmp = OutputConfiguration::row(configuration, row).kind == OutputConfiguration::BiAmpRow;
        if (args.size() == 3 && !biAmp)
            return;
        // Relies on each second-output role id being the first-output role id plus one, for both
        // addresses and states.
        const int role = call == "address" ? Model::OnRampAddress1 : Model::IsEnable1;
        QTRY_COMPARE(value(*model, row, role).toInt(), args[1]);
        if (args.size() == 3)
            QTRY_COMPARE(value(*model, row, role + 1).toInt(), args[2]);

        // The model is destroyed first; then every output's address is set back to its output
        // number and its state to 0 for the later tests.
        model.reset();
        for (int output = 1; output <= 24; ++output) {
            sim->setValue(address(output), QString::number(output));
            sim->setValue(state(output), "0");
        }
    }

    void destructionReleasesEverySubscription()
    {
        // The subscriptions already held before this model exists.
        const QStringList before = sim->subscriptions();
        {
            // Configuration 5 is built inside this scope, so the model is destroyed at its end.
            auto model = build(5);
            QVERIFY(sim->subscriptions().size() > before.size());
        }
        // Releasing the subscriptions may take a round trip, so this retries until the list equals
        // the one from before.
        QTRY_COMPARE(sim->subscriptions(), before);
    }

private:
    // Owned by the test object and kept for the whole run; every test works on its state.
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestFerroLinkOutputSetupModel)
#include "tst_ferrolinkoutputsetupmodel.moc"
