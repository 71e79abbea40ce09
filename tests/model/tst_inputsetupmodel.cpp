/*
 * Drives InputSetupModel's 24 input rows against a DeviceSimulator over one shared session, in
 * every speaker layout. initTestCase seeds input 5 (row 4) and input 6 with known values that
 * several tests read, so any test that changes them sets them back. Each test calls build() to set
 * the controller's layout and create a fresh model after clearing the received lines. It then
 * checks row roles, the order and count of subscribe lines, the set lines the setters send, and
 * level polling. Row r always stands for input r+1.
 */
#include "controller.h"
#include "model/inputsetupmodel.h"
#include "sessionfixture.h"
#include "svpath.h"

#include <QtTest>

#include <memory>

using namespace testsupport;

namespace {

QString sv(const QString& format, int input)
{
    // The full SV path of one input: the format filled with the input number, with nothing
    // chopped.
    return format.arg(input);
}

// Builds the subscribe line for an input's SV: the path is cut before its last backslash and a
// backslash and star are appended.
QString subLine(const QString& format, int input)
{
    QString path = sv(format, input);
    path.chop(path.size() - path.lastIndexOf(QLatin1Char('\\')));
    return QStringLiteral("sub \"\\%1\\*\"").arg(path);
}

QString setLine(const QString& format, int input, const QString& value)
{
    // The exact set line a write should produce; e.g. setLine(INPUT_TRIM_SV_PATH_FORMAT, 7,
    // "-3.5") is a trim write on row 6.
    return QStringLiteral("set \"\\%1\" \"%2\"").arg(sv(format, input), value);
}

} // namespace

// The input list against the simulated processor in every speaker layout.
class TestInputSetupModel : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Values seeded once for the whole run: input 5 gets a name, group, LFE, trim, connector
        // and level, and input 6 gets connector 304. Tests read them at rows 4 and 5.
        sim = startSimulator();
        QVERIFY(connectSession());
        sim->setValue(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 5), "Kick In");
        sim->setValue(sv(INPUT_GROUP_SV_PATH_FORMAT, 5), "3");
        sim->setValue(sv(INPUT_LFE_SV_PATH_FORMAT, 5), "1");
        sim->setValue(sv(INPUT_TRIM_SV_PATH_FORMAT, 5), "-4.5");
        sim->setValue(sv(INPUT_CONNECTOR_SV_PATH_FORMAT, 5), "27");
        sim->setValue(sv(INPUT_CONNECTOR_SV_PATH_FORMAT, 6), "304");
        sim->setValue(sv(INPUT_LEVEL_SV_PATH_FORMAT, 5), "-31.5");
    }

    void init()
    {
        // Input 24's name is set back before each test, because a name write to row 23 reaches it
        // in layouts without talkback.
        sim->setValue(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 24), "Input 24");
        settleAndClear(*sim);
    }

    void cleanup()
    {
        // Destroying the model after each test ends its subscriptions and its level polling.
        model.reset();
    }

    void rowsFollowTheProcessorInEveryLayout_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<bool>("talkback");
        QTest::newRow("unknown layout") << 0 << false;
        // The even layouts have the aux pair, and with it the talkback microphone.
        for (int c = 1; c <= 6; ++c)
            QTest::addRow("layout %d", c) << c << (c % 2 == 0);
    }
    void rowsFollowTheProcessorInEveryLayout()
    {
        QFETCH(int, configuration);
        QFETCH(bool, talkback);
        build(configuration);
        // Every layout has 24 rows, the unknown layout included.
        QCOMPARE(model->rowCount(), 24);
        QCOMPARE(model->configuration(), configuration);
        // Before any level answer arrives, the level reads -120.0.
        QCOMPARE(role(4, InputSetupModel::LevelValue).toString(), QStringLiteral("-120.0"));

        QTRY_COMPARE(role(4, InputSetupModel::ChannelName).toString(), QStringLiteral("Kick In"));
        QTRY_COMPARE(role(22, InputSetupModel::ChannelName).toString(), QStringLiteral("Input 23"));
        QTRY_COMPARE(role(4, InputSetupModel::Trim).toFloat(), -4.5f);
        QTRY_COMPARE(role(4, InputSetupModel::InputGroup).toInt(), 3);
        QTRY_COMPARE(role(4, InputSetupModel::IsLFE).toInt(), 1);
        QTRY_COMPARE(role(4, InputSetupModel::Connector).toInt(), 27);
        QTRY_COMPARE(role(5, InputSetupModel::Connector).toInt(), 304);
        // Unseeded inputs show what the simulator holds for them, such as connector 24 on row 23
        // and the name Input 23 on row 22.
        QTRY_COMPARE(role(23, InputSetupModel::Connector).toInt(), 24);
        QCOMPARE(role(0, InputSetupModel::Valid).toUInt(), 1u);

        // Input 24 is the talkback microphone in the layouts with an aux pair.
        QTest::qWait(100);
        // In talkback layouts, row 23 reads Valid 0 and a fixed name, whatever the name SV holds.
        QCOMPARE(role(23, InputSetupModel::Valid).toUInt(), talkback ? 0u : 1u);
        QCOMPARE(role(23, InputSetupModel::ChannelName).toString(),
                 talkback ? QStringLiteral("Talkback Microphone") : QStringLiteral("Input 24"));
        // Talkback layouts subscribe 23 names, leaving out input 24's; the other layouts subscribe
        // all 24.
        int nameSubscriptions = 0;
        for (int n = 1; n <= 24; ++n)
            nameSubscriptions += countLines(*sim, subLine(INPUT_CHANNELNAME_SV_PATH_FORMAT, n));
        QCOMPARE(nameSubscriptions, talkback ? 23 : 24);
        QCOMPARE(countLines(*sim, subLine(INPUT_CHANNELNAME_SV_PATH_FORMAT, 24)), talkback ? 0 : 1);
        // Its other bindings stay.
        QCOMPARE(countLines(*sim, subLine(INPUT_TRIM_SV_PATH_FORMAT, 24)), 1);

        // This name write on row 23 is refused in talkback layouts, and a refused write leaves no
        // line, so a fixed wait is used before counting.
        model->setChannelName(23, "Talk");
        QTest::qWait(50);
        QCOMPARE(countLines(*sim, setLine(INPUT_CHANNELNAME_SV_PATH_FORMAT, 24, "Talk")), talkback ? 0 : 1);
    }

    void inputsSubscribeInAFixedOrder()
    {
        // Input 7's lines are checked, followed by input 8's first line.
        build(3);
        // For each input the order is connector, group, LFE, trim, trim's Min, then name; the next
        // input starts only after these.
        const QStringList order = { subLine(INPUT_CONNECTOR_SV_PATH_FORMAT, 7), subLine(INPUT_GROUP_SV_PATH_FORMAT, 7),
                                    subLine(INPUT_LFE_SV_PATH_FORMAT, 7), subLine(INPUT_TRIM_SV_PATH_FORMAT, 7),
                                    QStringLiteral("sub \"\\%1\\Min\"").arg(sv(INPUT_TRIM_SV_PATH_FORMAT, 7).chopped(2)),
                                    subLine(INPUT_CHANNELNAME_SV_PATH_FORMAT, 7),
                                    subLine(INPUT_CONNECTOR_SV_PATH_FORMAT, 8) };
        // Waiting for input 8's connector line means input 7's lines have all arrived.
        QVERIFY(waitForLine(*sim, order.last()));
        const QStringList lines = sim->receivedLines();
        int previous = -1;
        for (const QString& line : order) {
            // indexOf gives -1 for a missing line, which fails the check just as a line out of
            // order does.
            const int at = lines.indexOf(line);
            QVERIFY2(at > previous, qPrintable(line));
            previous = at;
        }
    }

    void writesReachTheProcessorAndComeBack_data()
    {
        // operation picks the setter: 0 connector, 1 group, 2 name, 3 LFE, 4 trim.
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("role");
        QTest::addColumn<QVariant>("shown");
        // Row r writes input r+1; e.g. row 0 routes input 1 to connector 25.
        QTest::newRow("route to AES A 1") << 0 << 0 << "25" << setLine(INPUT_CONNECTOR_SV_PATH_FORMAT, 1, "25")
                                          << int(InputSetupModel::Connector) << QVariant(25);
        QTest::newRow("route to bus 256") << 0 << 2 << "304" << setLine(INPUT_CONNECTOR_SV_PATH_FORMAT, 3, "304")
                                          << int(InputSetupModel::Connector) << QVariant(304);
        QTest::newRow("group 12") << 1 << 1 << "12" << setLine(INPUT_GROUP_SV_PATH_FORMAT, 2, "12")
                                  << int(InputSetupModel::InputGroup) << QVariant(12);
        QTest::newRow("name") << 2 << 2 << "Vocal 1" << setLine(INPUT_CHANNELNAME_SV_PATH_FORMAT, 3, "Vocal 1")
                              << int(InputSetupModel::ChannelName) << QVariant("Vocal 1");
        QTest::newRow("LFE on") << 3 << 3 << "1" << setLine(INPUT_LFE_SV_PATH_FORMAT, 4, "1")
                                << int(InputSetupModel::IsLFE) << QVariant(1);
        QTest::newRow("trim") << 4 << 6 << "-3.5" << setLine(INPUT_TRIM_SV_PATH_FORMAT, 7, "-3.5")
                              << int(InputSetupModel::Trim) << QVariant(-3.5f);
    }
    void writesReachTheProcessorAndComeBack()
    {
        QFETCH(int, operation);
        QFETCH(int, row);
        QFETCH(QString, value);
        QFETCH(QString, line);
        QFETCH(int, role);
        QFETCH(QVariant, shown);
        build(4);
        // Waits for the seeded name and then a while longer for late answers, so the before value
        // has settled and only the echo can change it.
        QTRY_COMPARE(this->role(4, InputSetupModel::ChannelName).toString(), QStringLiteral("Kick In"));
        QTest::qWait(100);
        const QVariant before = this->role(row, role);
        switch (operation) {
        case 0: model->setConnector(row, value.toInt()); break;
        case 1: model->setGroup(row, value.toInt()); break;
        case 2: model->setChannelName(row, value); break;
        case 3: model->setLFE(row, value.toInt()); break;
        case 4: model->setTrim(row, value); break;
        }
        // The row changes only when the processor answers.
        QCOMPARE(this->role(row, role), before);
        // The write has reached the simulator; the row follows only once the echo comes back.
        QVERIFY(waitForLine(*sim, line));
        QTRY_COMPARE(this->role(row, role), shown);
    }

    void refusedWritesSendNothing()
    {
        // Layout 2 has talkback, so row 23's name is refused along with the other writes.
        build(2);
        QTest::qWait(200);
        settleAndClear(*sim);
        // Names containing quotes, line breaks, tabs or other control characters are refused.
        model->setChannelName(0, "Say \"hi\"");
        model->setChannelName(0, "Two\nlines");
        model->setChannelName(0, "Tab\there");
        model->setChannelName(0, QString("Bell") + QChar(7));
        model->setChannelName(23, "Talkback");
        // Rows 24, -1 and 99 lie outside the 24 rows.
        model->setConnector(24, 1);
        model->setGroup(-1, 1);
        model->setTrim(24, "0");
        model->setLFE(99, 1);
        // A fixed wait is used, since refused writes send no line to wait for.
        QTest::qWait(100);
        for (const QString& line : sim->receivedLines())
            QVERIFY2(!line.startsWith("set "), qPrintable(line));
        // Names with spaces, brackets, a hash, a hyphen and a percent sign are accepted.
        QVERIFY(InputSetupModel::isAcceptableName("Kick In (L) #1 - 50%"));
    }

    void groupsOutsideTheRangeShowNone_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        // 12 is shown as sent; 13, -1 and text that is not a number all show 0.
        QTest::newRow("12") << "12" << 12;
        QTest::newRow("13") << "13" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("not a number") << "abc" << 0;
    }
    void groupsOutsideTheRangeShowNone()
    {
        QFETCH(QString, text);
        QFETCH(int, shown);
        // Any text a peer may send: the SV holds text here.
        const QString key = SvPath::parse(sv(INPUT_GROUP_SV_PATH_FORMAT, 9)).key;
        sim->svTable().defineString(key, QStringLiteral("0"));
        // Starting from 7 makes a change to 0 visible.
        sim->setValue(sv(INPUT_GROUP_SV_PATH_FORMAT, 9), "7");
        build(1);
        QTRY_COMPARE(role(8, InputSetupModel::InputGroup).toInt(), 7);
        sim->setValue(sv(INPUT_GROUP_SV_PATH_FORMAT, 9), text);
        QTRY_COMPARE(role(8, InputSetupModel::InputGroup).toInt(), shown);
        sim->svTable().defineNumber(key, 0);
    }

    void unchangedTrimIsAnnouncedTwice()
    {
        build(3);
        model->setLevelPollInterval(60000); // level answers would change the row too
        QTRY_COMPARE(role(4, InputSetupModel::Trim).toFloat(), -4.5f);
        QTest::qWait(100);
        QList<float> seen;
        // Records row 4's trim each time dataChanged reports that row.
        connect(model.get(), &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& from) {
            if (from.row() == 4)
                seen << from.data(InputSetupModel::Trim).toFloat();
        });
        // Writes the trim value the row already holds.
        model->setTrim(4, "-4.5");
        QVERIFY(waitForLine(*sim, setLine(INPUT_TRIM_SV_PATH_FORMAT, 5, "-4.5")));
        QTRY_COMPARE(seen.size(), 4); // at once from the cache, then on the echo
        // Two announcements, each seen as 1.0 and then -4.5.
        QCOMPARE(seen, (QList<float>{ 1.0f, -4.5f, 1.0f, -4.5f }));

        // A new value is announced once.
        seen.clear();
        // A different value coming from the processor is announced only once.
        sim->setValue(sv(INPUT_TRIM_SV_PATH_FORMAT, 5), "2");
        QTRY_COMPARE(seen, QList<float>{ 2.0f });
        // Sets the seeded trim back, since other tests read it.
        sim->setValue(sv(INPUT_TRIM_SV_PATH_FORMAT, 5), "-4.5");
    }

    void levelsFollowTheProcessor()
    {
        build(6);
        // A 10 ms poll keeps the waits short.
        model->setLevelPollInterval(10);
        QTRY_COMPARE(role(4, InputSetupModel::LevelValue).toString(), QStringLiteral("-31.5"));
        // Input 24 reads -60, the simulator's level for it.
        QTRY_COMPARE(role(23, InputSetupModel::LevelValue).toString(), QStringLiteral("-60"));
        // Polling reaches the last input too.
        QVERIFY(waitForLine(*sim, QStringLiteral("asyncget \"\\%1\"").arg(sv(INPUT_LEVEL_SV_PATH_FORMAT, 24))));
        sim->setValue(sv(INPUT_LEVEL_SV_PATH_FORMAT, 5), "-85.3");
        QTRY_COMPARE(role(4, InputSetupModel::LevelValue).toString(), QStringLiteral("-85.3"));
        sim->setValue(sv(INPUT_LEVEL_SV_PATH_FORMAT, 5), "-31.5");
        QTRY_COMPARE(role(4, InputSetupModel::LevelValue).toString(), QStringLiteral("-31.5"));

        // Polling ends with the model.
        model.reset();
        settleAndClear(*sim);
        // If polling went on at 10 ms, it would send many lines within 300 ms.
        QTest::qWait(300);
        // The prefix runs up to the format's first underscore and includes the asyncget line's
        // opening quote, so it matches the poll of any input's level.
        const QString poll = QStringLiteral("asyncget \"\\%1").arg(sv(INPUT_LEVEL_SV_PATH_FORMAT, 0).section('_', 0, 0));
        for (const QString& line : sim->receivedLines())
            QVERIFY2(!line.startsWith(poll), qPrintable(line));
    }

    void rolesAndInvalidIndexes()
    {
        build(1);
        const QHash<int, QByteArray> names = model->roleNames();
        // Roles run from UserRole+2 (Valid) to UserRole+8 (LevelValue), seven in all; UserRole+1,
        // UserRole+9 and row 24 fall outside them and read invalid.
        QCOMPARE(names.value(Qt::UserRole + 2), QByteArray("Valid"));
        QCOMPARE(names.value(Qt::UserRole + 8), QByteArray("LevelValue"));
        QCOMPARE(names.size(), 7);
        QVERIFY(!model->data(model->index(24), InputSetupModel::Valid).isValid());
        QVERIFY(!model->data(model->index(0), Qt::UserRole + 1).isValid());
        QVERIFY(!model->data(model->index(0), Qt::UserRole + 9).isValid());
    }

private:
    void build(int configuration)
    {
        // The old model is destroyed first, so its traffic is cleared along with the rest before
        // the new model subscribes.
        model.reset();
        Controller::instance()->setConfig(configuration);
        settleAndClear(*sim);
        model = std::make_unique<InputSetupModel>();
        // build() does not wait for answers; each test waits for the values it reads.
        model->setConfiguration(Controller::instance()->config());
    }

    QVariant role(int row, int r) const { return model->data(model->index(row), r); }

    std::unique_ptr<DeviceSimulator> sim;
    // Rebuilt by build() and destroyed in cleanup().
    std::unique_ptr<InputSetupModel> model;
};

QTEST_MAIN(TestInputSetupModel)
#include "tst_inputsetupmodel.moc"
