#include "sessionfixture.h"

#include "controller.h"
#include "communication/remoteconnectionwatchdog.h"

#include <QElapsedTimer>
#include <QThread>
#include <QtTest>

using namespace testsupport;

namespace {
const QString PollLine = QStringLiteral(R"(get "\\this\Node\AT\Class_Name")");
}

class TestRemoteConnectionWatchDog : public QObject
{
    Q_OBJECT
private slots:
    void init() { sim = startSimulator(); }
    void cleanup()
    {
        QVERIFY(disconnectSession());
        sim.reset();
    }

    void lossBeforeAnyLoginIsNotReported()
    {
        RemoteConnectionWatchDog* dog = RemoteConnectionWatchDog::instance();
        QSignalSpy lost(dog, &RemoteConnectionWatchDog::connectionLost);
        QSignalSpy sessionLost(TCPClient::instance(), &TCPClient::connectionLost);
        QVERIFY(sim->setListening(false));
        Persistency().setValue(IPADDRESS, DeviceAddress);
        TCPClient::instance()->doConnect();
        QVERIFY(sessionLost.wait(testsupport::WaitMs));
        QTest::qWait(100);
        QCOMPARE(lost.count(), 0);
        QVERIFY(!dog->connectionAvailable());
    }

    void authenticatedSessionIsPolledAndItsLossReportedOnce()
    {
        RemoteConnectionWatchDog* dog = RemoteConnectionWatchDog::instance();
        dog->setPollInterval(200);
        QSignalSpy lost(dog, &RemoteConnectionWatchDog::connectionLost);
        QElapsedTimer clock;
        QList<qint64> pollTimes;
        QObject context; // The connections end with the case, also one that fails.
        connect(sim.get(), &DeviceSimulator::lineReceived, &context, [&](const QString& line) {
            if (line == PollLine)
                pollTimes.append(clock.elapsed());
        });
        clock.start();
        QVERIFY(connectSession());
        QVERIFY(dog->connectionAvailable());
        const qint64 loggedIn = clock.elapsed();
        QTRY_VERIFY(pollTimes.size() >= 3);
        QVERIFY2(pollTimes.first() - loggedIn >= 150, "the first poll comes one interval after the login");

        sim->dropConnections();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!dog->connectionAvailable());
        const int polls = pollTimes.size();
        QTest::qWait(600);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(pollTimes.size(), polls);
    }

    // A processor that keeps the connection open but answers nothing is lost
    // after a few unanswered polls; the connection is not closed here.
    void silentProcessorIsNoticed()
    {
        RemoteConnectionWatchDog* dog = RemoteConnectionWatchDog::instance();
        dog->setPollInterval(200);
        QSignalSpy lost(dog, &RemoteConnectionWatchDog::connectionLost);
        QVERIFY(connectSession());
        QTest::qWait(700);
        QCOMPARE(lost.count(), 0);
        sim->setSilent(true);
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!dog->connectionAvailable());
        QTest::qWait(600);
        QCOMPARE(lost.count(), 1);
        // The processor speaks again: a new login is watched afresh.
        sim->setSilent(false);
        QVERIFY(disconnectSession());
        QVERIFY(connectSession());
        QTest::qWait(1000);
        QCOMPARE(lost.count(), 1);
        QVERIFY(dog->connectionAvailable());
    }

    // The application's own stalls (a page built while the machine is busy)
    // are not a silent processor: a tick that comes late had no interval to
    // hear the answer in, and counts no missed poll.
    void stalledEventLoopIsNoLoss()
    {
        RemoteConnectionWatchDog* dog = RemoteConnectionWatchDog::instance();
        dog->setPollInterval(200);
        QSignalSpy lost(dog, &RemoteConnectionWatchDog::connectionLost);
        QVERIFY(connectSession());
        for (int stall = 0; stall < 4; ++stall) {
            QThread::msleep(700); // nothing runs here, the processor's answer included
            QCoreApplication::processEvents();
        }
        QVERIFY(sessionRoundTrip());
        QCOMPARE(lost.count(), 0);
        QVERIFY(dog->connectionAvailable());
        QVERIFY(disconnectSession());
    }

    // After a deliberate disconnect the next failed connect, to any address,
    // is that attempt's failure, not a lost connection.
    void deliberateDisconnectLeavesNothingToLose()
    {
        RemoteConnectionWatchDog* dog = RemoteConnectionWatchDog::instance();
        QSignalSpy lost(dog, &RemoteConnectionWatchDog::connectionLost);
        QVERIFY(connectSession());
        QVERIFY(dog->connectionAvailable());
        Controller::instance()->disconnect();
        QVERIFY(!dog->connectionAvailable());
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        QSignalSpy sessionLost(TCPClient::instance(), &TCPClient::connectionLost);
        Persistency().setValue(IPADDRESS, SecondDeviceAddress);
        TCPClient::instance()->doConnect();
        QVERIFY(sessionLost.wait(testsupport::WaitMs));
        QTest::qWait(100);
        QCOMPARE(lost.count(), 0);
    }

    void realIntervalIsFiveSeconds()
    {
        RemoteConnectionWatchDog* dog = RemoteConnectionWatchDog::instance();
        dog->setPollInterval(RemoteConnectionWatchDog::DefaultPollIntervalMs);
        QVERIFY(connectSession());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(waitForLine(*sim, PollLine, 7000));
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= 4500 && elapsed <= 6500, qPrintable(QString::number(elapsed)));
    }

private:
    std::unique_ptr<DeviceSimulator> sim;
};

QTEST_MAIN(TestRemoteConnectionWatchDog)
#include "tst_remoteconnectionwatchdog.moc"
