// Backup and restore of the whole processor, end to end: the simulated
// processor packs its archive into the root of a real FTP server.

#include "backupdialogs.h"
#include "fifowriter.h"
#include "controller/devicebackup.h"
#include "communication/datafromdevice.h"
#include "communication/ftpclientthread.h"
#include "ftpserverfixture.h"
#include "sessionfixture.h"
#include "svdefaults_backup.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace testsupport;

namespace {

// BackupSystemSet is the line that starts the processor packing its archive. ShutdownSet is the
// line that restarts it. Archive is the file's name in the FTP root.
const QString BackupSystemSet = QStringLiteral(R"(set "\\this\Node\SV\BackupSystem\f" "1")");
const QString ShutdownSet = QStringLiteral(R"(set "\\this\Node\SV\Shutdown\$" "1")");
const QString Archive = QStringLiteral("backup.tar.zip");

// The processor's FTP server, started once for every case.
std::unique_ptr<FtpServer> sharedFtp;

// The shared server as a fresh one: no faults, no files, no commands.
FtpServer& freshFtp()
{
    // If the reset fails, the whole run stops, since later cases would otherwise see an earlier
    // case's files and faults.
    if (!sharedFtp->reset())
        qFatal("the FTP server could not be reset");
    return *sharedFtp;
}

} // namespace

class TstDeviceBackup : public QObject
{
    Q_OBJECT

private:
    // The processor, its FTP server and a started backup object.
    struct Rig
    {
        // Members are built in declaration order: sim and ftp come before packer, which takes
        // both, and backup comes before the spies on its signals.
        std::unique_ptr<DeviceSimulator> sim = startSimulator();
        FtpServer& ftp = freshFtp();
        BackupPacker packer { sim.get(), ftp.root() };
        QTemporaryDir local;
        DeviceBackup backup;
        // The raw pointer stays usable after setFileDialogs hands ownership to backup, so cases
        // can still script the dialog answers.
        ScriptedDialogs* dialogs = new ScriptedDialogs;
        QSignalSpy done { &backup, &DeviceBackup::backupDone };
        QSignalSpy restored { &backup, &DeviceBackup::restoreDone };
        QSignalSpy errors { &backup, &DeviceBackup::error };
        QSignalSpy restart { &backup, &DeviceBackup::restartRequested };

        Rig()
        {
            // The session opens once the simulator member is running and closes in the destructor,
            // before the members are destroyed.
            if (!connectSession())
                qFatal("no session to the simulator");
            backup.setFileDialogs(std::unique_ptr<BackupFileDialogs>(dialogs));
            // No pause before each request: nothing here counts on it.
            backup.ftpWorker()->setPacingMs(0);
            // Pacing is set before the worker thread starts.
            backup.startThread();
        }
        ~Rig() { disconnectSession(); }

        QString file(const QString& name) const { return local.filePath(name); }
        // Nothing more can follow: the operation is over, its watchdog
        // stopped, and the worker has run what was queued (what it emitted
        // has arrived).
        bool settled()
        {
            return backup.operation() == DeviceBackup::Idle && !backup.isWatchdogActive()
                && roundTrip(backup.ftpWorker());
        }
        // Waits for one error and makes sure no other follows.
        bool oneError(int timeoutMs = 15000)
        {
            // An error that has already arrived is not waited for again. The count is taken only
            // after settling, so an error queued behind it would still be counted.
            if (errors.isEmpty() && !errors.wait(timeoutMs))
                return false;
            return settled() && errors.count() == 1;
        }
        // The watchdog runs out now.
        bool timeOut()
        {
            // It returns false when no watchdog is running, so a case that expects a time-out
            // fails instead of hanging.
            if (!backup.isWatchdogActive())
                return false;
            backup.setWatchdogInterval(0);
            return true;
        }
    };

private slots:
    void initTestCase()
    {
        // The cases need the network environment named in the message; without the variable the
        // run stops here.
        QVERIFY2(!qEnvironmentVariableIsEmpty("SORELLAN_NETNS"), "run through tools/netns-run");
        // One server, built with the device address and credentials, is reset by freshFtp for each
        // Rig.
        sharedFtp = std::make_unique<FtpServer>(DeviceAddress, AUTHENTICATION);
    }

    void cleanupTestCase() { sharedFtp.reset(); }

    // ".back" is added before the overwrite question, so the question names the real file.
    void backupFileName_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("replace");
        // Columns: the name chosen, the expected localFile (empty when nothing starts), whether
        // mybox.back exists, and the answer to the overwrite question. The suffix check is
        // case-sensitive, so .BACK still gets .back.
        QTest::newRow("suffix added") << "mybox" << "mybox.back" << false << true;
        QTest::newRow("suffix case-sensitive") << "mybox.BACK" << "mybox.BACK.back" << false << true;
        QTest::newRow("suffix kept") << "mybox.back" << "mybox.back" << false << true;
        QTest::newRow("cancelled") << "" << "" << false << true;
        QTest::newRow("existing, replaced") << "mybox" << "mybox.back" << true << true;
        QTest::newRow("existing, kept") << "mybox" << "" << true << false;
    }

    void backupFileName()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QFETCH(bool, exists);
        QFETCH(bool, replace);
        QTemporaryDir folder;
        auto* dialogs = new ScriptedDialogs;
        // An empty chosen name gives a null save name, which stands for a cancelled dialog.
        dialogs->saveName = chosen.isEmpty() ? QString() : folder.filePath(chosen);
        dialogs->replace = replace;
        if (exists)
            writeFile(folder.filePath(QStringLiteral("mybox.back")), "old");
        DeviceBackup backup;
        backup.setFileDialogs(std::unique_ptr<BackupFileDialogs>(dialogs));
        QSignalSpy started(&backup, &DeviceBackup::backupStarted);

        // askBackup returns with localFile set and backupStarted emitted, or with neither. A kept
        // existing file keeps its old contents.
        backup.askBackup();
        const QString result = backup.localFile();
        QCOMPARE(result, expected.isEmpty() ? QString() : folder.filePath(expected));
        QCOMPARE(started.count(), expected.isEmpty() ? 0 : 1);
        QCOMPARE(dialogs->overwriteQuestions,
                 exists ? QStringList { folder.filePath(QStringLiteral("mybox.back")) } : QStringList());
        if (exists)
            QCOMPARE(readFile(folder.filePath(QStringLiteral("mybox.back"))), QByteArray("old"));
    }

    void cancelledBackupSendsNothing()
    {
        Rig rig;
        rig.dialogs->saveName.clear();
        settleAndClear(*rig.sim);
        rig.backup.askBackup();
        QVERIFY(rig.backup.localFile().isEmpty());
        // Anything it sent arrives before a later request.
        DataFromDevice probe;
        probe.command = QStringLiteral("get");
        probe.path = QStringLiteral(R"(\\this\Node\AT\Class_Name)");
        // Requests go out in order over one connection, so once the probe's get arrives, any
        // backup set would already have been received; zero such lines means none was sent.
        TCPClient::instance()->sendRequest(probe);
        QVERIFY(waitForLine(*rig.sim, QStringLiteral(R"(get "\\this\Node\AT\Class_Name")")));
        QCOMPARE(countLines(*rig.sim, BackupSystemSet), 0);
        QCOMPARE(rig.backup.operation(), int(DeviceBackup::Idle));
    }

    // Driven from QML, as the page drives it.
    void backupEndToEnd()
    {
        Rig rig;
        QByteArray archive;
        connect(&rig.packer, &BackupPacker::packed, [&](const QString& path) { archive = readFile(path); });
        rig.dialogs->saveName = rig.file(QStringLiteral("mybox"));

        QQmlEngine engine;
        QList<QQmlError> warnings;
        connect(&engine, &QQmlEngine::warnings, this, [&](const QList<QQmlError>& w) { warnings += w; });
        // The QML item reaches the backup through this context property. Its busy flag follows
        // whether operation differs from 0.
        engine.rootContext()->setContextProperty(QStringLiteral("deviceBackup"), &rig.backup);
        QQmlComponent component(&engine);
        component.setData(R"(
import QtQuick 2.12
Item {
    id: asker
    property int started: 0
    property int finished: 0
    property bool busy: deviceBackup.operation !== 0
    Connections {
        target: deviceBackup
        function onBackupStarted() { started += 1 }
        function onBackupDone(total, done) { finished = done }
    }
    function start() { deviceBackup.askBackup(asker) }
})", QUrl());
        std::unique_ptr<QObject> page(component.create());
        QVERIFY2(page, qPrintable(component.errorString()));
        QMetaObject::invokeMethod(page.get(), "start");
        // started is already 1 when start() returns: backupStarted fires within askBackup, before
        // any packing.
        QCOMPARE(page->property("started").toInt(), 1);
        QCOMPARE(rig.backup.localFile(), rig.file(QStringLiteral("mybox.back")));
        QVERIFY(page->property("busy").toBool());
        QVERIFY(waitForLine(*rig.sim, BackupSystemSet));
        QTRY_COMPARE(page->property("finished").toInt(), 1);
        QVERIFY(!page->property("busy").toBool());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.value(0).toString()));
        // backupDone carries (1, 1), and the QML keeps its second argument as finished.
        QCOMPARE(rig.done.at(0), (QVariantList { 1, 1 }));
        QCOMPARE(rig.errors.count(), 0);
        QVERIFY(archive.startsWith("PK\x03\x04"));
        // The saved .back file equals the archive the packer produced, byte for byte.
        QCOMPARE(readFile(rig.file(QStringLiteral("mybox.back"))), archive);

        // The processor's copy is removed afterwards.
        QTRY_VERIFY(!QFile::exists(rig.ftp.path(Archive)));
        // The log opens with the login, with the password masked, and RETR precedes DELE, so the
        // processor's copy goes only after the download.
        const QStringList log = rig.ftp.commands();
        QCOMPARE(log.value(0), QStringLiteral("USER corvftp"));
        QCOMPARE(log.value(1), QStringLiteral("PASS ******"));
        QVERIFY(log.indexOf(QStringLiteral("RETR backup.tar.zip")) > 1);
        QVERIFY(log.indexOf(QStringLiteral("DELE backup.tar.zip")) > log.indexOf(QStringLiteral("RETR backup.tar.zip")));
        QCOMPARE(rig.backup.operation(), int(DeviceBackup::Idle));
    }

    void restoreEndToEnd()
    {
        Rig rig;
        // A 300 ms restart delay shortens the wait between the upload's end and restartRequested.
        rig.backup.setRestartDelay(300);
        const QByteArray archive = BackupPacker::storedZip({ { QStringLiteral("svs.json"), QByteArray(50000, 'x') } });
        writeFile(rig.file(QStringLiteral("saved.back")), archive);
        rig.dialogs->openName = rig.file(QStringLiteral("saved.back"));
        QSignalSpy started(&rig.backup, &DeviceBackup::restoreStarted);
        settleAndClear(*rig.sim);

        rig.backup.restore();
        QCOMPARE(started.count(), 1);
        QVERIFY(rig.restored.wait(testsupport::WaitMs));
        QCOMPARE(rig.restored.at(0), (QVariantList { 1, 1 }));
        QCOMPARE(rig.ftp.read(Archive), archive);
        const QStringList log = rig.ftp.commands();
        // ALLO announces the archive's exact size and is logged before STOR.
        const int allo = log.indexOf(QStringLiteral("ALLO %1").arg(archive.size()));
        QVERIFY(allo > 0);
        QVERIFY(allo < log.indexOf(QStringLiteral("STOR backup.tar.zip")));

        // The restart follows the upload, not before.
        QCOMPARE(countLines(*rig.sim, ShutdownSet), 0);
        QVERIFY(rig.restart.wait(testsupport::WaitMs));
        QVERIFY(waitForLine(*rig.sim, ShutdownSet));
        QCOMPARE(rig.errors.count(), 0);
    }

    // The picked file is read under the file rule: a link is followed, but
    // only to a regular file within the bound. Anything else is refused
    // within the call (the window never waits on the file), with its reason,
    // and nothing reaches the processor.
    void pickedBackupFiles_data()
    {
        QTest::addColumn<QString>("kind");
        // An empty reason means the restore succeeds. Otherwise the error reads "Error in reading
        // content. The file <reason>.".
        QTest::addColumn<QString>("reason"); // empty: restored
        QTest::newRow("link to a backup") << "link" << "";
        QTest::newRow("FIFO") << "fifo" << "is not a regular file";
        QTest::newRow("link to a device") << "device" << "is not a regular file";
        QTest::newRow("folder") << "folder" << "is not a regular file";
        QTest::newRow("larger than any backup") << "large" << "is larger than 256 MiB";
    }
    void pickedBackupFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        Rig rig;
        const QByteArray archive = BackupPacker::storedZip({ { QStringLiteral("svs.json"), QByteArray(5000, 's') } });
        const QString picked = rig.file(QStringLiteral("x.back"));
        std::unique_ptr<FifoWriter> fifo;
        if (kind == QLatin1String("link")) {
            // The picked name links to a backup in a subfolder; following the link restores that
            // file.
            writeFile(rig.file(QStringLiteral("elsewhere/saved")), archive);
            QVERIFY(QFile::link(rig.file(QStringLiteral("elsewhere/saved")), picked));
        } else if (kind == QLatin1String("fifo")) {
            // Its writer comes and goes: a blocking reader would get an empty file.
            fifo = std::make_unique<FifoWriter>(picked);
            QVERIFY(fifo->ok());
        } else if (kind == QLatin1String("device")) {
            // The link is followed, but its target is a device, not a regular file.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), picked));
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkpath(picked));
        } else {
            writeFile(picked, archive);
            // The file is grown to one byte past MaxBackupBytes, the limit the message gives as
            // 256 MiB.
            QVERIFY(QFile::resize(picked, DeviceBackup::MaxBackupBytes + 1));
        }
        rig.dialogs->openName = picked;
        const QByteArray remoteBefore = "the processor's own archive";
        // The remote archive is set up beforehand, so finding it unchanged shows that nothing was
        // uploaded.
        rig.ftp.write(Archive, remoteBefore);

        // Refused before anything is read: the answer is there when restore() returns.
        rig.backup.restore();
        if (reason.isEmpty()) {
            QVERIFY(rig.restored.wait(testsupport::WaitMs));
            QCOMPARE(rig.ftp.read(Archive), archive);
            QCOMPARE(rig.errors.count(), 0);
            return;
        }
        // The error is already counted when restore() returns, with no waiting. It has type
        // RestoreError, no USER line was sent, and the remote archive is untouched.
        QCOMPARE(rig.errors.count(), 1);
        QCOMPARE(rig.errors.at(0).at(0).toInt(), int(DeviceBackup::RestoreError));
        QCOMPARE(rig.errors.at(0).at(1).toString(), QStringLiteral("Error in reading content. The file %1.").arg(reason));
        QVERIFY(rig.oneError());
        QCOMPARE(rig.ftp.commands("USER"), QStringList());
        QCOMPARE(rig.ftp.read(Archive), remoteBefore);
        QCOMPARE(rig.backup.operation(), int(DeviceBackup::Idle));
    }

    // The time-out aborts the hanging download, also one whose server talks
    // without end before its final reply, so a new backup runs at once.
    void timeOutFreesTheWorker_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("RETR never answered") << "stall RETR";
        QTest::newRow("reply in continuation lines") << "chatter 226";
    }

    void timeOutFreesTheWorker()
    {
        QFETCH(QString, fault);
        Rig rig;
        // The server is scripted either to leave RETR unanswered or to send continuation lines
        // before its 226.
        QVERIFY(rig.ftp.command(fault));
        qint64 received = 0;
        connect(rig.backup.ftpWorker(), &FtpClientThread::dataTransferProgress, &rig.backup,
                [&received](qint64 done, qint64) { received = done; });
        rig.dialogs->saveName = rig.file(QStringLiteral("mybox"));
        rig.backup.askBackup();
        QVERIFY(rig.ftp.waitForCommand(QStringLiteral("RETR backup.tar.zip")));
        // Wholly received: the final reply is awaited.
        if (fault == QLatin1String("chatter 226"))
            QTRY_COMPARE(received, QFileInfo(rig.ftp.path(Archive)).size());
        QVERIFY(rig.timeOut());
        QVERIFY(rig.oneError());
        QCOMPARE(rig.errors.at(0).at(1).toString(), QStringLiteral("FTP Timedout, try again."));

        // Once the faults are cleared and WatchdogMs is restored, a new startBackup completes at
        // once, and errors stays at 1, so the aborted download reports nothing more.
        QVERIFY(rig.ftp.command(QStringLiteral("clear")));
        rig.backup.setWatchdogInterval(DeviceBackup::WatchdogMs);
        rig.backup.startBackup();
        QVERIFY(rig.done.wait(testsupport::WaitMs));
        QCOMPARE(rig.errors.count(), 1);
        QVERIFY(readFile(rig.file(QStringLiteral("mybox.back"))).startsWith("PK\x03\x04"));
    }

    // The watchdog counts from the transfer's last progress: a backup or a
    // restore paced to last three times its interval ends done.
    void pacedTransferOutlastsWatchdog_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("backup") << "backup";
        QTest::newRow("restore") << "restore";
    }

    void pacedTransferOutlastsWatchdog()
    {
        QFETCH(QString, operation);
        // With a 3 s watchdog the payload is 3·3·16·1024 = 147456 bytes, about 9 s at 16 KiB a
        // second. It can end done only because each bit of progress restarts the watchdog.
        constexpr int WatchdogS = 3;
        Rig rig;
        rig.backup.setWatchdogInterval(WatchdogS * 1000);
        // Three intervals at the paced server's 16 KiB a second.
        QByteArray contents(3 * WatchdogS * 16 * 1024, Qt::Uninitialized);
        // The bytes vary with their position rather than repeating a single value.
        for (int i = 0; i < contents.size(); ++i)
            contents[i] = char((i * 7919) >> 3);
        const QByteArray archive = BackupPacker::storedZip({ { QStringLiteral("svs.json"), contents } });
        const QString local = rig.file(QStringLiteral("mybox.back"));
        if (operation == QLatin1String("backup")) {
            QVERIFY(rig.ftp.command(QStringLiteral("slow RETR")));
            rig.ftp.write(Archive, archive);
            rig.dialogs->saveName = local;
            // With the local file set, backup() runs only the download of an archive placed on the
            // server beforehand.
            rig.backup.setLocalFile(local);
            rig.backup.backup();
            QVERIFY(rig.done.wait(testsupport::WaitMs));
            QCOMPARE(readFile(local), archive);
        } else {
            QVERIFY(rig.ftp.command(QStringLiteral("slow STOR")));
            writeFile(local, archive);
            rig.dialogs->openName = local;
            rig.backup.restore();
            QVERIFY(rig.restored.wait(testsupport::WaitMs));
            QCOMPARE(rig.ftp.read(Archive), archive);
        }
        QCOMPARE(rig.errors.count(), 0);
    }

    // Every failure reports once with its message, ends the operation and
    // leaves the earlier files as they were. A failure after the login
    // takes the processor's archive away, with one removal.
    void failures_data()
    {
        QTest::addColumn<QString>("operation"); // "pack" (whole backup), "backup" (download only), "restore"
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QByteArray>("restoreFile"); // "-": no such file
        QTest::addColumn<QString>("timeOutAt"); // the watchdog runs out: at the download, or while it packs
        QTest::addColumn<int>("stallS"); // the worker's own limit for a silent server
        // The rows use 0 for a failure to connect, 1 for a backup and 2 for a restore.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message"); // a prefix
        QTest::addColumn<bool>("connects");
        QTest::addColumn<bool>("cleanUp");

        const QByteArray zip = BackupPacker::storedZip({ { QStringLiteral("a"), "b" } });
        const QString timedOut = QStringLiteral("FTP Timedout, try again.");
        // With no fault the download still fails, because download-only never packs, so the server
        // has no archive.
        QTest::newRow("archive missing") << "backup" << "" << QByteArray() << "" << 0 << 1 << "File download failed: "
                                         << true << true;
        QTest::newRow("download refused") << "backup" << "refuse RETR" << QByteArray() << "" << 0 << 1
                                          << "File download failed: " << true << true;
        QTest::newRow("download dropped") << "pack" << "drop RETR" << QByteArray() << "" << 0 << 1
                                          << "File download failed: " << true << true;
        QTest::newRow("longer than announced") << "pack" << "more RETR" << QByteArray() << "" << 0 << 1
                                               << "File download failed: " << true << true;
        QTest::newRow("shorter than announced") << "pack" << "fewer RETR" << QByteArray() << "" << 0 << 1
                                                << "File download failed: " << true << true;
        // Both stall rows use the same fault. The first forces the watchdog once RETR is seen; the
        // second leaves it to the worker's 2 s stall limit. Both give the same message.
        QTest::newRow("download stalls") << "pack" << "stall RETR" << QByteArray() << "RETR" << 0 << 1 << timedOut
                                         << true << true;
        QTest::newRow("server silent") << "pack" << "stall RETR" << QByteArray() << "" << 2 << 1 << timedOut << true
                                       << true;
        QTest::newRow("transfer hangs") << "pack" << "hang RETR" << QByteArray() << "" << 2 << 1 << timedOut << true
                                        << true;
        // The worker's rules end what a hostile server sends; the partial
        // file goes.
        QTest::newRow("archive without end") << "pack" << "endless RETR" << QByteArray() << "" << 2 << 1
                                             << "File download failed: The file is larger than 1 MiB; the transfer was stopped."
                                             << true << true;
        QTest::newRow("archive trickled") << "pack" << "trickle RETR" << QByteArray() << "" << 2 << 1 << timedOut
                                          << true << true;
        QTest::newRow("reply in continuation lines") << "pack" << "chatter 226" << QByteArray() << "" << 2 << 1
                                                     << timedOut << true << true;
        QTest::newRow("archive trickled past the length announced")
            << "pack" << "short RETR" << QByteArray() << "" << 2 << 1
            << "File download failed: The server sent more than the 1 byte it announced." << true << true;
        // A restore file with a 1 MiB entry, trickled, falls below the rate floor set at 890.
        QTest::newRow("restore trickled") << "restore" << "trickle STOR"
                                          << BackupPacker::storedZip({ { QStringLiteral("a"), QByteArray(1024 * 1024, 'b') } })
                                          << "" << 2 << 2 << timedOut << true << true;
        QTest::newRow("password echoed") << "pack" << "echo PASS" << QByteArray() << "" << 0 << 1 << "Login failed: "
                                         << true << false;
        // With the simulator's signals to the packer cut, no archive is ever made. The watchdog is
        // forced after BackupSystemSet, and nothing logs in to the server.
        QTest::newRow("never packed") << "pack" << "no packer" << QByteArray() << "packing" << 0 << 1 << timedOut << false
                                      << false;
        // With the stored address removed, the error has type 0 and nothing reaches the server.
        QTest::newRow("no address") << "backup" << "no address" << QByteArray() << "" << 0 << 0
                                    << "Error in connecting to device." << false << false;
        QTest::newRow("upload refused") << "restore" << "refuse STOR" << zip << "" << 0 << 2 << "File upload failed: "
                                        << true << true;
        // "-" leaves the picked path unwritten. An empty QByteArray writes an empty file.
        QTest::newRow("unreadable file") << "restore" << "" << QByteArray("-") << "" << 0 << 2
                                         << "Error in reading content." << false << false;
        QTest::newRow("empty file") << "restore" << "" << QByteArray() << "" << 0 << 2
                                    << "The file is not a device backup." << false << false;
        QTest::newRow("not a zip") << "restore" << "" << QByteArray("tar archive") << "" << 0 << 2
                                   << "The file is not a device backup." << false << false;
    }

    void failures()
    {
        QFETCH(QString, operation);
        QFETCH(QString, fault);
        QFETCH(QByteArray, restoreFile);
        QFETCH(QString, timeOutAt);
        QFETCH(int, stallS);
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(bool, connects);
        QFETCH(bool, cleanUp);
        Rig rig;
        if (stallS) {
            // These limits are tightened only for rows with a stall time: a stall time-out, a rate
            // floor of 64 KiB over stallS seconds and a 1 MiB download limit.
            rig.backup.ftpWorker()->setStallTimeoutS(stallS);
            rig.backup.ftpWorker()->setRateFloor(64 * 1024, stallS * 1000);
            rig.backup.ftpWorker()->setDownloadLimit(1024 * 1024);
        }
        if (fault == QLatin1String("no packer"))
            QObject::disconnect(rig.sim.get(), nullptr, &rig.packer, nullptr);
        else if (fault == QLatin1String("no address"))
            Persistency().remove(IPADDRESS);
        else if (!fault.isEmpty())
            QVERIFY(rig.ftp.command(fault));
        const QString earlier = rig.file(QStringLiteral("mybox.back"));
        writeFile(earlier, "earlier good backup");
        const QByteArray remoteBefore = "the processor's own archive";

        if (operation == QLatin1String("restore")) {
            rig.dialogs->openName = rig.file(QStringLiteral("restore.back"));
            if (restoreFile != "-")
                writeFile(rig.dialogs->openName, restoreFile);
            // The preset remote archive shows whether a failed restore reached the server.
            rig.ftp.write(Archive, remoteBefore);
            rig.backup.restore();
        } else {
            rig.dialogs->saveName = earlier;
            rig.backup.setLocalFile(earlier);
            if (operation == QLatin1String("pack")) {
                rig.backup.startBackup();
            } else {
                // The archive is present, so the refusal, not its absence, is what fails the
                // download.
                if (fault == QLatin1String("refuse RETR"))
                    rig.ftp.write(Archive, remoteBefore);
                rig.backup.backup();
            }
        }

        if (timeOutAt == QLatin1String("RETR"))
            QVERIFY(rig.ftp.waitForCommand(QStringLiteral("RETR backup.tar.zip")));
        else if (timeOutAt == QLatin1String("packing"))
            QVERIFY(waitForLine(*rig.sim, BackupSystemSet));
        if (!timeOutAt.isEmpty())
            QVERIFY(rig.timeOut());
        QVERIFY2(rig.oneError(), qPrintable(QStringLiteral("errors: %1").arg(rig.errors.count())));
        const QString shown = rig.errors.at(0).at(1).toString();
        QCOMPARE(rig.errors.at(0).at(0).toInt(), type);
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
        QVERIFY2(!shown.contains(AUTHENTICATION), qPrintable(shown));
        QCOMPARE(rig.done.count() + rig.restored.count(), 0);
        // The earlier backup is unchanged, and the folder, hidden files included, holds only the
        // files written beforehand: no partial download or temporary file is left.
        QCOMPARE(readFile(earlier), QByteArray("earlier good backup"));
        QStringList left { QStringLiteral("mybox.back") };
        if (operation == QLatin1String("restore") && restoreFile != "-")
            left << QStringLiteral("restore.back");
        QCOMPARE(QDir(rig.local.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), left);
        // STOR appears only for a restore that logs in, and USER only for rows that connect.
        QCOMPARE(rig.ftp.commands("STOR").isEmpty(), operation != QLatin1String("restore") || !connects);
        QCOMPARE(rig.ftp.commands("USER").isEmpty(), !connects);
        // After a login, the failure removes the processor's archive with exactly one DELE.
        if (cleanUp) {
            QVERIFY(rig.ftp.waitForCommand(QStringLiteral("DELE backup.tar.zip")));
            QTRY_VERIFY(!QFile::exists(rig.ftp.path(Archive)));
        }
        QVERIFY(rig.settled());
        QCOMPARE(rig.ftp.commands("DELE").size(), cleanUp ? 1 : 0);
        // A restore that fails before connecting leaves the preset remote archive as it was.
        if (!restoreFile.isEmpty() && restoreFile != "-" && !connects)
            QCOMPARE(rig.ftp.read(Archive), remoteBefore);
        QCOMPARE(rig.backup.operation(), int(DeviceBackup::Idle));
        // No failure asks the processor to restart.
        QCOMPARE(countLines(*rig.sim, ShutdownSet), 0);
    }
};

QTEST_MAIN(TstDeviceBackup)
#include "tst_devicebackup.moc"
