/*
 * Exercises SVDetail and its polling subclasses AsyncGet and LED against a simulated processor,
 * timing the lines the simulator receives. LineClock records the elapsed milliseconds of every
 * matching line from its construction onward. init turns the simulator's silence off and clears
 * earlier lines, so counts and timings start fresh in each test. Silencing the simulator leaves
 * requests unanswered, which is how the tests provoke retries, and an empty path stops a reader's
 * polling.
 */
#include "sessionfixture.h"

#include "controller/asyncget.h"
#include "controller/led.h"
#include "controller/svdetail.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace testsupport;

namespace {
const QString Level = QStringLiteral(R"(\\this\Config\BassManager\SV\Input_1_Level)");
const QString LevelPoll = QStringLiteral(R"(asyncget "\\this\Config\BassManager\SV\Input_1_Level")");

// Times, relative to start, at which the simulator received line.
struct LineClock
{
    LineClock(DeviceSimulator* sim, const QString& line)
    {
        clock.start();
        QObject::connect(sim, &DeviceSimulator::lineReceived, &context, [this, line](const QString& received) {
            if (received == line)
                times.append(clock.elapsed());
        });
    }
    // Used as the connection's receiver, so the lambda, which captures this, is disconnected when
    // the clock goes out of scope.
    QObject context;
    QElapsedTimer clock;
    QList<qint64> times;
};
}

// The one-shot and polling readers against the simulated processor.
class TestSvDetail : public QObject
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
        sim->setSilent(false);
        settleAndClear(*sim);
    }

    void oneShotRead()
    {
        SVDetail reader;
        QSignalSpy answered(&reader, &SVDetail::strDataAvailable);
        reader.getSVDetail(R"(\this\Node\AT\Instance_Name)", "get");
        // The same path asked twice before any answer sends two get lines, yet only one report
        // arrives.
        reader.getSVDetail(R"(\this\Node\AT\Instance_Name)", "get");
        QVERIFY(answered.wait(testsupport::WaitMs));
        // The extra pause gives a second report time to appear if each answer produced one.
        QTest::qWait(200);
        QCOMPARE(answered.count(), 1); // two requests, one report
        QCOMPARE(answered.first().first().toString(), QStringLiteral("Sorellan Lab"));
        QCOMPARE(reader.getData(), QStringLiteral("Sorellan Lab"));
        QCOMPARE(countLines(*sim, R"(get "\\this\Node\AT\Instance_Name")"), 2);
    }

    void emptyPathSendsNothing()
    {
        SVDetail reader;
        // An empty path must not put any line on the wire.
        reader.getSVDetail(QString(), "get");
        QTest::qWait(100);
        QVERIFY(sim->receivedLines().isEmpty());
    }

    void onlyAStringValueEndsARead()
    {
        SVDetail reader;
        QSignalSpy answered(&reader, &SVDetail::strDataAvailable);
        reader.getSVDetail(R"(\\this\Node\SV\MasterPassword)", "get");
        DataFromDevice floatOnly;
        floatOnly.command = "get";
        floatOnly.path = R"(\\this\Node\SV\MasterPassword)";
        floatOnly.floatValue = "1.000000";
        // A reply with only a float value, injected through the client, must not complete the
        // read; the simulator's real answer then supplies the string "0".
        emit TCPClient::instance()->dataAvailable(floatOnly);
        QCOMPARE(answered.count(), 0);
        QVERIFY(answered.wait(testsupport::WaitMs));
        QCOMPARE(answered.first().first().toString(), QStringLiteral("0"));
    }

    void asyncGetPacing()
    {
        LineClock polls(sim.get(), LevelPoll);
        AsyncGet reader;
        // A 20 ms tick keeps the timing checks short.
        reader.setTickInterval(20);
        QSignalSpy answered(&reader, &SVDetail::strDataAvailable);
        reader.getSVDetail(Level, "get"); // the verb is always asyncget
        QTRY_VERIFY(polls.times.size() >= 5);
        // Nine ticks before the first request, then one per answered tick.
        QVERIFY2(polls.times.at(0) >= 170, qPrintable(QString::number(polls.times.at(0))));
        // One request per tick: no burst (averaged, since a loaded machine
        // delivers single lines early or late).
        const qint64 span = polls.times.at(4) - polls.times.at(0);
        // Four intervals of one 20 ms tick make 80 ms; requiring 60 ms tolerates early timers but
        // rejects requests sent in a burst.
        QVERIFY2(span >= 4 * 15, qPrintable(QString::number(span)));
        QVERIFY(answered.count() >= 4);
        QCOMPARE(answered.first().first().toString(), QStringLiteral("-60"));

        // Unanswered, it asks again ten ticks later; one answer is one report.
        sim->setSilent(true);
        // The pause lets an answer already in flight arrive before the unanswered gap is measured.
        QTest::qWait(100);
        const int before = polls.times.size();
        QTRY_VERIFY(polls.times.size() >= before + 2);
        const qint64 silentGap = polls.times.last() - polls.times.at(polls.times.size() - 2);
        // Ten ticks of 20 ms make 200 ms; 180 ms leaves slack.
        QVERIFY2(silentGap >= 180, qPrintable(QString::number(silentGap)));
        answered.clear();
        sim->setSilent(false);
        QTRY_VERIFY(answered.count() >= 1);
        // An empty path and verb stop polling; after 100 ms for a request in flight, no new poll
        // may appear for 300 ms.
        reader.getSVDetail(QString(), QString());
        QTest::qWait(100);
        const int stopped = polls.times.size();
        QTest::qWait(300);
        QCOMPARE(polls.times.size(), stopped);
    }

    void asyncGetRealTiming()
    {
        LineClock polls(sim.get(), LevelPoll);
        AsyncGet reader;
        // No setTickInterval here, so the reader runs on its default tick and this test takes real
        // seconds.
        reader.getSVDetail(Level, "asyncget");
        QTRY_VERIFY(polls.times.size() >= 3);
        // Nine ticks before the first request, one tick between answered ones; the
        // upper bounds leave room for a loaded machine.
        QVERIFY2(polls.times.at(0) >= 1700 && polls.times.at(0) <= 2300, qPrintable(QString::number(polls.times.at(0))));
        const qint64 gap = polls.times.at(2) - polls.times.at(1);
        QVERIFY2(gap >= 150 && gap <= 500, qPrintable(QString::number(gap)));
    }

    void ledPacedByAnswers()
    {
        const QString first = QStringLiteral(R"(get "\\this\Config\IOManager\SV\ClockLocked")");
        const QString next = QStringLiteral(R"(asyncget "\\this\Config\IOManager\SV\ClockLocked")");
        LineClock polls(sim.get(), next);
        LED lamp;
        // Short intervals keep the test quick; the retry after a lost answer is driven by one of
        // them.
        lamp.setIntervals(30, 300);
        QSignalSpy answered(&lamp, &SVDetail::strDataAvailable);
        lamp.getSVDetail(R"(\this\Config\IOManager\SV\ClockLocked)", "get");
        QVERIFY(waitForLine(*sim, first));
        QTRY_VERIFY(polls.times.size() >= 3);
        // The very first line uses the given verb get, while the polls that follow use asyncget.
        QCOMPARE(sim->receivedLines().first(), first);
        QVERIFY(answered.count() >= 3);

        // A lost answer is asked for again after the retry interval.
        sim->setSilent(true);
        // The pause lets an answer already in flight arrive before counting.
        QTest::qWait(60);
        const int before = polls.times.size();
        QTRY_VERIFY(polls.times.size() >= before + 1);
        sim->setSilent(false);
        const int answersBefore = answered.count();
        QTRY_VERIFY(answered.count() > answersBefore);
        QTRY_VERIFY(polls.times.size() >= before + 3);

        lamp.getSVDetail(QString(), QString());
        QTest::qWait(100);
        const int stopped = polls.times.size();
        QTest::qWait(400);
        QCOMPARE(polls.times.size(), stopped);
    }

    void readerDeletedByItsOwnSlot()
    {
        auto* lamp = new LED();
        // The slot deletes the LED during its own signal, and the 400 ms wait leaves room for
        // later ticks and replies that must not reach it.
        connect(lamp, &SVDetail::strDataAvailable, this, [lamp] { delete lamp; });
        lamp->getSVDetail(R"(\this\Config\IOManager\SV\ClockLocked)", "asyncget");
        QVERIFY(waitForLine(*sim, R"(asyncget "\\this\Config\IOManager\SV\ClockLocked")"));
        QTest::qWait(400); // no use after free (the sanitizers watch)
    }

private:
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_GUILESS_MAIN(TestSvDetail)
#include "tst_svdetail.moc"
