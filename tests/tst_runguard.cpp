#include "runguard.h"

#include <QProcess>
#include <QtTest>

#include "waits.h"

#include <csignal>
#include <sched.h>

namespace {
const QString Key = QStringLiteral("com.ostrel.sorellan24.test");
}

// The single-instance guard, with real second processes where it matters.
class TestRunGuard : public QObject
{
    Q_OBJECT
private slots:
    void secondCopyIsRefused()
    {
        RunGuard first(Key);
        QVERIFY(first.tryToRun());
        QVERIFY(!first.isAnotherRunning());
        RunGuard second(Key);
        QVERIFY(second.isAnotherRunning());
        QVERIFY(!second.tryToRun());
        first.release();
        QVERIFY(second.tryToRun());
    }

    void usersDoNotBlockEachOther()
    {
        QVERIFY(RunGuard::userKey(Key) != Key);
        RunGuard mine(RunGuard::userKey(Key));
        QVERIFY(mine.tryToRun());
        RunGuard someoneElse(Key + QStringLiteral(".65534"));
        QVERIFY(someoneElse.tryToRun());
    }

    void staleSegmentOfACrashedCopyIsCleared()
    {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {"--hold", Key});
        QVERIFY(holder.waitForReadyRead(5000));
        QCOMPARE(holder.readAll().trimmed(), QByteArray("held"));
        {
            RunGuard blocked(Key);
            QVERIFY(!blocked.tryToRun());
        }
        ::kill(pid_t(holder.processId()), SIGKILL);
        QVERIFY(holder.waitForFinished(5000));
        RunGuard after(Key);
        QVERIFY(after.tryToRun());
    }

    void secondApplicationExitsAtOnce()
    {
        const QString app = qEnvironmentVariable("SORELLAN_APP");
        QVERIFY2(!app.isEmpty(), "SORELLAN_APP names the application");
        QProcess first;
        first.setProcessChannelMode(QProcess::MergedChannels);
        first.start(app, QStringList());
        QVERIFY(first.waitForStarted(5000));
        // The first copy holds the guard once its window is up.
        QByteArray output;
        QTRY_VERIFY((output += first.readAll()).contains("Sorellan started")
                                     || first.state() != QProcess::Running);
        QCOMPARE(first.state(), QProcess::Running);
        // The second copy ends before it builds an application or a window.
        QProcess second;
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(app, QStringList());
        QVERIFY(second.waitForFinished(30000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QByteArray said = second.readAll();
        QVERIFY2(said.contains("the application is already running for this user; this copy ends."), said.constData());
        QVERIFY(!said.contains("Sorellan started"));
        first.terminate();
        QVERIFY(first.waitForFinished(10000));
    }
};

int main(int argc, char* argv[])
{
    // The guard's segment and lock are System V objects: in an IPC namespace of
    // its own the test meets no other running copy of the application, and
    // leaves nothing behind for one. Child processes share the namespace.
    if (qEnvironmentVariableIsEmpty("SORELLAN_RUNGUARD_IPC")) {
        if (::unshare(CLONE_NEWIPC) != 0) {
            perror("tst_runguard: unshare(CLONE_NEWIPC)");
            return 2;
        }
        qputenv("SORELLAN_RUNGUARD_IPC", "1");
    }
    // Helper mode: hold the guard until killed.
    if (argc == 3 && QByteArray(argv[1]) == "--hold") {
        QCoreApplication app(argc, argv);
        RunGuard guard(QString::fromUtf8(argv[2]));
        if (!guard.tryToRun())
            return 1;
        printf("held\n");
        fflush(stdout);
        return app.exec();
    }
    QCoreApplication app(argc, argv);
    TestRunGuard test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_runguard.moc"
