/*
 * Checks OutputChannelModel, the per-output row list, against one DeviceSimulator that
 * initTestCase starts and connects once and that every test function shares. build() picks a
 * layout through Controller, hands the model that layout and then names the object page. Naming
 * the page is what creates the rows and their subscriptions. Each test compares two things: the
 * values the rows show against OutputConfiguration's description of the same row, and the
 * simulator's received lines against exact expected lists. Tests put back any simulator value they
 * change, because later tests read the same SV table.
 */
#include "controller.h"
#include "model/outputchannelmodel.h"
#include "model/outputconfiguration.h"
#include "sessionfixture.h"

#include <QtTest>

using namespace testsupport;
using Model = OutputChannelModel;

namespace {

// Reads one role of one row through a model index; the tests rely on a row past the end or an
// unknown role giving an invalid QVariant.
QVariant value(const Model& model, int row, int role)
{
    return model.data(model.index(row), role);
}

// Keeps every received line except those starting with "get " or "asyncget ", so reads do not
// break comparisons against exact lists of sub, set and unsub lines.
QStringList writes(const DeviceSimulator& sim)
{
    QStringList lines;
    for (const QString& line : sim.receivedLines()) {
        if (!line.startsWith(QLatin1String("get ")) && !line.startsWith(QLatin1String("asyncget ")))
            lines << line;
    }
    return lines;
}

QStringList subscribed(const DeviceSimulator& sim, const QString& pattern)
{
    // The pattern is anchored after "^sub ", so only subscription lines match; for example
    // ".*\\IsMuted\\\*" counts lines of the form sub "...\IsMuted\*".
    return writes(sim).filter(QRegularExpression(QStringLiteral("^sub ") + pattern));
}

QString userBypass(int n)
{
    // Numbered User EQ bypass path for a 1-based channel, e.g. n = 3 gives
    // ...Channel_3_UserEQBypass; row r of the model uses userBypass(r + 1).
    return QStringLiteral("\\\\this\\Config\\UserEQ\\SV\\Channel_%1_UserEQBypass").arg(n);
}

} // namespace

// The per-output-row model against the simulated processor in every layout.
class TestOutputChannelModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One simulator and one session serve every test function, so state left in the simulator
        // carries over from one test to the next.
        sim = startSimulator();
        QVERIFY(connectSession());
    }

    // Runs before each test so the exact comparisons made with writes() start from the simulator's
    // cleared received lines.
    void init() { settleAndClear(*sim); }

    // Layout -1 has zero rows, as rowCounts in the configuration test shows, so no layout carries
    // over into the next test.
    void cleanup() { Controller::instance()->setConfig(-1); }

    // Builds the model for a page and waits until names, groups, mute and solo arrived.
    std::unique_ptr<Model> build(int configuration, const QString& page)
    {
        Controller::instance()->setConfig(configuration);
        auto model = std::make_unique<Model>();
        model->setConfiguration(Controller::instance()->config());
        // Rows must not exist before the page is named; this only warns, and the row-count
        // comparisons that follow catch a real mismatch.
        if (model->rowCount() != 0)
            qWarning("rows before the page was named");
        model->setObjectPageName(page);
        // A row counts as complete once it has a name or is not valid; aux rows report Valid 0 and
        // so never hold up the wait.
        auto complete = [&] {
            for (int r = 0; r < model->rowCount(); ++r) {
                if (value(*model, r, Model::Valid).toInt() == 1 && value(*model, r, Model::ChannelName).toString().isEmpty())
                    return false;
            }
            return true;
        };
        // A timeout only warns, so the later QCOMPAREs report which value is missing instead of
        // failing here.
        if (!QTest::qWaitFor(complete, testsupport::WaitMs))
            qWarning("configuration %d: not every name arrived", configuration);
        // Names are all the wait checks; this short extra wait lets the rest of the first updates
        // be processed before the test reads them.
        QTest::qWait(50);
        return model;
    }

    void rowsShowTheProcessorState_data()
    {
        QTest::addColumn<int>("configuration");
        // Layout 0 is the unconfigured case with no rows; 1 to 6 are the real layouts.
        for (int c = 0; c <= 6; ++c)
            QTest::addRow("configuration %d", c) << c;
    }

    void rowsShowTheProcessorState()
    {
        QFETCH(int, configuration);
        const OutputConfiguration::Counts counts = OutputConfiguration::counts(configuration);
        // Group 5 is expected on row 0, while 13 on group 2 and -2 on group 3 are expected to show
        // as 0 (see the OutputGroup check in the loop).
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "5");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_2)", "13");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_3)", "-2");
        sim->setValue(R"(\\this\Config\Mono_Strip_2\SV\IsMuted)", "1");
        sim->setValue(R"(\\this\Config\Biamp_Strip_2\SV\IsSoloed)", "1");
        sim->setValue(R"(\\this\Config\Sub_Strip_1\SV\IsMuted)", "1");
        settleAndClear(*sim);

        // The "Scene Builder" page binds names, groups, mute and solo but no bypass, as the
        // subscription counts below confirm.
        auto model = build(configuration, QStringLiteral("Scene Builder"));
        QCOMPARE(model->rowCount(), counts.rows());
        // Bypass rows are the main and sub rows only; for layout 4 that is 19 of its 21 rows.
        QCOMPARE(model->bypassRowCount(), counts.mainChannels() + counts.sub);
        // Role numbers are fixed: 257 is Qt::UserRole + 1, so RowCount is the first custom role
        // and IsBypass is UserRole + 8.
        QCOMPARE(model->roleNames().value(257), QByteArray("RowCount"));
        QCOMPARE(model->roleNames().value(264), QByteArray("IsBypass"));
        // The group can arrive after the names build() waited for, hence the retry; layout 0 has
        // no row 0 to check.
        QTRY_VERIFY(configuration == 0 || value(*model, 0, Model::OutputGroup).toInt() == 5);

        for (int r = 0; r < model->rowCount(); ++r) {
            const OutputConfiguration::Row row = OutputConfiguration::row(configuration, r);
            const QString at = QStringLiteral("row %1").arg(r);
            const bool aux = row.kind == OutputConfiguration::AuxRow;
            // Rows with a main channel expect "Out N"; sub and aux rows have main channel 0 and
            // expect their layout label, such as "Sub 1" or "Aux Left".
            QString name = row.label;
            if (row.mainChannel > 0)
                name = QStringLiteral("Out %1").arg(row.mainChannel);
            QVERIFY2(value(*model, r, Model::ChannelName).toString() == name, qPrintable(at));
            // A bi-amp row spans two physical outputs, so it reports two rows.
            QCOMPARE(value(*model, r, Model::RowCount).toInt(), row.kind == OutputConfiguration::BiAmpRow ? 2 : 1);
            QCOMPARE(value(*model, r, Model::ColCount).toInt(), 1);
            QCOMPARE(value(*model, r, Model::Valid).toInt(), aux ? 0 : 1);
            QCOMPARE(value(*model, r, Model::OutputGroup).toInt(), r == 0 ? 5 : 0);
            const bool muted = row.strip == "Mono_Strip_2" || row.strip == "Sub_Strip_1";
            // Aux rows have no bindings and report -1 for mute and solo; the strips seeded above
            // as muted must show 1.
            QCOMPARE(value(*model, r, Model::IsMute).toInt(), aux ? -1 : muted ? 1 : 0);
            QCOMPARE(value(*model, r, Model::IsSolo).toInt(), aux ? -1 : row.strip == "Biamp_Strip_2" ? 1 : 0);
            // Bypass is unbound on this page, so every row reports -1.
            QCOMPARE(value(*model, r, Model::IsBypass).toInt(), -1);
        }
        // A row at rowCount and an unknown role 300 both give an invalid value.
        QVERIFY(!value(*model, model->rowCount(), Model::Valid).isValid());
        QVERIFY(!value(*model, 0, 300).isValid());

        // Aux rows bind nothing; this page binds no bypass.
        const int bound = counts.mainChannels() + counts.sub;
        // Each bound row subscribes once to its name, group, mute and solo, so each count equals
        // the number of main plus sub rows.
        QCOMPARE(subscribed(*sim, R"(.*\\(Channel_\d+|Sub_\d+)_Name\\\*)").size(), bound);
        QCOMPARE(subscribed(*sim, R"(.*\\OutputGroup_\d+\\\*)").size(), bound);
        QCOMPARE(subscribed(*sim, R"(.*\\IsMuted\\\*)").size(), bound);
        QCOMPARE(subscribed(*sim, R"(.*\\IsSoloed\\\*)").size(), bound);
        QCOMPARE(subscribed(*sim, R"(.*Bypass)").size(), 0);

        // No bypass bindings: bypass-all sends nothing and the aggregate is true.
        settleAndClear(*sim);
        // With zero bypass bindings, bypassAll has nothing to write, and setIsAllBypassed(false)
        // does not turn the aggregate false.
        model->bypassAll(true);
        model->setIsAllBypassed(false);
        QVERIFY(model->isAllBypassed());
        QTest::qWait(100);
        QCOMPARE(writes(*sim), QStringList());

        // Puts the seeded SVs back so later tests start from the defaults.
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_2)", "");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_3)", "");
        sim->setValue(R"(\\this\Config\Mono_Strip_2\SV\IsMuted)", "0");
        sim->setValue(R"(\\this\Config\Biamp_Strip_2\SV\IsSoloed)", "0");
        sim->setValue(R"(\\this\Config\Sub_Strip_1\SV\IsMuted)", "0");
    }

    void pageNameChoosesTheBypass_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QStringList>("paths"); // bypass path per row, in row order

        // Room EQ paths: the strip's ChannelBypassEQ for each bound row in row order, built from
        // stripName; aux rows come last and are left out.
        auto strips = [](int configuration) {
            QStringList paths;
            const int rows = OutputConfiguration::counts(configuration).mainChannels() + OutputConfiguration::counts(configuration).sub;
            for (int r = 0; r < rows; ++r)
                paths << QStringLiteral("\\\\this\\Config\\%1\\SV\\ChannelBypassEQ").arg(OutputConfiguration::stripName(configuration, r));
            return paths;
        };
        // User EQ paths are numbered 1..rows, matching the model rows 0..rows-1.
        auto numbered = [](int rows) {
            QStringList paths;
            for (int r = 1; r <= rows; ++r)
                paths << userBypass(r);
            return paths;
        };
        // Layout 4 has 19 bound rows plus two aux rows; layout 5 has 14 rows, all bound.
        QTest::newRow("user EQ, configuration 4") << 4 << "User EQ" << numbered(19);
        QTest::newRow("user EQ, configuration 5") << 5 << "User EQ" << numbered(14);
        QTest::newRow("room EQ, configuration 3") << 3 << "Room EQ" << strips(3);
        QTest::newRow("room EQ, configuration 6") << 6 << "Room EQ" << strips(6);
        // The page name is compared with its letter case, so "room EQ" binds no bypass; layout 0
        // has no rows to bind.
        QTest::newRow("letter case differs") << 3 << "room EQ" << QStringList();
        QTest::newRow("not configured") << 0 << "User EQ" << QStringList();
    }

    void pageNameChoosesTheBypass()
    {
        QFETCH(int, configuration);
        QFETCH(QString, page);
        QFETCH(QStringList, paths);

        auto model = build(configuration, page);
        // Retries until the count matches, then checks the exact lines, which fixes both the paths
        // and their order.
        QTRY_COMPARE(subscribed(*sim, R"(.*Bypass.*)").size(), paths.size());
        QStringList expected;
        for (const QString& path : paths)
            expected << QStringLiteral("sub \"%1\\*\"").arg(path);
        QCOMPARE(subscribed(*sim, R"(.*Bypass.*)"), expected);
        // In layout 3, rows 0-2 are bi-amps, full range starts at row 3 and the first sub is row
        // 17, so the path index equals the row index.
        if (configuration == 3 && !paths.isEmpty()) {
            QVERIFY(paths.at(0).contains("Biamp_Strip_1\\"));
            QVERIFY(paths.at(3).contains("Mono_Strip_1\\"));
            QVERIFY(paths.at(17).contains("Sub_Strip_1\\"));
        }
        // Row 17 subscribes to OutputGroup_18: group SVs are numbered from 1 for 0-based rows.
        if (configuration == 4) {
            QCOMPARE(model->rowCount(), 21);
            QCOMPARE(model->bypassRowCount(), 19);
            QVERIFY(writes(*sim).contains("sub \"\\\\this\\Config\\IOManager\\SV\\OutputGroup_18\\*\""));
            QCOMPARE(value(*model, 19, Model::ChannelName).toString(), QStringLiteral("Aux Left"));
            QCOMPARE(value(*model, 20, Model::ChannelName).toString(), QStringLiteral("Aux Right"));
        }
        // Every bound row shows its reported bypass; aux rows have none.
        for (int r = 0; r < model->rowCount(); ++r)
            QTRY_COMPARE(value(*model, r, Model::IsBypass).toInt(), r < paths.size() ? 0 : -1);

        // The same name again, or a different one, builds nothing more.
        settleAndClear(*sim);
        // A page name takes effect once only: setting the same name or another one afterwards
        // changes nothing, emits no change signal and sends nothing.
        QSignalSpy renamed(model.get(), &Model::objectPageNameChanged);
        const int rows = model->rowCount();
        model->setObjectPageName(page);
        model->setObjectPageName(page == "User EQ" ? QStringLiteral("Room EQ") : QStringLiteral("User EQ"));
        QTest::qWait(100);
        QCOMPARE(model->rowCount(), rows);
        QCOMPARE(model->objectPageName(), page);
        QCOMPARE(renamed.count(), 0);
        QCOMPARE(writes(*sim), QStringList());
    }

    void bypassAllAndTheAggregate()
    {
        // Every row already bypassed: the aggregate stays false until the last row answered.
        for (int n = 1; n <= 19; ++n)
            sim->setValue(userBypass(n), "1");
        settleAndClear(*sim);
        Controller::instance()->setConfig(4);
        Model model;
        model.setConfiguration(Controller::instance()->config());
        // Spy and lambda both react to each emission, so entry i of allAnswered says whether all
        // 19 rows had a value when emission i happened.
        QSignalSpy aggregate(&model, &Model::isAllBypassedChanged);
        QVector<bool> allAnswered;
        connect(&model, &Model::isAllBypassedChanged, this, [&] {
            bool all = true;
            for (int r = 0; r < 19; ++r)
                all = all && value(model, r, Model::IsBypass).toInt() != -1;
            allAnswered << all;
        });
        QVERIFY(!model.isAllBypassed());
        model.setObjectPageName(QStringLiteral("User EQ"));
        QTRY_VERIFY(model.isAllBypassed());
        // At least one emission per row answer.
        QVERIFY(aggregate.count() >= 19);
        for (int i = 0; i < aggregate.count(); ++i)
            QVERIFY2(!aggregate.at(i).at(0).toBool() || allAnswered.at(i), qPrintable(QString::number(i)));

        // One row back to 0: false, and every update re-emits.
        aggregate.clear();
        // userBypass(18) belongs to row 17.
        sim->setValue(userBypass(18), "0");
        QTRY_VERIFY(!model.isAllBypassed());
        QCOMPARE(value(model, 17, Model::IsBypass).toInt(), 0);
        QCOMPARE(aggregate.count(), 1);
        // Row 3 going to 0 emits again even though the aggregate was already false.
        sim->setValue(userBypass(3), "0");
        QTRY_COMPARE(aggregate.count(), 2);
        QCOMPARE(aggregate.last().at(0).toBool(), false);

        // bypassAll writes every bound row, in row order.
        settleAndClear(*sim);
        // Lines use the "\$" suffix, e.g. set "...Channel_1_UserEQBypass\$" "0"; the test waits
        // for the last line, then compares the whole list to check order.
        model.bypassAll(false);
        QStringList expected;
        for (int n = 1; n <= 19; ++n)
            expected << QStringLiteral("set \"%1\\$\" \"0\"").arg(userBypass(n));
        QVERIFY(waitForLine(*sim, expected.last()));
        QCOMPARE(writes(*sim), expected);
        QTRY_VERIFY(value(model, 0, Model::IsBypass).toInt() == 0);
        settleAndClear(*sim);
        model.bypassAll(true);
        // The same 19 lines, now writing "1".
        for (QString& line : expected)
            line.replace(QStringLiteral("\" \"0\""), QStringLiteral("\" \"1\""));
        QVERIFY(waitForLine(*sim, expected.last()));
        QCOMPARE(writes(*sim), expected);
        QTRY_VERIFY(model.isAllBypassed());
        for (int r = 0; r < 19; ++r)
            QCOMPARE(value(model, r, Model::IsBypass).toInt(), 1);

        // Leaves every bypass at 0 for later tests.
        model.bypassAll(false);
        QTRY_VERIFY(!model.isAllBypassed());
    }

    void muteAndSoloWrites_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<bool>("solo");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("line");

        // Row to strip: layout 5 has bi-amps on rows 0-9 and subs on 10-13, so row 10 is
        // Sub_Strip_1; in layout 6, row 11 is Sub_Strip_2.
        QTest::newRow("sub mute, configuration 5") << 5 << false << 10 << 1
                                                   << "set \"\\\\this\\Config\\Sub_Strip_1\\SV\\IsMuted\\f\" \"1\"";
        QTest::newRow("bi-amp solo") << 3 << true << 2 << 1 << "set \"\\\\this\\Config\\Biamp_Strip_3\\SV\\IsSoloed\\f\" \"1\"";
        QTest::newRow("first full range after bi-amps") << 3 << false << 3 << 1
                                                        << "set \"\\\\this\\Config\\Mono_Strip_1\\SV\\IsMuted\\f\" \"1\"";
        // Mute and solo are written with the "\f" suffix and the state as text.
        QTest::newRow("full-range solo off") << 1 << true << 19 << 0 << "set \"\\\\this\\Config\\Mono_Strip_20\\SV\\IsSoloed\\f\" \"0\"";
        QTest::newRow("sub solo after the main rows") << 6 << true << 11 << 1
                                                      << "set \"\\\\this\\Config\\Sub_Strip_2\\SV\\IsSoloed\\f\" \"1\"";
        // Rows 22 of layout 2 and 13 of layout 6 are aux rows, and row 24 of layout 1 is past its
        // 24 rows; an empty line means nothing may be written.
        QTest::newRow("aux row mute") << 2 << false << 22 << 1 << QString();
        QTest::newRow("aux row solo") << 6 << true << 13 << 1 << QString();
        QTest::newRow("past the rows") << 1 << false << 24 << 1 << QString();
        QTest::newRow("not configured") << 0 << false << 0 << 1 << QString();
    }

    void muteAndSoloWrites()
    {
        QFETCH(int, configuration);
        QFETCH(bool, solo);
        QFETCH(int, row);
        QFETCH(int, state);
        QFETCH(QString, line);

        auto model = build(configuration, QStringLiteral("Scene Builder"));
        settleAndClear(*sim);
        if (solo)
            model->setSolo(row, state);
        else
            model->setMute(row, state);
        if (line.isEmpty()) {
            // With no line to wait for, a fixed wait gives any write time to arrive before the
            // test asserts there was none.
            QTest::qWait(150);
            QCOMPARE(writes(*sim), QStringList());
            return;
        }
        QVERIFY(waitForLine(*sim, line));
        QCOMPARE(writes(*sim), QStringList{ line });
        // The row updates only once the processor reports the new value, hence the retry.
        QTRY_COMPARE(value(*model, row, solo ? Model::IsSolo : Model::IsMute).toInt(), state);
        model.reset();
        // section('"', 1, 1) takes the quoted path and chopped(2) drops the trailing "\f", leaving
        // the SV key to reset to 0.
        sim->setValue(line.section('"', 1, 1).chopped(2), "0");
    }

    void destructionReleasesEverySubscription()
    {
        // Subscriptions are compared as a whole list, so any that outlives the model makes the
        // retried comparison fail.
        const QStringList before = sim->subscriptions();
        {
            auto model = build(3, QStringLiteral("Room EQ"));
            QVERIFY(sim->subscriptions().size() > before.size());
        }
        QTRY_COMPARE(sim->subscriptions(), before);
    }

private:
    // Shared by every test function; initTestCase creates it.
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestOutputChannelModel)
#include "tst_outputchannelmodel.moc"
