#include "controller/basecontroller.h"
#include "base/constants.h"
#include "model/inputlfemodel.h"
#include "sessionfixture.h"

#include <QtTest>

using namespace testsupport;

namespace {

QString sv(const QString& format, int n)
{
    return format.arg(n).chopped(2);
}

QByteArray groupJson(int input, const char* value)
{
    return QByteArray("{\"svs\": {\"\\\\this\\\\Config\\\\IOManager\\\\SV\\\\InputGroup_") + QByteArray::number(input)
        + "\": " + value + "}}";
}

} // namespace

// The LFE marks and input groups against the simulated processor.
class TestInputLFEModel : public QObject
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
        settleAndClear(*sim);
    }

    void cleanup()
    {
        sim->setReplySpacing(0);
    }

    void startsWithNoMarksAndSubscribesEveryInput()
    {
        InputLFEModel model;
        QCOMPARE(model.rowCount(), 24);
        QVERIFY(!model.isLFEEnabled());
        QCOMPARE(model.lfeValues(), QVariantList(QVector<QVariant>(24, 0).toList()));
        QCOMPARE(model.roleNames(), (QHash<int, QByteArray>{ { 257, "IsLFE" } }));
        QVERIFY(!model.data(model.index(0), 258).isValid());
        QVERIFY(!model.data(model.index(24), 257).isValid());

        QTRY_COMPARE(sim->receivedLines().filter(QRegularExpression(R"(^sub .*\\Input_\d+_IsLFE\\\*)")).size(), 24);
        QTRY_COMPARE(sim->receivedLines().filter(QRegularExpression(R"(^sub .*\\InputGroup_\d+\\\*)")).size(), 24);
        QVERIFY(sessionRoundTrip());
        QVERIFY(!model.isLFEEnabled());
        QVERIFY(!model.isChannelLFE(0));
    }

    void marksFollowTheProcessor()
    {
        InputLFEModel model;
        QSignalSpy first(&model, &QAbstractItemModel::dataChanged);
        // The first answers (all 0) are in, and any late ones of the last case.
        QVERIFY(sessionRoundTrip());
        QVERIFY(first.count() >= int(InputLFEModel::Inputs));
        QSignalSpy state(&model, &InputLFEModel::lfeStateChanged);
        QSignalSpy values(&model, &InputLFEModel::lfeValuesChanged);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        QVERIFY(sim->setValue(sv(INPUT_LFE_SV_PATH_FORMAT, 5), "1"));
        QTRY_COMPARE(state.count(), 1);
        QCOMPARE(state.first().at(0).toBool(), true);
        QVERIFY(model.isLFEEnabled());
        QVERIFY(model.isChannelLFE(4));
        QVERIFY(!model.isChannelLFE(3));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 4);
        QCOMPARE(values.count(), 1);
        QCOMPARE(values.first().at(0).value<QList<float>>().at(4), 1.0f);
        QCOMPARE(model.lfeValues().at(4).toInt(), 1);
        QCOMPARE(model.data(model.index(4), InputLFEModel::IsLFE).toFloat(), 1.0f);

        // The same answer again: the values are told again, the state is not.
        BaseController writer;
        writer.setSvPath(INPUT_LFE_SV_PATH_FORMAT.arg(5));
        // The writer's subscription is answered before the marker.
        QVERIFY(sessionRoundTrip());
        state.clear();
        values.clear();
        changed.clear();
        writer.executeCommand(SET, QStringLiteral("1"));
        QTRY_COMPARE(values.count(), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(state.count(), 0);
        QVERIFY(model.isLFEEnabled());

        // A fraction marks the input but reads as 0.
        QVERIFY(sim->loadSvsFromJson(
            "{\"svs\": {\"\\\\this\\\\Config\\\\BassManager\\\\SV\\\\Input_9_IsLFE\": {\"value\": 0.5, \"min\": 0, \"max\": 1, \"step\": 0.5}}}"));
        QTRY_VERIFY(model.isChannelLFE(8));
        QCOMPARE(model.lfeValues().at(8).toInt(), 0);

        QVERIFY(sim->setValue(sv(INPUT_LFE_SV_PATH_FORMAT, 5), "0"));
        QTRY_COMPARE(model.lfeValues().at(4).toInt(), 0);
        QVERIFY(model.isLFEEnabled());
        QCOMPARE(state.count(), 0);
        QVERIFY(sim->setValue(sv(INPUT_LFE_SV_PATH_FORMAT, 9), "0"));
        QTRY_COMPARE(state.count(), 1);
        QCOMPARE(state.last().at(0).toBool(), false);
        QVERIFY(!model.isAnyInputLFE());
        QVERIFY(!model.isChannelLFE(24));
        QVERIFY(!model.isChannelLFE(-1));
    }

    void groupsAreToldAsTheyChange()
    {
        // The group arrives through the real field of its reply.
        QVERIFY(sim->loadSvsFromJson(groupJson(3, "{\"value\": 0}")));
        // The first answers trickle in, as on a busy machine: input 3's comes
        // before those of inputs 4 to 24.
        sim->setReplySpacing(10);
        InputLFEModel model;
        QSignalSpy groups(&model, &InputLFEModel::inputGroupChanged);
        // Every input's first answer is told, each once: only then does a
        // signal tell a change of input 3.
        const auto toldInputs = [&groups] {
            QSet<int> inputs;
            for (const QList<QVariant>& g : qAsConst(groups))
                inputs.insert(g.at(0).toInt());
            return inputs.size();
        };
        QTRY_COMPARE(toldInputs(), int(InputLFEModel::Inputs));
        QVERIFY(sessionRoundTrip());
        QCOMPARE(groups.count(), int(InputLFEModel::Inputs));
        QVERIFY(groups.contains(QVariantList{ 2, 0 }));
        sim->setReplySpacing(0);

        struct Case { const char* value; int shown; };
        const Case cases[] = { { "12", 12 }, { "13", 0 }, { "7", 7 }, { "-1", 0 }, { "40", 0 } };
        for (const Case& c : cases) {
            groups.clear();
            QVERIFY(sim->setValue(sv(INPUT_GROUP_SV_PATH_FORMAT, 3), c.value));
            QTRY_VERIFY(!groups.isEmpty());
            // Whatever the processor sent with it has arrived.
            QVERIFY(sessionRoundTrip());
            QCOMPARE(groups.count(), 1);
            QCOMPARE(groups.first(), (QVariantList{ 2, c.shown }));
        }

        // An unchanged group is not told again.
        groups.clear();
        BaseController writer;
        writer.setSvPath(INPUT_GROUP_SV_PATH_FORMAT.arg(3));
        writer.executeCommand(SET, QStringLiteral("40"));
        // The write and the processor's answer to it are in before the marker's.
        QVERIFY(sessionRoundTrip());
        QCOMPARE(groups.count(), 0);
        QVERIFY(!model.isLFEEnabled());

        QVERIFY(sim->setValue(sv(INPUT_GROUP_SV_PATH_FORMAT, 3), "0"));
    }

private:
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestInputLFEModel)
#include "tst_inputlfemodel.moc"
