/*
 * Checks OutputSetupModel, the per-output setup rows, against the shared simulator in every
 * layout. build() sets the layout through Controller, then waits until every bound value has
 * arrived. The tests compare the shown names, groups, master flags, tuning lists and subwoofer
 * sends with OutputConfiguration and with seeded SVs. They also check the exact lines each setter
 * sends, how values echoed back by the processor update the rows, and that subscriptions are
 * released on destruction. Each test restores the SVs it changed, because later tests read the
 * same simulator.
 */
#include "controller.h"
#include "model/outputconfiguration.h"
#include "model/outputsetupmodel.h"
#include "sessionfixture.h"
#include "svpath.h"

#include <QtTest>

using namespace testsupport;
using Model = OutputSetupModel;

namespace {

// Reads one role of one row; an out-of-range row or an unknown role gives an invalid QVariant.
QVariant value(const Model& model, int row, int role)
{
    return model.data(model.index(row), role);
}

// Lines of the model's own traffic: the processor-wide readers' polls are left out.
QStringList writes(const DeviceSimulator& sim)
{
    QStringList lines;
    for (const QString& line : sim.receivedLines()) {
        if (!line.startsWith(QLatin1String("get ")) && !line.startsWith(QLatin1String("asyncget ")))
            lines << line;
    }
    return lines;
}

// Redefines the first subwoofer's tuning SV.
QByteArray tuningJson(const char* definition)
{
    // The path backslashes are escaped once for C++ and once for JSON, and the definition is
    // inserted unquoted as the SV's JSON object.
    return QByteArray("{\"svs\": {\"\\\\this\\\\Config\\\\Sub_Strip_1\\\\SV\\\\SpeakerTuning\": ") + definition + "}}";
}

// A row's profile index is a position in these lists, e.g. "Mid Field" is 2 for main rows and "Sub
// Low" is 1 for sub rows.
const QStringList MainTunings = { "Flat", "Near Field", "Mid Field", "Far Field" };
const QStringList SubTunings = { "Flat", "Sub Low", "Sub Extended" };

} // namespace

// The output setup model against the simulated processor in every layout.
class TestOutputSetupModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // One simulator and session are shared by every test function.
        sim = startSimulator();
        QVERIFY(connectSession());
    }

    void init()
    {
        // Clears traffic so exact comparisons of writes() see only this test's lines.
        settleAndClear(*sim);
    }

    void cleanup()
    {
        // Layout -1 has no rows, so no layout carries over into the next test.
        Controller::instance()->setConfig(-1);
    }

    // Builds the model in a layout and waits until every bound value arrived.
    std::unique_ptr<Model> build(int configuration)
    {
        Controller::instance()->setConfig(configuration);
        auto model = std::make_unique<Model>();
        model->setConfiguration(Controller::instance()->config());
        const int rows = OutputConfiguration::rowCount(configuration);
        const int subs = OutputConfiguration::counts(configuration).sub;
        // A row is complete when its master flag shows 1, the default the tests restore. A non-aux
        // row also needs a name, a choice list and a profile index of 0 or more, and a main row
        // needs one send per subwoofer. Aux rows are checked for the flag only.
        auto complete = [&] {
            for (int r = 0; r < model->rowCount(); ++r) {
                const OutputConfiguration::Row row = OutputConfiguration::row(configuration, r);
                if (value(*model, r, Model::IsControlByMasterVolume).toInt() != 1)
                    return false;
                if (row.kind == OutputConfiguration::AuxRow)
                    continue;
                if (value(*model, r, Model::SpeakerName).toString().isEmpty()
                    || value(*model, r, Model::SpeakerProfile).toStringList().isEmpty()
                    || value(*model, r, Model::SpeakerProfileIndex).toInt() < 0)
                    return false;
                if (row.mainChannel > 0 && value(*model, r, Model::Sub).toList().size() != subs)
                    return false;
            }
            // Layout 0 has zero rows, so it is complete at once.
            return model->rowCount() == rows;
        };
        // A timeout only warns; the comparisons that follow report the missing value.
        if (!QTest::qWaitFor(complete, testsupport::WaitMs))
            qWarning("configuration %d: not every value arrived", configuration);
        return model;
    }

    void rowsShowTheProcessorState_data()
    {
        QTest::addColumn<int>("configuration");
        for (int c = 0; c <= 6; ++c)
            QTest::addRow("configuration %d", c) << c;
    }

    void rowsShowTheProcessorState()
    {
        QFETCH(int, configuration);
        const OutputConfiguration::Counts counts = OutputConfiguration::counts(configuration);
        // Seeds a group, a name, two main tunings, one sub tuning and the send from subwoofer 2 to
        // main 1; layouts without a strip simply keep the default for it.
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "5");
        sim->setValue(R"(\\this\Config\IOManager\SV\Channel_2_Name)", "Centre");
        sim->setValue(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)", "Mid Field");
        sim->setValue(R"(\\this\Config\Biamp_Strip_1\SV\SpeakerTuning)", "Far Field");
        sim->setValue(R"(\\this\Config\Sub_Strip_2\SV\SpeakerTuning)", "Sub Low");
        sim->setValue(R"(\\this\Config\Sub_Strip_2\SV\Main_1_MixLevel)", "-3");
        settleAndClear(*sim);

        auto model = build(configuration);
        QCOMPARE(model->rowCount(), counts.rows());
        // Roles are fixed numbers starting at Qt::UserRole + 1.
        QVERIFY(model->roleNames().value(257) == "RowCount");
        QVERIFY(model->roleNames().value(268) == "IsThisSubChannel");

        for (int r = 0; r < model->rowCount(); ++r) {
            const OutputConfiguration::Row row = OutputConfiguration::row(configuration, r);
            const QString at = QStringLiteral("row %1").arg(r);
            // SpeakerConfiguration shows the layout label, and OutputConnector shows one connector
            // per physical output.
            QVERIFY2(value(*model, r, Model::SpeakerConfiguration).toString() == row.label, qPrintable(at));
            QVERIFY2(value(*model, r, Model::OutputConnector).toStringList() == row.connectors(), qPrintable(at));
            QCOMPARE(value(*model, r, Model::RowCount).toInt(), row.kind == OutputConfiguration::BiAmpRow ? 2 : 1);
            QCOMPARE(value(*model, r, Model::ColCount).toInt(), 1);
            QCOMPARE(value(*model, r, Model::Valid).toInt(), row.kind == OutputConfiguration::AuxRow ? 0 : 1);
            QCOMPARE(value(*model, r, Model::IsThisSubChannel).toInt(), row.kind == OutputConfiguration::SubRow ? 1 : 0);
            QCOMPARE(value(*model, r, Model::SpeakerGroup).toInt(), r == 0 ? 5 : 0);
            QCOMPARE(value(*model, r, Model::IsControlByMasterVolume).toInt(), 1);

            QString name;
            QStringList profiles;
            int profile = -1;
            QVariantList sends;
            switch (row.kind) {
            case OutputConfiguration::BiAmpRow:
            case OutputConfiguration::FullRangeRow:
                // Main rows are "Out N" except channel 2, which was seeded as "Centre"; the
                // profile is 2 for Mono_Strip_1 ("Mid Field"), 3 for Biamp_Strip_1 ("Far Field")
                // and 0 otherwise.
                name = row.mainChannel == 2 ? QStringLiteral("Centre") : QStringLiteral("Out %1").arg(row.mainChannel);
                profiles = MainTunings;
                profile = row.strip == "Mono_Strip_1" ? 2 : row.strip == "Biamp_Strip_1" ? 3 : 0;
                // One send per subwoofer, all -120 except subwoofer 2 into main channel 1, which
                // was seeded to -3.
                for (int s = 1; s <= counts.sub; ++s)
                    sends << (s == 2 && row.mainChannel == 1 ? -3.0 : -120.0);
                break;
            case OutputConfiguration::SubRow:
                // Sub rows are named by their number within the sub kind, and the "Sub Low" seeded
                // on Sub_Strip_2 is entry 1.
                name = QStringLiteral("Sub %1").arg(row.numberInKind);
                profiles = SubTunings;
                profile = row.numberInKind == 2 ? 1 : 0;
                break;
            // Aux rows keep an empty name, no choice list, profile -1 and no sends.
            default:
                break;
            }
            QVERIFY2(value(*model, r, Model::SpeakerName).toString() == name, qPrintable(at));
            QVERIFY2(value(*model, r, Model::SpeakerProfile).toStringList() == profiles, qPrintable(at));
            QCOMPARE(value(*model, r, Model::SpeakerProfileIndex).toInt(), profile);
            QCOMPARE(value(*model, r, Model::Sub).toList().size(), sends.size());
            for (int s = 0; s < sends.size(); ++s)
                QCOMPARE(value(*model, r, Model::Sub).toList().at(s).toDouble(), sends.at(s).toDouble());
        }

        // One subscription per bound row and column, one choice list per tuned row.
        const QStringList lines = writes(*sim);
        const int tuned = counts.mainChannels() + counts.sub;
        QCOMPARE(lines.filter(QRegularExpression(R"(^sub .*\\(Channel_\d+|Sub_\d+)_Name\\\*)")).size(), tuned);
        // Group and master flag are bound on every row, including aux rows; sends are bound once
        // per main channel and subwoofer.
        QCOMPARE(lines.filter(QRegularExpression(R"(^sub .*\\OutputGroup_\d+\\\*)")).size(), counts.rows());
        QCOMPARE(lines.filter(QRegularExpression(R"(^sub .*_MasterLevelEnable\\\*)")).size(), counts.rows());
        QCOMPARE(lines.filter(QRegularExpression(R"(^sub .*_MixLevel\\\*)")).size(), counts.mainChannels() * counts.sub);
        // One line starting "lc " and ending in "SpeakerTuning\EN" per main or sub row.
        QCOMPARE(lines.filter(QRegularExpression("^lc .*\\\\SpeakerTuning\\\\EN\"$")).size(), tuned);
        // Building the model never touches IsBassManaged; only setBassMgmt and applyBassManagement
        // do.
        QCOMPARE(lines.filter(QRegularExpression(R"(IsBassManaged)")).size(), 0);

        // Puts the seeded SVs back for later tests.
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\Channel_2_Name)", "Out 2");
        sim->setValue(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)", "Flat");
        sim->setValue(R"(\\this\Config\Biamp_Strip_1\SV\SpeakerTuning)", "Flat");
        sim->setValue(R"(\\this\Config\Sub_Strip_2\SV\SpeakerTuning)", "Flat");
        sim->setValue(R"(\\this\Config\Sub_Strip_2\SV\Main_1_MixLevel)", "-120");
    }

    void valuesFollowTheProcessor()
    {
        // In layout 4, rows 0-16 are main rows, 17-18 are subs and 19-20 are aux rows.
        auto model = build(4);
        QCOMPARE(model->rowCount(), 21);
        QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);

        struct Case { const char* path; const char* value; int row; int role; QVariant shown; };
        // Group values 12, 7 and 3 show as written, while 13, -1 and the text "x" all show 0.
        // Master flags use Channel_(row + 1), so Channel_20 is aux row 19. A tuning sent as the
        // number "2" selects entry 2.
        const Case cases[] = {
            { R"(\\this\Config\IOManager\SV\OutputGroup_4)", "12", 3, Model::SpeakerGroup, 12 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_4)", "13", 3, Model::SpeakerGroup, 0 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_5)", "7", 4, Model::SpeakerGroup, 7 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_5)", "-1", 4, Model::SpeakerGroup, 0 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_6)", "3", 5, Model::SpeakerGroup, 3 },
            { R"(\\this\Config\IOManager\SV\OutputGroup_6)", "x", 5, Model::SpeakerGroup, 0 },
            // Aux rows still follow their group and master flag.
            { R"(\\this\Config\IOManager\SV\OutputGroup_21)", "9", 20, Model::SpeakerGroup, 9 },
            { R"(\\this\Config\BassManager\SV\Channel_20_MasterLevelEnable)", "0", 19, Model::IsControlByMasterVolume, 0 },
            { R"(\\this\Config\IOManager\SV\Channel_4_Name)", "Left Wide", 3, Model::SpeakerName, "Left Wide" },
            { R"(\\this\Config\IOManager\SV\Sub_2_Name)", "Sub Rear", 18, Model::SpeakerName, "Sub Rear" },
            { R"(\\this\Config\Biamp_Strip_3\SV\SpeakerTuning)", "Near Field", 2, Model::SpeakerProfileIndex, 1 },
            { R"(\\this\Config\Sub_Strip_1\SV\SpeakerTuning)", "2", 17, Model::SpeakerProfileIndex, 2 },
            { R"(\\this\Config\BassManager\SV\Channel_18_MasterLevelEnable)", "0", 17, Model::IsControlByMasterVolume, 0 },
        };
        // Any text a peer may send: this group SV holds text here.
        const QString textGroup = SvPath::parse(R"(\\this\Config\IOManager\SV\OutputGroup_6)").key;
        sim->svTable().defineString(textGroup, QStringLiteral("0"));
        for (const Case& c : cases) {
            QVERIFY2(sim->setValue(c.path, c.value), c.path);
            // The value is compared as a QVariant, so the shown type must match too: int for
            // groups and indices, string for names.
            QTRY_COMPARE(value(*model, c.row, c.role), c.shown);
        }
        sim->svTable().defineNumber(textGroup, 0);
        QVERIFY(!changed.isEmpty());
        // The model reports changes on column 0.
        QCOMPARE(changed.first().at(0).toModelIndex().column(), 0);

        // Any one send rebuilds the row's whole list, in subwoofer order.
        sim->setValue(R"(\\this\Config\Sub_Strip_2\SV\Main_4_MixLevel)", "-6");
        // Sub_Strip_2 into Main_4 lands on row 3 (main channel 4) as the second entry of [sub 1,
        // sub 2].
        QTRY_COMPARE(value(*model, 3, Model::Sub).toList(), (QVariantList{ -120.0f, -6.0f }));
        sim->setValue(R"(\\this\Config\Sub_Strip_1\SV\Main_4_MixLevel)", "0");
        QTRY_COMPARE(value(*model, 3, Model::Sub).toList(), (QVariantList{ 0.0f, -6.0f }));
        // Row 4 shares no send with these writes and keeps its defaults.
        QCOMPARE(value(*model, 4, Model::Sub).toList(), (QVariantList{ -120.0f, -120.0f }));

        // A tuning value between entries selects the entry below.
        QVERIFY(sim->loadSvsFromJson(tuningJson("{\"value\": 2.9, \"min\": 0, \"max\": 3}")));
        QTRY_COMPARE(value(*model, 17, Model::SpeakerProfileIndex).toInt(), 2);
        QCOMPARE(value(*model, 17, Model::SpeakerProfile).toStringList(), SubTunings);

        // Restores every value the cases changed, including the tuning SV's original definition
        // with its choice list.
        for (const char* path : { R"(\\this\Config\IOManager\SV\OutputGroup_4)", R"(\\this\Config\IOManager\SV\OutputGroup_5)",
                                  R"(\\this\Config\IOManager\SV\OutputGroup_6)", R"(\\this\Config\IOManager\SV\OutputGroup_21)" })
            sim->setValue(path, "");
        sim->setValue(R"(\\this\Config\BassManager\SV\Channel_20_MasterLevelEnable)", "1");
        sim->setValue(R"(\\this\Config\BassManager\SV\Channel_18_MasterLevelEnable)", "1");
        sim->setValue(R"(\\this\Config\IOManager\SV\Channel_4_Name)", "Out 4");
        sim->setValue(R"(\\this\Config\IOManager\SV\Sub_2_Name)", "Sub 2");
        sim->setValue(R"(\\this\Config\Biamp_Strip_3\SV\SpeakerTuning)", "Flat");
        sim->setValue(R"(\\this\Config\Sub_Strip_2\SV\Main_4_MixLevel)", "-120");
        sim->setValue(R"(\\this\Config\Sub_Strip_1\SV\Main_4_MixLevel)", "-120");
        QVERIFY(sim->loadSvsFromJson(tuningJson("{\"value\": 0, \"enum\": [\"Flat\", \"Sub Low\", \"Sub Extended\"]}")));
    }

    void writesReachTheProcessor_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("row");
        QTest::addColumn<QVariant>("a");
        QTest::addColumn<QVariant>("b");
        QTest::addColumn<QStringList>("lines");

        auto flag = [](const char* strip, const char* v) {
            // The bass-management flag is written under a temporary subscription: sub, a set with
            // "\f", then unsub.
            const QString path = QStringLiteral("\\\\this\\Config\\%1\\SV\\IsBassManaged").arg(QLatin1String(strip));
            return QStringList{ QStringLiteral("sub \"%1\\*\"").arg(path),
                                QStringLiteral("set \"%1\\f\" \"%2\"").arg(path, QLatin1String(v)),
                                QStringLiteral("unsub \"%1\\*\"").arg(path) };
        };
        // The send stays subscribed by the model's own binding: no unsub.
        auto send = [](int sub, int main, const char* v) {
            const QString path = QStringLiteral("\\\\this\\Config\\Sub_Strip_%1\\SV\\Main_%2_MixLevel").arg(sub).arg(main);
            return QStringList{ QStringLiteral("sub \"%1\\*\"").arg(path),
                                QStringLiteral("set \"%1\\f\" \"%2\"").arg(path, QLatin1String(v)) };
        };
        const QStringList none;

        // Group writes use "\$" and the 1-based group number, so aux row 23 in layout 2 writes
        // OutputGroup_24; groups are written even for aux rows.
        QTest::newRow("group") << 1 << "setGroup" << 0 << QVariant(7) << QVariant()
                               << QStringList{ "set \"\\\\this\\Config\\IOManager\\SV\\OutputGroup_1\\$\" \"7\"" };
        QTest::newRow("group of an aux row") << 2 << "setGroup" << 23 << QVariant(12) << QVariant()
                                             << QStringList{ "set \"\\\\this\\Config\\IOManager\\SV\\OutputGroup_24\\$\" \"12\"" };
        // Names follow the name path: full-range row 3 of layout 3 writes Channel_4_Name, and sub
        // row 18 of layout 4 writes Sub_2_Name.
        QTest::newRow("name of a full-range row") << 3 << "setSpeakerName" << 3 << QVariant("Left Wide") << QVariant()
                                                  << QStringList{ "set \"\\\\this\\Config\\IOManager\\SV\\Channel_4_Name\\$\" \"Left Wide\"" };
        QTest::newRow("name of a sub row") << 4 << "setSpeakerName" << 18 << QVariant("Rear Sub") << QVariant()
                                           << QStringList{ "set \"\\\\this\\Config\\IOManager\\SV\\Sub_2_Name\\$\" \"Rear Sub\"" };
        // Aux rows and row 14 of the 14-row layout 5 have no name to write.
        QTest::newRow("name of an aux row") << 4 << "setSpeakerName" << 20 << QVariant("Aux") << QVariant() << none;
        QTest::newRow("name past the rows") << 5 << "setSpeakerName" << 14 << QVariant("X") << QVariant() << none;
        // Profiles are written as the choice index, not the text.
        QTest::newRow("profile of a bi-amp row") << 5 << "setSpeakerProfile" << 1 << QVariant(2) << QVariant()
                                                 << QStringList{ "set \"\\\\this\\Config\\Biamp_Strip_2\\SV\\SpeakerTuning\\f\" \"2\"" };
        QTest::newRow("profile of a sub row") << 6 << "setSpeakerProfile" << 10 << QVariant(1) << QVariant()
                                              << QStringList{ "set \"\\\\this\\Config\\Sub_Strip_1\\SV\\SpeakerTuning\\f\" \"1\"" };
        QTest::newRow("profile of an aux row") << 6 << "setSpeakerProfile" << 12 << QVariant(1) << QVariant() << none;
        // In layout 4, row 18 writes master flag Channel_19.
        QTest::newRow("master volume") << 4 << "setmasterVolumeControl" << 18 << QVariant(0) << QVariant()
                                       << QStringList{ "set \"\\\\this\\Config\\BassManager\\SV\\Channel_19_MasterLevelEnable\\f\" \"0\"" };
        // setSubValue takes a 0-based subwoofer index: row 2 of layout 1 with index 3 writes
        // Sub_Strip_4 into Main_3, and -4.5 is sent as "-4.5".
        QTest::newRow("sub send") << 1 << "setSubValue" << 2 << QVariant(3) << QVariant(-6.0) << send(4, 3, "-6");
        QTest::newRow("sub send off") << 2 << "setSubValue" << 0 << QVariant(1) << QVariant(-120.0) << send(2, 1, "-120");
        QTest::newRow("sub send fraction") << 5 << "setSubValue" << 9 << QVariant(0) << QVariant(-4.5) << send(1, 10, "-4.5");
        QTest::newRow("flag, full range") << 2 << "setBassMgmt" << 1 << QVariant(1) << QVariant() << flag("Mono_Strip_2", "1");
        QTest::newRow("flag, last bi-amp") << 3 << "setBassMgmt" << 2 << QVariant(1) << QVariant() << flag("Biamp_Strip_3", "1");
        QTest::newRow("flag, first full range") << 3 << "setBassMgmt" << 3 << QVariant(0) << QVariant() << flag("Mono_Strip_1", "0");
        QTest::newRow("flag, Mono_Strip_3") << 3 << "setBassMgmt" << 5 << QVariant(1) << QVariant() << flag("Mono_Strip_3", "1");
        QTest::newRow("flag, bi-amp 10") << 6 << "setBassMgmt" << 9 << QVariant(1) << QVariant() << flag("Biamp_Strip_10", "1");
        // Sub rows, aux rows and layout 0 get no bass-management flag.
        QTest::newRow("flag of a sub row") << 1 << "setBassMgmt" << 20 << QVariant(1) << QVariant() << none;
        QTest::newRow("flag of an aux row") << 4 << "setBassMgmt" << 19 << QVariant(1) << QVariant() << none;
        QTest::newRow("flag, not configured") << 0 << "setBassMgmt" << 5 << QVariant(1) << QVariant() << none;
        // The flag goes first when a box is on, last when none is.
        QTest::newRow("bass management, one box on") << 3 << "applyBassManagement" << 0
            << QVariant(QVariantList{true, false}) << QVariant()
            << flag("Biamp_Strip_1", "1") + send(1, 1, "0") + send(2, 1, "-120");
        QTest::newRow("bass management, two boxes on") << 3 << "applyBassManagement" << 3
            << QVariant(QVariantList{true, true}) << QVariant()
            << flag("Mono_Strip_1", "1") + send(1, 4, "-3") + send(2, 4, "-3");
        QTest::newRow("bass management, all off") << 3 << "applyBassManagement" << 0
            << QVariant(QVariantList{false, false}) << QVariant()
            << send(1, 1, "-120") + send(2, 1, "-120") + flag("Biamp_Strip_1", "0");
    }

    void writesReachTheProcessor()
    {
        QFETCH(int, configuration);
        QFETCH(QString, call);
        QFETCH(int, row);
        QFETCH(QVariant, a);
        QFETCH(QVariant, b);
        QFETCH(QStringList, lines);

        auto model = build(configuration);
        settleAndClear(*sim);
        // Calls the setter named by the data row.
        if (call == "setGroup")
            model->setGroup(row, a.toInt());
        else if (call == "setSpeakerName")
            model->setSpeakerName(row, a.toString());
        else if (call == "setSpeakerProfile")
            model->setSpeakerProfile(row, a.toInt());
        else if (call == "setmasterVolumeControl")
            model->setmasterVolumeControl(row, a.toUInt());
        else if (call == "setSubValue")
            model->setSubValue(row, a.toInt(), b.toFloat());
        else if (call == "setBassMgmt")
            model->setBassMgmt(row, a.toInt());
        else if (call == "applyBassManagement")
            model->applyBassManagement(row, a.toList());

        if (lines.isEmpty()) {
            // With no line to wait for, a fixed wait lets any write arrive before the test asserts
            // there was none.
            QTest::qWait(150);
            QCOMPARE(writes(*sim), QStringList());
            return;
        }
        // Waits for the last expected line, then compares the full list, which checks order as
        // well.
        QVERIFY(waitForLine(*sim, lines.last()));
        QCOMPARE(writes(*sim), lines);
        // The model is destroyed before the SVs are put back; section('"', 1, 1).chopped(2) takes
        // the quoted path without its two-character suffix.
        model.reset();
        // Put the processor back as it was.
        if (call == "setSpeakerName")
            sim->setValue(lines.first().section('"', 1, 1).chopped(2), row == 18 ? "Sub 2" : "Out 4");
        else if (call == "setGroup")
            sim->setValue(lines.first().section('"', 1, 1).chopped(2), "");
        else if (call == "setmasterVolumeControl")
            sim->setValue(lines.first().section('"', 1, 1).chopped(2), "1");
        else if (call == "setSpeakerProfile")
            sim->setValue(lines.first().section('"', 1, 1).chopped(2), "0");
        else if (call == "setSubValue")
            sim->setValue(lines.at(1).section('"', 1, 1).chopped(2), "-120");
        else if (call == "setBassMgmt")
            sim->setValue(lines.at(1).section('"', 1, 1).chopped(2), "0");
        else if (call == "applyBassManagement") {
            // Each set line is put back: flags to 0, sends to -120.
            for (const QString& line : lines) {
                if (line.startsWith("set "))
                    sim->setValue(line.section('"', 1, 1).chopped(2), line.contains("IsBassManaged") ? "0" : "-120");
            }
        }
    }

    void echoedWritesUpdateTheRow()
    {
        // Layout 1 has four subwoofers, so row 0 shows four sends.
        auto model = build(1);
        model->setSpeakerName(0, "Front Left");
        model->setGroup(0, 4);
        model->setmasterVolumeControl(0, 0);
        model->setSpeakerProfile(0, 3);
        // Each row value changes only after the processor echoes the write, hence the retries.
        QTRY_COMPARE(value(*model, 0, Model::SpeakerName).toString(), QStringLiteral("Front Left"));
        QTRY_COMPARE(value(*model, 0, Model::SpeakerGroup).toInt(), 4);
        QTRY_COMPARE(value(*model, 0, Model::IsControlByMasterVolume).toInt(), 0);
        QTRY_COMPARE(value(*model, 0, Model::SpeakerProfileIndex).toInt(), 3);
        // The write-only sends reach the processor and the bound row alike.
        model->setSubValue(0, 2, -3.0f);
        // Subwoofer index 2 is the third entry; the others keep -120.
        QTRY_COMPARE(value(*model, 0, Model::Sub).toList(), (QVariantList{ -120.0f, -120.0f, -3.0f, -120.0f }));

        // Destroys the model, then puts back every SV this test wrote.
        model.reset();
        sim->setValue(R"(\\this\Config\IOManager\SV\Channel_1_Name)", "Out 1");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "");
        sim->setValue(R"(\\this\Config\BassManager\SV\Channel_1_MasterLevelEnable)", "1");
        sim->setValue(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)", "0");
        sim->setValue(R"(\\this\Config\Sub_Strip_3\SV\Main_1_MixLevel)", "-120");
    }

    void destructionReleasesEverySubscription()
    {
        // The whole subscription list must return to its earlier state, so any subscription left
        // behind fails the retried comparison.
        const QStringList before = sim->subscriptions();
        {
            auto model = build(3);
            QVERIFY(sim->subscriptions().size() > before.size());
        }
        QTRY_COMPARE(sim->subscriptions(), before);
    }

    void rowPastTheEndAppendsOneRow()
    {
        // A bound value for a row the list does not have yet lands in one new row at the end.
        Controller::instance()->setConfig(0);
        Model model;
        model.setConfiguration(Controller::instance()->config());
        QCOMPARE(model.rowCount(), 0);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // Index 7 adds exactly one row at position 0, not eight rows.
        model.bassmgmtForIndex(7);
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), 0);
        // The new row has profile index -1 yet reports Valid 1; row 1 still does not exist.
        QCOMPARE(value(model, 0, Model::SpeakerProfileIndex).toInt(), -1);
        QCOMPARE(value(model, 0, Model::Valid).toInt(), 1);
        QVERIFY(!value(model, 1, Model::Valid).isValid());
        QVERIFY(!value(model, 0, 300).isValid());
    }

private:
    // Shared by every test function; initTestCase creates it.
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestOutputSetupModel)
#include "tst_outputsetupmodel.moc"
