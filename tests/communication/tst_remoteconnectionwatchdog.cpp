#include "sessionfixture.h"

#include "communication/remoteconnectionwatchdog.h"

#include <QElapsedTimer>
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
        QVERIFY(sessionLost.wait(3000));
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
        connect(sim.get(), &DeviceSimulator::lineReceived, this, [&](const QString& line) {
            if (line == PollLine)
                pollTimes.append(clock.elapsed());
        });
        clock.start();
        QVERIFY(connectSession());
        QVERIFY(dog->connectionAvailable());
        const qint64 loggedIn = clock.elapsed();
        QTRY_VERIFY_WITH_TIMEOUT(pollTimes.size() >= 3, 3000);
        QVERIFY2(pollTimes.first() - loggedIn >= 150, "the first poll comes one interval after the login");

        sim->dropConnections();
        QTRY_COMPARE(lost.count(), 1);
        QVERIFY(!dog->connectionAvailable());
        const int polls = pollTimes.size();
        QTest::qWait(600);
        QCOMPARE(lost.count(), 1);
        QCOMPARE(pollTimes.size(), polls);
        sim->disconnect(this);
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

QTEST_GUILESS_MAIN(TestRemoteConnectionWatchDog)
#include "tst_remoteconnectionwatchdog.moc"
