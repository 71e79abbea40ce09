/*
 * Runs BaseController bindings and the ControllerProxy subscription registry against one simulated
 * processor, started once in initTestCase and settled and cleared before each case so that every
 * case counts only its own traffic. setSvPath brings a path to two leading backslashes, splits off
 * the aspect and subscribes to the path's \* key. Replies go through the registry's
 * onDataAvailable to each binding of that path. The cases check the lines the simulator receives,
 * the per-path counts in the registry and the value signals, including handlers that delete,
 * rebind or add bindings while a reply is being handed out.
 */
#include "sessionfixture.h"

#include "controller/basecontroller.h"
#include "controller/controllerproxy.h"

#include <QtTest>

using namespace testsupport;

namespace {
// Both constants hold paths in the form svPath() reports: two leading backslashes and no aspect
// suffix.
const QString Gain = QStringLiteral(R"(\\this\Config\BassManager\SV\Input_1_Gain)");
const QString Tuning = QStringLiteral(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)");
}

// Bindings and the subscription registry against the simulated processor.
class TestBaseController : public QObject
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

    void bindingAPathSubscribesAndShowsTheValue()
    {
        BaseController binding;
        QSignalSpy pathChanged(&binding, &BaseController::svPathChanged);
        QSignalSpy floatChanged(&binding, &BaseController::svFloatValueChanged);
        // The path is given with one leading backslash and an \f suffix. It reads back with two
        // backslashes and aspect f, and the subscription goes to the bare path plus \*.
        binding.setSvPath(R"(\this\Config\BassManager\SV\Input_1_Gain\f)");
        QCOMPARE(binding.svPath(), Gain);
        QCOMPARE(binding.svAspect(), QStringLiteral("f"));
        QCOMPARE(pathChanged.count(), 1);
        QVERIFY(waitForLine(*sim, R"(sub "\\this\Config\BassManager\SV\Input_1_Gain\*")"));
        QTRY_VERIFY(floatChanged.count() >= 1);
        QCOMPARE(binding.svFloatValue(), 0.0f);
        QCOMPARE(binding.svAspectValue(), QStringLiteral("0.000000"));

        // The same path with another suffix only changes the aspect.
        binding.setSvPath(Gain + R"(\$)");
        QCOMPARE(binding.svAspect(), QStringLiteral("$"));
        QCOMPARE(pathChanged.count(), 1);
        // The pause gives a second sub line time to arrive, so a count of one shows that only the
        // aspect changed.
        QTest::qWait(50);
        QCOMPARE(countLines(*sim, R"(sub "\\this\Config\BassManager\SV\Input_1_Gain\*")"), 1);

        // An empty path resets the aspect and nothing else.
        binding.setSvAspect("f");
        // The aspect was f just before, so this shows that the empty path sets it back to $ while
        // Gain stays bound.
        binding.setSvPath(QString());
        QCOMPARE(binding.svAspect(), QStringLiteral("$"));
        QCOMPARE(binding.svPath(), Gain);
    }

    void writeSendsAndTheCacheWaitsForTheReply()
    {
        BaseController binding;
        binding.setSvPath(Gain + R"(\f)");
        QSignalSpy floatChanged(&binding, &BaseController::svFloatValueChanged);
        // The subscription's first value has to land in the cache before the write cases compare
        // against it.
        QVERIFY(floatChanged.wait(testsupport::WaitMs));
        floatChanged.clear();

        // Writing the value the processor holds redraws from the cache at once.
        binding.executeCommand("set", "0");
        // The count is one at once, with no waiting, because 0 equals the cached value, so the
        // redraw needs no reply.
        QCOMPARE(floatChanged.count(), 1);
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\Input_1_Gain\f" "0")"));

        floatChanged.clear();
        // A value the cache doesn't hold emits nothing, and svFloatValue keeps 0 until the
        // processor answers; only then does QTRY see 3.
        binding.executeCommand("set", "3");
        QCOMPARE(floatChanged.count(), 0);
        QCOMPARE(binding.svFloatValue(), 0.0f);
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\Input_1_Gain\f" "3")"));
        QTRY_COMPARE(binding.svFloatValue(), 3.0f);

        binding.setSvAspect("step");
        // On the step aspect, bump +1 moves the processor's value from 3 to 4, and the new value
        // comes back through the subscription.
        binding.executeCommand("bump", "+1");
        QVERIFY(waitForLine(*sim, R"(bump "\\this\Config\BassManager\SV\Input_1_Gain\step" "+1")"));
        QTRY_COMPARE(binding.svFloatValue(), 4.0f);

        // Subscriptions are the registry's business.
        sim->clearReceivedLines();
        // Neither sub and unsub through executeCommand nor a set on a controller with no path
        // sends a line: after the clear, the only line received is the set at 91.
        binding.executeCommand("sub");
        binding.executeCommand("unsub");
        BaseController unbound;
        unbound.executeCommand("set", "1");
        binding.setSvAspect("f");
        binding.executeCommand("set", "0");
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\Input_1_Gain\f" "0")"));
        QCOMPARE(sim->receivedLines().size(), 1);

        // One call writes a value with its aspect; no aspect keeps the binding's.
        binding.setSvAspect("step");
        // The aspect passed here stays on the binding: write("-3") then goes out with \f, not with
        // the step aspect set just before.
        binding.write("-2", "f");
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\Input_1_Gain\f" "-2")"));
        binding.write("-3");
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\BassManager\SV\Input_1_Gain\f" "-3")"));
        QTRY_COMPARE(binding.svFloatValue(), -3.0f);
    }

    void twoBindingsOnePath()
    {
        const QString sub = QStringLiteral(R"(sub "\\this\Config\BassManager\SV\MasterGain\*")");
        const QString unsub = QStringLiteral(R"(unsub "\\this\Config\BassManager\SV\MasterGain\*")");
        auto first = std::make_unique<BaseController>();
        auto second = std::make_unique<BaseController>();
        first->setSvPath(R"(\this\Config\BassManager\SV\MasterGain\f)");
        // This path has no leading backslash at all, yet both bindings end up on one key. Each
        // binding sends its own sub, so there are two sub lines and a registry count of 2.
        second->setSvPath(R"(this\Config\BassManager\SV\MasterGain\$)");
        QTRY_COMPARE(countLines(*sim, sub), 2);
        QCOMPARE(ControllerProxy::instance()->subscriptionCount(R"(\\this\Config\BassManager\SV\MasterGain\*)"), 2);

        QTRY_COMPARE(second->svStringValue(), QStringLiteral("-20"));
        // -20 is the simulator's first MasterGain value. Dropping one of two bindings sends no
        // unsub, and the other still follows changes.
        first.reset();
        QVERIFY(sim->setValue(R"(\\this\Config\BassManager\SV\MasterGain)", "-6"));
        QTRY_COMPARE(second->svStringValue(), QStringLiteral("-6"));
        QCOMPARE(countLines(*sim, unsub), 0);

        // Only the destruction of the path's last binding sends the unsub, and it sends exactly
        // one.
        second.reset();
        QVERIFY(waitForLine(*sim, unsub));
        QCOMPARE(countLines(*sim, unsub), 1);
    }

    void resetAndRebindCountsTwice()
    {
        const QString key = QStringLiteral(R"(\\this\Node\SV\DeviceBusy\*)");
        BaseController binding;
        binding.setSvPath(R"(\this\Node\SV\DeviceBusy\f)");
        // reset empties the path and puts the float value at -120, but the registry still counts
        // the old binding. Binding again therefore gives two sub lines and a count of 2.
        binding.reset();
        QCOMPARE(binding.svPath(), QString());
        QCOMPARE(binding.svFloatValue(), -120.0f);
        binding.setSvPath(R"(\this\Node\SV\DeviceBusy\f)");
        QTRY_COMPARE(countLines(*sim, QStringLiteral(R"(sub "%1")").arg(key)), 2);
        QCOMPARE(ControllerProxy::instance()->subscriptionCount(key), 2);
    }

    void bindingDestroyedWhileItsReplyFansOut()
    {
        auto doomed = new BaseController();
        BaseController survivor;
        // doomed deletes itself on its first string value, which arrives while the registry is
        // handing the subscription reply to both bindings.
        connect(doomed, &BaseController::svStringValueChanged, this, [doomed] { delete doomed; });
        doomed->setSvPath(R"(\this\Node\SV\Locate\f)");
        survivor.setSvPath(R"(\this\Node\SV\Locate\f)");
        QSignalSpy survivorValue(&survivor, &BaseController::svFloatValueChanged);
        QVERIFY(survivorValue.wait(testsupport::WaitMs));
        // After that deletion, a later change still reaches the survivor.
        QVERIFY(sim->setValue(R"(\\this\Node\SV\Locate)", "1"));
        QVERIFY(survivorValue.wait(testsupport::WaitMs));
        QTRY_COMPARE(survivor.svFloatValue(), 1.0f);
    }

    // Handlers that destroy, rebind or add bindings of the path being fanned out;
    // a path goes from the registry with its last binding, also one left listed
    // by a reset; every reply re-sends the values, changed or not.
    void fanOutSurvivesChangesAndDropsEmptyPaths()
    {
        const QString path = QStringLiteral(R"(\\this\Test\SV\FanOut)");
        const QString other = QStringLiteral(R"(\\this\Test\SV\Elsewhere)");
        ControllerProxy* registry = ControllerProxy::instance();
        const int pathsBefore = registry->pathCount();
        // Each reply is handed straight to the registry's onDataAvailable, and the counts are
        // checked right after with no waiting, so the fan-out is expected to finish within the
        // call.
        const auto reply = [&](const QString& value) {
            DataFromDevice d;
            d.command = QStringLiteral("subr");
            d.path = path;
            d.stringValue = value;
            QMetaObject::invokeMethod(registry, "onDataAvailable", Q_ARG(DataFromDevice, d));
        };
        auto first = std::make_unique<BaseController>();
        auto* doomed = new BaseController();
        auto rebound = std::make_unique<BaseController>();
        auto last = std::make_unique<BaseController>();
        std::unique_ptr<BaseController> added;
        // The bindings are made in the order first, doomed, rebound, last, which is the order in
        // which the trace below expects the reply to reach them.
        for (BaseController* b : {first.get(), doomed, rebound.get(), last.get()})
            b->setSvPath(path);
        QCOMPARE(registry->bindingCount(path), 4);
        QSignalSpy reboundSeen(rebound.get(), &BaseController::svStringValueChanged);
        QSignalSpy lastSeen(last.get(), &BaseController::svStringValueChanged);
        // The added guard makes the handler run once. During first's signal it deletes doomed,
        // moves rebound to another path and adds a new binding of the same path.
        connect(first.get(), &BaseController::svStringValueChanged, this, [&] {
            if (!added) {
                delete doomed;
                rebound->setSvPath(other);
                added = std::make_unique<BaseController>();
                added->setSvPath(path);
            }
        });

        // Trace: first gets 1, and its handler removes doomed and rebound before their turn, so
        // rebound sees nothing. last gets 1. added joined mid fan-out and gets nothing. That
        // leaves 3 bindings: first, last and added.
        reply(QStringLiteral("1"));
        QCOMPARE(reboundSeen.count(), 0);
        QCOMPARE(lastSeen.count(), 1);
        QVERIFY(added);
        QCOMPARE(added->svStringValue(), QString()); // joined during the fan-out
        QCOMPARE(registry->bindingCount(path), 3);

        QSignalSpy addedSeen(added.get(), &BaseController::svStringValueChanged);
        // The unchanged value is sent again: last's count goes to 2, and added gets its first
        // value.
        reply(QStringLiteral("1")); // the same value again
        QCOMPARE(lastSeen.count(), 2);
        QCOMPARE(addedSeen.count(), 1);
        QCOMPARE(added->svStringValue(), QStringLiteral("1"));

        // A reset binding stays listed until it is destroyed.
        last->reset();
        // After first and added are gone the count is 1, because last, though reset, is still
        // listed.
        first.reset();
        added.reset();
        QCOMPARE(registry->bindingCount(path), 1);
        // Destroying last takes the count to 0.
        last.reset();
        QCOMPARE(registry->bindingCount(path), 0);
        // A reply for a path with no bindings reaches nothing. Once rebound goes, the other path
        // leaves too, and pathCount is back where it started.
        reply(QStringLiteral("2"));
        rebound.reset();
        QCOMPARE(registry->pathCount(), pathsBefore);
    }

    void replyWithOtherLeadingBackslashesReachesNothing()
    {
        BaseController binding;
        binding.setSvPath(R"(\this\Node\SV\DeviceBusy\f)");
        QSignalSpy changed(&binding, &BaseController::svStringValueChanged);
        QVERIFY(changed.wait(testsupport::WaitMs));
        changed.clear();
        DataFromDevice reply;
        reply.command = "subr";
        // With one leading backslash the reply reaches no binding, because the registry matches
        // only the two-backslash form of a reply's path.
        reply.path = R"(\this\Node\SV\DeviceBusy)";
        reply.stringValue = "1";
        QMetaObject::invokeMethod(ControllerProxy::instance(), "onDataAvailable", Q_ARG(DataFromDevice, reply));
        QCOMPARE(changed.count(), 0);
        reply.path = R"(\\this\Node\SV\DeviceBusy)";
        QMetaObject::invokeMethod(ControllerProxy::instance(), "onDataAvailable", Q_ARG(DataFromDevice, reply));
        QCOMPARE(changed.count(), 1);
    }

    void limitsAreReadOnce()
    {
        BaseController binding;
        binding.setSvPath(Gain + R"(\f)");
        QSignalSpy minChanged(&binding, &BaseController::svMinValueChanged);
        QSignalSpy maxChanged(&binding, &BaseController::svMaxValueChanged);
        // Two calls give one Min and one Max subscription, each answered once and then dropped
        // with a single unsub. The 100 ms wait lets any duplicate arrive before the counts.
        binding.getMinMax();
        binding.getMinMax(); // asked twice, answered once
        QVERIFY(waitForLine(*sim, R"(sub "\\this\Config\BassManager\SV\Input_1_Gain\Min")"));
        QVERIFY(waitForLine(*sim, R"(sub "\\this\Config\BassManager\SV\Input_1_Gain\Max")"));
        QTRY_COMPARE(binding.svMinValue(), QStringLiteral("-20"));
        QTRY_COMPARE(binding.svMaxValue(), QStringLiteral("20"));
        QVERIFY(waitForLine(*sim, R"(unsub "\\this\Config\BassManager\SV\Input_1_Gain\Min")"));
        QVERIFY(waitForLine(*sim, R"(unsub "\\this\Config\BassManager\SV\Input_1_Gain\Max")"));
        QTest::qWait(100);
        QCOMPARE(minChanged.count(), 1);
        QCOMPARE(maxChanged.count(), 1);
        QCOMPARE(countLines(*sim, R"(unsub "\\this\Config\BassManager\SV\Input_1_Gain\Min")"), 1);
    }

    void enumerationList()
    {
        BaseController binding;
        binding.setSvPath(Tuning + R"(\EN)");
        QCOMPARE(binding.svAspect(), QStringLiteral("EN"));
        QSignalSpy enums(&binding, &BaseController::svEnumValuesChanged);
        // lc on the EN aspect asks for the choice list. Asking again and getting the same list
        // emits nothing.
        binding.executeCommand("lc");
        QVERIFY(waitForLine(*sim, R"(lc "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\EN")"));
        QTRY_COMPARE(enums.count(), 1);
        QCOMPARE(binding.svEnumValues(),
                 (QStringList{"Flat", "Near Field", "Mid Field", "Far Field"}));
        binding.executeCommand("lc");
        QTest::qWait(200);
        QCOMPARE(enums.count(), 1); // the same list again changes nothing

        // A choice is written with the float aspect.
        binding.setSvAspect("f");
        // Choice 2 reads back as the third entry, "Mid Field", of the zero-based list.
        binding.executeCommand("set", "2");
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\f" "2")"));
        QTRY_COMPARE(binding.svStringValue(), QStringLiteral("Mid Field"));
    }

    void setDataBindsThenWrites()
    {
        BaseController writer;
        QSignalSpy pathChanged(&writer, &BaseController::svPathChanged);
        // The first call subscribes and then sets -3; the second only sets -4. So lines[0] is the
        // sub, lines[1] is the first set, and svPathChanged is never emitted.
        writer.setSVPathToSetData(R"(\this\Config\Sub_Strip_1\SV\Main_2_MixLevel\f)", "-3");
        writer.setSVPathToSetData(R"(\this\Config\Sub_Strip_1\SV\Main_2_MixLevel\f)", "-4");
        QVERIFY(waitForLine(*sim, R"(set "\\this\Config\Sub_Strip_1\SV\Main_2_MixLevel\f" "-4")"));
        const QStringList lines = sim->receivedLines();
        QCOMPARE(lines.value(0), QStringLiteral(R"(sub "\\this\Config\Sub_Strip_1\SV\Main_2_MixLevel\*")"));
        QCOMPARE(lines.value(1), QStringLiteral(R"(set "\\this\Config\Sub_Strip_1\SV\Main_2_MixLevel\f" "-3")"));
        QCOMPARE(countLines(*sim, R"(sub "\\this\Config\Sub_Strip_1\SV\Main_2_MixLevel\*")"), 1);
        QCOMPARE(pathChanged.count(), 0);
    }

    void registryClosesEverySubscriptionOnShutdown()
    {
        BaseController a;
        BaseController b;
        a.setSvPath(R"(\this\Node\SV\Configuration\f)");
        b.setSvPath(R"(\this\Node\SV\Configuration\f)");
        // shutdown sends one unsub for each path, not for each binding: two bindings of one path
        // give a single line.
        ControllerProxy::instance()->shutdown();
        QVERIFY(waitForLine(*sim, R"(unsub "\\this\Node\SV\Configuration\*")"));
        QTest::qWait(100);
        QCOMPARE(countLines(*sim, R"(unsub "\\this\Node\SV\Configuration\*")"), 1);
    }

private:
    // The test object owns the simulator from initTestCase onward, and all cases share it.
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_GUILESS_MAIN(TestBaseController)
#include "tst_basecontroller.moc"
