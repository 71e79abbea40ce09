/*
 * Runs the controller's two shared slot-name models and SceneMove against one DeviceSimulator that
 * is started once and kept for the whole run. Each test opens a session in init and closes it in
 * cleanup. The simulator's line log is cleared after connecting, so counts such as recalls() cover
 * only the current test. The two helpers build the exact set lines that the code under test must
 * send and count the recall commands the device has received. Values written into the simulator
 * persist between tests, which is why the name test restores them.
 */
#include "controller.h"
#include "model/scenemove.h"
#include "model/slotnamemodel.h"
#include "sessionfixture.h"
#include "svpath.h"

#include <QtTest>

using namespace testsupport;

namespace {

// Both prefixes end in a backslash so parameter names are appended directly, as in Scenes +
// "ScenePreset_2".
const QString Scenes = QStringLiteral("\\\\this\\Config\\ScenePresets\\SV\\");
const QString Presets = QStringLiteral("\\\\this\\Node\\Presets\\SV\\");

// Builds the whole text of a set command on the \f field of path. Assertions compare entire lines,
// so any formatting difference makes them fail.
QString setLine(const QString& path, const QString& value)
{
    return QStringLiteral("set \"%1\\f\" \"%2\"").arg(path, value);
}

// Counts every received set on RecallScenePreset whatever its value, so one stray recall to any
// slot shows up.
int recalls(const DeviceSimulator& sim)
{
    return sim.receivedLines().filter(QStringLiteral("set \"%1RecallScenePreset").arg(Scenes)).size();
}

} // namespace

// The shared scene and preset names and the scene move against the simulated processor.
class TestSceneModels : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sim = startSimulator();
        // Seeds scene slot 2 and preset slot 30 before any session. The test reads them back at
        // rows 1 and 29 because row = slot − 1.
        sim->svTable().defineString(SvPath::parse(R"(\\this\Config\ScenePresets\SV\ScenePreset_2)").key, "Evening");
        sim->svTable().defineString(SvPath::parse(R"(\\this\Config\ScenePresets\SV\SessionPreset_30)").key, "Cinema");
    }
    void init()
    {
        QVERIFY(connectSession());
        // Later checks rely on this clear, such as the refused-move check that no set line was
        // sent.
        settleAndClear(*sim);
    }
    void cleanup()
    {
        Controller::instance()->disconnect();
        QVERIFY(disconnectSession());
    }

    // Both pages bind the one model: one subscription per slot; the end of the
    // session empties the names.
    void namesAreSharedAndEndWithTheSession()
    {
        Controller* ctrl = Controller::instance();
        // Both models report 30 rows before binding. Each is bound twice so the subscription count
        // below can show that a repeated bind adds nothing.
        for (SlotNameModel* model : {ctrl->sceneNames(), ctrl->presetNames()}) {
            QCOMPARE(model->rowCount(), 30);
            model->bind();
            model->bind();
        }
        SlotNameModel* scenes = ctrl->sceneNames();
        // QTRY_COMPARE polls because names arrive asynchronously from the simulator after binding.
        QTRY_COMPARE(scenes->names().value(1), QStringLiteral("Evening"));
        QTRY_COMPARE(ctrl->presetNames()->names().value(29), QStringLiteral("Cinema"));
        QCOMPARE(scenes->data(scenes->index(1), SlotNameModel::Name).toString(), QStringLiteral("Evening"));
        // The Slot role is the 1-based slot number: row 1 gives 2.
        QCOMPARE(scenes->data(scenes->index(1), SlotNameModel::Slot).toInt(), 2);
        QCOMPARE(countLines(*sim, QStringLiteral("sub \"%1ScenePreset_2\\*\"").arg(Scenes)), 1);

        // A device-side change must reach the model through the existing subscription. The value
        // is put back to Evening because the simulator persists across tests.
        sim->setValue(Scenes + "ScenePreset_2", "Night");
        QTRY_COMPARE(scenes->names().value(1), QStringLiteral("Night"));
        sim->setValue(Scenes + "ScenePreset_2", "Evening");
        QTRY_COMPARE(scenes->names().value(1), QStringLiteral("Evening"));

        // The spy is created just before the session ends, so it counts only the clearing
        // emission.
        QSignalSpy names(scenes, &SlotNameModel::namesChanged);
        ctrl->disconnect();
        QCOMPARE(names.count(), 1);
        // Ending the session leaves 30 default-constructed, empty strings and unbinds both models.
        QCOMPARE(scenes->names(), QStringList(QVector<QString>(30).toList()));
        QVERIFY(!scenes->isBound() && !ctrl->presetNames()->isBound());
    }

    // Source and destination before the command; one recall of the destination
    // once the move has been reported running, then done.
    void moveRecallsTheDestinationOnce()
    {
        SceneMove move;
        QSignalSpy recalled(&move, &SceneMove::recalled);
        QVERIFY(move.start(4, 9));
        QVERIFY(move.running());
        // Once the command line has arrived, its position is compared with the source and
        // destination lines: source, then destination, then command.
        QVERIFY(waitForLine(*sim, setLine(Presets + "MoveScene", "1")));
        const QStringList lines = sim->receivedLines();
        QVERIFY(lines.indexOf(setLine(Presets + "MoveSceneSource", "4"))
                < lines.indexOf(setLine(Presets + "MoveSceneDestination", "9")));
        QVERIFY(lines.indexOf(setLine(Presets + "MoveSceneDestination", "9"))
                < lines.indexOf(setLine(Presets + "MoveScene", "1")));

        // Running: no recall yet.
        QTest::qWait(200);
        // The device reporting 1 (running) must not trigger a recall. The waits give a wrong
        // recall time to appear.
        sim->setValue(Presets + "MoveScene", "1");
        QTest::qWait(100);
        QCOMPARE(recalls(*sim), 0);
        // The drop to 0 ends the move. recalled carries the destination, 9, and a recall of slot 9
        // follows.
        sim->setValue(Presets + "MoveScene", "0");
        QVERIFY(recalled.wait(testsupport::WaitMs));
        QCOMPARE(recalled.first().first().toInt(), 9);
        QVERIFY(waitForLine(*sim, setLine(Scenes + "RecallScenePreset", "9")));
        QVERIFY(!move.running());
        // A second running/done cycle after completion must leave the recall count at 1.
        sim->setValue(Presets + "MoveScene", "1");
        sim->setValue(Presets + "MoveScene", "0");
        QTest::qWait(200);
        QCOMPARE(recalls(*sim), 1);
    }

    void refusedAndCancelledMovesRecallNothing_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("destination");
        QTest::addColumn<bool>("started");
        // Slot 0, slot 31 and equal slots are refused, while the pair 1 and 30 is accepted and
        // then cancelled.
        QTest::newRow("same slot") << 5 << 5 << false;
        QTest::newRow("source 0") << 0 << 3 << false;
        QTest::newRow("destination 31") << 2 << 31 << false;
        QTest::newRow("cancelled") << 1 << 30 << true;
    }
    void refusedAndCancelledMovesRecallNothing()
    {
        QFETCH(int, source);
        QFETCH(int, destination);
        QFETCH(bool, started);
        SceneMove move;
        QCOMPARE(move.start(source, destination), started);
        if (started) {
            QVERIFY(waitForLine(*sim, setLine(Presets + "MoveScene", "1")));
            // The cancel comes after the command was sent. The simulated run/done cycle that
            // follows must then recall nothing.
            move.cancel();
            QVERIFY(!move.running());
        }
        sim->setValue(Presets + "MoveScene", "1");
        sim->setValue(Presets + "MoveScene", "0");
        QTest::qWait(300);
        QCOMPARE(recalls(*sim), 0);
        // A refused start must send no set line at all.
        if (!started)
            QCOMPARE(sim->receivedLines().filter(QStringLiteral("set \"")).size(), 0);
    }

private:
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestSceneModels)
#include "tst_scenemodels.moc"
