/*
 * Tests the EQ path models, which turn a configuration, a channel row and a band into the
 * control-value paths they publish as string properties, and the signal generator model against a
 * simulated processor. paths() reads every string property through the meta-object system, so the
 * refusal test can require all published paths to be empty without naming each one. The user EQ
 * tests check the order of change signals and that nothing is published until channel and band are
 * both set; the room EQ tests map each layout's rows to strips and check when a new configuration
 * takes effect. The signal generator test connects a session, then checks the model's rows,
 * subscriptions, incoming values and mute writes.
 */
#include "controller.h"
#include "model/signalgeneratormodel.h"
#include "model/systemtuningmodel.h"
#include "model/usereqmodel.h"
#include "sessionfixture.h"
#include "svlines.h"

#include <QtTest>

using namespace testsupport;

namespace {

// The paths a model publishes, by property name.
QMap<QString, QString> paths(const QObject& model)
{
    QMap<QString, QString> result;
    const QMetaObject* meta = model.metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty p = meta->property(i);
        // Only QString properties count, and objectName is skipped because QObject provides it and
        // it is not a path.
        if (p.type() == QVariant::String && QByteArray(p.name()) != "objectName")
            result.insert(QString::fromLatin1(p.name()), p.read(&model).toString());
    }
    return result;
}

} // namespace

// The EQ path models and the signal generator's output list.
class TestEqModels : public QObject
{
    Q_OBJECT
private slots:
    void userEqPublishesOnlyWithChannelAndBand()
    {
        UserEQModel model;
        model.setCurrentConfig(3);
        QSignalSpy po(&model, &UserEQModel::poPathChanged);
        // A channel with no band yet publishes nothing.
        model.setChannelIndex(4);
        QCOMPARE(po.count(), 0);
        QVERIFY(model.frequencySVPath().isEmpty());

        QStringList order;
        // Each path signal records the last two backslash sections of its path, so the list
        // captures the order of emissions.
        for (auto signal : {&UserEQModel::poPathChanged, &UserEQModel::qSVPathChanged,
                            &UserEQModel::frequencySVPathChanged, &UserEQModel::gainSVPathChanged,
                            &UserEQModel::slopeSVPathChanged, &UserEQModel::typeSVPathChanged,
                            &UserEQModel::restoreSVPathChanged})
            connect(&model, signal, this, [&order](const QString& path) { order << path.section('\\', -2); });
        connect(&model, &UserEQModel::flattenSVPathChanged, this, [&order](const QString& p) { order << p.section('\\', -2); });
        connect(&model, &UserEQModel::userBypassEQChanged, this, [&order](const QString& p) { order << p.section('\\', -2); });
        // Channel index 4 and band index 0 appear in paths as Channel_5 and Band_1, one-based.
        model.setBandIndex(0);
        // Q and slope come before the type; the curve path first.
        QCOMPARE(order, QStringList({"SV\\Channel_5", "Channel_5_Band_1_Q\\%", "Channel_5_Band_1_Frequency\\%",
                                     "Channel_5_Band_1_Gain\\%", "Channel_5_Band_1_Slope\\%",
                                     "Channel_5_Band_1_Type\\f", "Channel_5_Restore\\f", "Channel_5_Flatten\\f",
                                     "Channel_5_UserEQBypass\\$"}));
        QCOMPARE(model.poPath(), QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_5)"));

        // A band change moves only the five band paths; the same index again nothing.
        order.clear();
        model.setBandIndex(2);
        // Only the Q, frequency, gain, slope and type paths follow the band, and all five name
        // Band_3.
        QCOMPARE(order.size(), 5);
        QVERIFY(order.filter("Band_3").size() == 5);
        order.clear();
        // Setting the same band and channel again emits nothing.
        model.setBandIndex(2);
        model.setChannelIndex(4);
        QVERIFY(order.isEmpty());
    }

    // Rows past the layout, negative rows and bands beyond the EQ are refused.
    void refusedIndices_data()
    {
        QTest::addColumn<bool>("room");
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("band");
        // In the user layout row 21 lies past the last row, and band 8 past the last band.
        QTest::newRow("user: negative row") << false << 3 << -1 << 0;
        QTest::newRow("user: past the last row") << false << 3 << 21 << 0;
        QTest::newRow("user: no configuration") << false << -1 << 0 << 0;
        QTest::newRow("user: band 8") << false << 1 << 0 << 8;
        // In room configuration 2 row 22 is an aux row, which has no strip.
        QTest::newRow("room: aux row") << true << 2 << 22 << 0;
        QTest::newRow("room: past the last row") << true << 5 << 14 << 0;
        QTest::newRow("room: no configuration") << true << 0 << 0 << 0;
        QTest::newRow("room: band 12") << true << 3 << 0 << 12;
        QTest::newRow("room: negative band") << true << 3 << 0 << -2;
    }

    void refusedIndices()
    {
        QFETCH(bool, room);
        QFETCH(int, config);
        QFETCH(int, row);
        QFETCH(int, band);
        // Both models share EqPathModel, so one pointer runs either case.
        std::unique_ptr<EqPathModel> model;
        if (room)
            model = std::make_unique<SystemTuningModel>();
        else
            model = std::make_unique<UserEQModel>();
        model->setCurrentConfig(config);
        model->setChannelIndex(row);
        model->setBandIndex(band);
        // A refusal leaves the channel or band index at -1.
        QVERIFY(model->channelIndex() == -1 || model->bandIndex() == -1);
        const auto published = paths(*model);
        for (auto it = published.begin(); it != published.end(); ++it)
            QVERIFY2(it.value().isEmpty(), qPrintable(it.key() + " " + it.value()));
    }

    // The strip of a row in every layout, boundaries included.
    void roomEqStripOfEachRow_data()
    {
        QTest::addColumn<int>("config");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("strip");
        // In each configuration rows run through Biamp, then Mono, then Sub strips; configuration
        // 3 has three Biamp rows, so row 3 is Mono_Strip_1, and after fourteen Mono rows row 17 is
        // Sub_Strip_1. An empty strip marks a row, or configuration 0 or 7, with no strip.
        const QList<std::tuple<int, int, const char*>> table = {
            {1, 0, "Mono_Strip_1"}, {1, 19, "Mono_Strip_20"}, {1, 20, "Sub_Strip_1"}, {1, 23, "Sub_Strip_4"},
            {2, 19, "Mono_Strip_20"}, {2, 21, "Sub_Strip_2"}, {2, 22, ""}, {2, 23, ""},
            {3, 0, "Biamp_Strip_1"}, {3, 2, "Biamp_Strip_3"}, {3, 3, "Mono_Strip_1"}, {3, 16, "Mono_Strip_14"},
            {3, 17, "Sub_Strip_1"}, {3, 20, "Sub_Strip_4"},
            {4, 2, "Biamp_Strip_3"}, {4, 3, "Mono_Strip_1"}, {4, 18, "Sub_Strip_2"}, {4, 19, ""},
            {5, 9, "Biamp_Strip_10"}, {5, 10, "Sub_Strip_1"}, {5, 13, "Sub_Strip_4"},
            {6, 11, "Sub_Strip_2"}, {6, 12, ""}, {6, 13, ""},
            {0, 0, ""}, {7, 0, ""}, {1, 24, ""}, {3, 21, ""},
        };
        // Each row is named after its configuration and row.
        for (const auto& [config, row, strip] : table)
            QTest::addRow("config %d row %d", config, row) << config << row << QString::fromLatin1(strip);
    }

    void roomEqStripOfEachRow()
    {
        QFETCH(int, config);
        QFETCH(int, row);
        QFETCH(QString, strip);
        SystemTuningModel model;
        model.setCurrentConfig(config);
        model.setChannelIndex(row);
        model.setBandIndex(0);
        // For a row without a strip the paths stay empty.
        if (strip.isEmpty()) {
            QVERIFY(model.poPath().isEmpty());
            QVERIFY(model.byPassChannel().isEmpty());
            return;
        }
        // Strip paths start with a single backslash before "this", unlike the doubled form used on
        // the processor side.
        const QString block = QStringLiteral(R"(\this\Config\%1\SV\)").arg(strip);
        QCOMPARE(model.poPath(), block + "RoomEQ");
        QCOMPARE(model.gainSVPath(), block + R"(RoomEQ_Band_1_Gain\%)");
        QCOMPARE(model.typeSVPath(), block + R"(RoomEQ_Band_1_Type\f)");
        QCOMPARE(model.roomDelayTime(), block + R"(RoomDelayTime\f)");
        QCOMPARE(model.speakerLevelGain(), block + R"(SpeakerLevelGain\f)");
        QCOMPARE(model.polarity(), block + R"(SpeakerLevelPolarity\f)");
        QCOMPARE(model.limiter(), block + R"(LimiterThreshold\f)");
        QCOMPARE(model.byPassChannel(), block + R"(ChannelBypassEQ\$)");
        // The room model publishes no restore or flatten paths.
        QVERIFY(model.restoreSVPath().isEmpty());
        QVERIFY(model.flatSVPath().isEmpty());
    }

    // The configuration alone rebuilds nothing; the next selection does.
    void roomEqFollowsTheConfigurationAtTheNextSelection()
    {
        SystemTuningModel model;
        model.setCurrentConfig(3);
        model.setChannelIndex(5);
        model.setBandIndex(0);
        // Configuration 3 row 5 lies after three Biamp rows, so it is Mono_Strip_3.
        QCOMPARE(model.poPath(), QStringLiteral(R"(\this\Config\Mono_Strip_3\SV\RoomEQ)"));
        QSignalSpy po(&model, &SystemTuningModel::poPathChanged);
        // Changing the configuration alone emits no path change.
        model.setCurrentConfig(1);
        QCOMPARE(po.count(), 0);
        // The next band selection rebuilds the paths with configuration 1, where row 5 is
        // Mono_Strip_6.
        model.setBandIndex(1);
        QCOMPARE(model.poPath(), QStringLiteral(R"(\this\Config\Mono_Strip_6\SV\RoomEQ)"));
        QCOMPARE(model.frequencySVPath(), QStringLiteral(R"(\this\Config\Mono_Strip_6\SV\RoomEQ_Band_2_Frequency\%)"));
        // A layout in which the row has no strip keeps the paths.
        model.setCurrentConfig(-1);
        // Configuration -1 gives row 5 no strip, so the band change leaves the Mono_Strip_6 paths
        // in place.
        model.setBandIndex(2);
        QCOMPARE(model.poPath(), QStringLiteral(R"(\this\Config\Mono_Strip_6\SV\RoomEQ)"));
    }

    void signalGeneratorAgainstTheProcessor()
    {
        auto sim = startSimulator();
        QVERIFY(connectSession());
        settleAndClear(*sim);
        // Values are seeded before the model exists, so it has to pick them up from what the
        // processor already holds.
        sim->setValue(QStringLiteral(R"(\\this\Config\IOManager\SV\OutputGroup_18)"), "13");
        sim->setValue(QStringLiteral(R"(\\this\Config\Mono_Strip_2\SV\SpeakerLevelMute)"), "0.7");
        SignalGeneratorModel model;
        model.setConfiguration(4);
        // Configuration 4 has 3 Biamp, 14 Mono and 2 Sub rows, 19 in all, plus Aux Left and Aux
        // Right at rows 19 and 20.
        QCOMPARE(model.rowCount(), 21);
        const auto role = [&](int row, int r) { return model.data(model.index(row), r); };
        // A Biamp row counts 2, a Mono row 1.
        QCOMPARE(role(0, SignalGeneratorModel::RowCount).toInt(), 2);
        QCOMPARE(role(3, SignalGeneratorModel::RowCount).toInt(), 1);
        QCOMPARE(role(19, SignalGeneratorModel::ChannelName).toString(), QStringLiteral("Aux Left"));
        QCOMPARE(role(20, SignalGeneratorModel::ChannelName).toString(), QStringLiteral("Aux Right"));
        // The aux row is marked not valid.
        QCOMPARE(role(20, SignalGeneratorModel::Valid).toInt(), 0);
        QCOMPARE(model.roleNames().value(SignalGeneratorModel::IsMute), QByteArray("IsMute"));

        const auto mute = [](const QString& strip) {
            return subLine(QStringLiteral(R"(\\this\Config\%1\SV\SpeakerLevelMute)").arg(strip));
        };
        // The model subscribes to the mute of every strip in the layout and of none beyond it, as
        // the Mono_Strip_15 and Sub_Strip_3 checks show.
        for (int n = 1; n <= 3; ++n)
            QVERIFY(waitForLine(*sim, mute(QStringLiteral("Biamp_Strip_%1").arg(n))));
        for (int n = 1; n <= 14; ++n)
            QVERIFY(waitForLine(*sim, mute(QStringLiteral("Mono_Strip_%1").arg(n))));
        for (int n = 1; n <= 2; ++n)
            QVERIFY(waitForLine(*sim, mute(QStringLiteral("Sub_Strip_%1").arg(n))));
        QVERIFY(!sim->receivedLines().contains(mute("Mono_Strip_15")));
        QVERIFY(!sim->receivedLines().contains(mute("Sub_Strip_3")));
        // OutputGroup_19 and Sub_1_Name are subscribed as well.
        QVERIFY(waitForLine(*sim, subLine(QStringLiteral(R"(\\this\Config\IOManager\SV\OutputGroup_19)"))));
        QVERIFY(waitForLine(*sim, subLine(QStringLiteral(R"(\\this\Config\IOManager\SV\Sub_1_Name)"))));

        // Group 13 shows as 0; a mute of 0.7 counts as 0 (playing).
        sim->setValue(QStringLiteral(R"(\\this\Config\IOManager\SV\OutputGroup_19)"), "5");
        // Rows 17 and 18 are the Sub strips, fed by OutputGroup_18 and OutputGroup_19.
        QTRY_COMPARE(role(18, SignalGeneratorModel::OutputGroup).toInt(), 5);
        QTRY_COMPARE(role(4, SignalGeneratorModel::IsMute).toInt(), 0);
        QCOMPARE(role(17, SignalGeneratorModel::OutputGroup).toInt(), 0);
        // Row 5, Mono_Strip_3, is expected to read muted.
        QTRY_COMPARE(role(5, SignalGeneratorModel::IsMute).toInt(), 1);

        settleAndClear(*sim);
        // Rows 19, -1 and 21 are aux or out of range and send nothing; only row 3, Mono_Strip_1,
        // writes a mute of 0, giving exactly one set line.
        model.setMute(19, 1);
        model.setMute(-1, 1);
        model.setMute(21, 1);
        model.setMute(3, 0);
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\Mono_Strip_1\SV\SpeakerLevelMute\f)", "0")));
        QCOMPARE(setLines(*sim).size(), 1);
        // The row reads the written value once the processor has taken it.
        QTRY_COMPARE(role(3, SignalGeneratorModel::IsMute).toInt(), 0);
        QVERIFY(disconnectSession());
    }
};

QTEST_MAIN(TestEqModels)
#include "tst_eqmodels.moc"
