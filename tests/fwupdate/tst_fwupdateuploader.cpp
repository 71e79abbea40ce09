// The processor firmware loader against a real FTP server on the processor's
// address: the cached image lands as "updCorvaneTar", failures are reported
// and leave no partial image behind.

#include "base/constants.h"
#include "base/persistency.h"
#include "communication/ftpclientthread.h"
#include "ftpserverfixture.h"
#include "fwupdate/firmwareupdater.h"
#include "fwupdate/fwupdateuploader.h"
#include "linkedfolder.h"
#include "sessionfixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {
const QString kRemote = QStringLiteral("updCorvaneTar");

QByteArray image(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 13 + (i >> 8));
    return bytes;
}
} // namespace

class TstFwUpdateUploader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir cache;

private slots:
    void initTestCase()
    {
        FirmwareUpdater::instance()->setCacheRoot(cache.path());
        Persistency().setValue(IPADDRESS, DeviceAddress);
        writeFile(FirmwareUpdater::instance()->cacheDirectory() + "/1.2.3", image(300000));
        // A cached name that is a link to a file elsewhere, one that is a hard
        // link to it, and a pipe.
        writeFile(cache.filePath("elsewhere"), image(1000));
        QVERIFY(QFile::link(cache.filePath("elsewhere"), FirmwareUpdater::instance()->cacheDirectory() + "/1.2.4"));
        QCOMPARE(::link(QFile::encodeName(cache.filePath("elsewhere")).constData(),
                        QFile::encodeName(FirmwareUpdater::instance()->cacheDirectory() + "/1.2.6").constData()),
                 0);
        QCOMPARE(mkfifo(QFile::encodeName(FirmwareUpdater::instance()->cacheDirectory() + "/1.2.5").constData(), 0600), 0);
    }

    // Twice on the same loader: the second upload must work as well.
    void cachedImageUploadedTwice()
    {
        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        FwUpdateUploader loader;
        loader.ftpWorker()->setPacingMs(0);
        QSignalSpy done(&loader, &FwUpdateUploader::uploadDone);
        QSignalSpy errors(&loader, &FwUpdateUploader::error);
        for (int round = 1; round <= 2; ++round) {
            ftp.write(kRemote, "old");
            loader.upload(QStringLiteral("1.2.3"));
            QVERIFY(loader.uploadInProgress());
            QTRY_COMPARE(done.count(), round);
            QCOMPARE(errors.count(), 0);
            QCOMPARE(ftp.read(kRemote), image(300000));
            QVERIFY(!loader.uploadInProgress());
        }
        QCOMPARE(ftp.commands("STOR").size(), 2);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("stored");
        QTest::newRow("missing image") << "" << "9.9.9" << "Error in reading content." << false;
        QTest::newRow("version as a path") << "" << "../../etc/passwd" << "Error in reading content." << false;
        QTest::newRow("cached name is a link") << "" << "1.2.4" << "Error in reading content." << false;
        QTest::newRow("cached name is a hard link") << "" << "1.2.6" << "Error in reading content." << false;
        QTest::newRow("cached name is a pipe") << "" << "1.2.5" << "Error in reading content." << false;
        QTest::newRow("wrong password") << "password" << "1.2.3" << "Login failed: " << false;
        QTest::newRow("dropped transfer") << "drop STOR" << "1.2.3" << "File upload failed: " << true;
        QTest::newRow("stalled server") << "stall STOR" << "1.2.3" << "File upload failed: " << true;
        QTest::newRow("reply in continuation lines")
            << "chatter 226" << "1.2.3" << "File upload failed: No reply and no data moved for 2 seconds." << true;
        QTest::newRow("final reply a bare code")
            << "bare 226" << "1.2.3" << "File upload failed: No reply and no data moved for 2 seconds." << true;
        QTest::newRow("final reply after a blank")
            << "blank 226" << "1.2.3" << "File upload failed: No reply and no data moved for 2 seconds." << true;
        QTest::newRow("trickled load") << "trickle STOR" << "1.2.3"
                                       << "File upload failed: The transfer stalled: less than 64 KiB moved in 2 seconds."
                                       << true;
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, version);
        QFETCH(QString, message);
        QFETCH(bool, stored);
        FtpServer ftp(DeviceAddress, fault == "password" ? QStringLiteral("other") : AUTHENTICATION);
        if (fault.contains(' '))
            QVERIFY(ftp.command(fault));
        FwUpdateUploader loader;
        loader.ftpWorker()->setPacingMs(0);
        if (fault.startsWith(QLatin1String("stall")) || fault.startsWith(QLatin1String("chatter"))
            || fault.startsWith(QLatin1String("trickle")) || fault.startsWith(QLatin1String("bare"))
            || fault.startsWith(QLatin1String("blank"))) {
            loader.ftpWorker()->setStallTimeoutS(2);
            loader.ftpWorker()->setRateFloor(64 * 1024, 2000);
        }
        QSignalSpy done(&loader, &FwUpdateUploader::uploadDone);
        QSignalSpy errors(&loader, &FwUpdateUploader::error);
        loader.upload(version);
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY2(errors.first().first().toString().startsWith(message), qPrintable(errors.first().first().toString()));
        QCOMPARE(ftp.commands("STOR").isEmpty(), !stored);
        if (stored) {
            // The partial image is taken off the processor.
            QTRY_VERIFY(!ftp.commands("DELE").isEmpty());
            QTRY_VERIFY(!QFile::exists(ftp.path(kRemote)));
        }
        // Whatever the worker still had to report has arrived.
        QVERIFY(roundTrip(loader.ftpWorker()));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(done.count(), 0);
    }

    // An image the processor has wholly taken reads 100 % while the load
    // waits for its final reply, however the server talks meanwhile.
    void wholeImageShownWhileTheReplyIsAwaited()
    {
        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        QVERIFY(ftp.command(QStringLiteral("chatter 226")));
        FwUpdateUploader loader;
        loader.ftpWorker()->setPacingMs(0);
        loader.ftpWorker()->setStallTimeoutS(3);
        QSignalSpy errors(&loader, &FwUpdateUploader::error);
        loader.upload(QStringLiteral("1.2.3"));
        QTRY_COMPARE(QFileInfo(ftp.path(kRemote)).size(), qint64(300000));
        QTRY_COMPARE(loader.progress(), 100.0f);
        QCOMPARE(errors.count(), 0);
        QVERIFY(loader.loading());
        QTRY_COMPARE(errors.count(), 1);
        // The next load starts at nothing.
        QVERIFY(ftp.command(QStringLiteral("clear")));
        QTRY_VERIFY(!ftp.commands("DELE").isEmpty());
        QSignalSpy progress(&loader, &FwUpdateUploader::progressChanged);
        QSignalSpy done(&loader, &FwUpdateUploader::uploadDone);
        loader.upload(QStringLiteral("1.2.3"));
        QCOMPARE(loader.progress(), 0.0f);
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(loader.progress(), 100.0f);
        QCOMPARE(progress.first().first().toFloat(), 0.0f);
    }

    // A single-link image in a folder elsewhere, reached through a link at the
    // cache folder or at a folder of its path: not loaded, nothing sent.
    void linkedCacheFolderIsNotRead_data()
    {
        QTest::addColumn<QString>("linked"); // below the user folder
        QTest::newRow("cache folder") << "Download/FWUpdate";
        QTest::newRow("download folder") << "Download";
    }
    void linkedCacheFolderIsNotRead()
    {
        QFETCH(QString, linked);
        QTemporaryDir root;
        QTemporaryDir outside;
        const QString there = linkFolderAway(root.path(), linked, outside.path(), QStringLiteral("Download/FWUpdate"));
        QVERIFY(!there.isEmpty());
        writeFile(there + "/1.2.3", image(1000));
        FirmwareUpdater::instance()->setCacheRoot(root.path());
        QCOMPARE(readFile(FirmwareUpdater::instance()->cacheDirectory() + "/1.2.3"), image(1000));

        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        FwUpdateUploader loader;
        loader.ftpWorker()->setPacingMs(0);
        QSignalSpy errors(&loader, &FwUpdateUploader::error);
        loader.upload(QStringLiteral("1.2.3"));
        FirmwareUpdater::instance()->setCacheRoot(cache.path());
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Error in reading content."));
        QVERIFY(roundTrip(loader.ftpWorker()));
        QCOMPARE(ftp.commands("USER"), QStringList());
        QCOMPARE(ftp.commands("STOR"), QStringList());
    }

    // A load ends by its last progress, not its start: one paced to last
    // three stall limits, which the system partly holds when the worker has
    // handed every byte over, ends done.
    void pacedLoadOutlastsStallLimit()
    {
        constexpr int StallS = 3;
        const QByteArray bytes = image(3 * StallS * 16 * 1024);
        QTemporaryDir local;
        writeFile(local.filePath("paced image"), bytes);
        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        QVERIFY(ftp.command(QStringLiteral("slow STOR")));
        FwUpdateUploader loader;
        loader.ftpWorker()->setPacingMs(0);
        loader.ftpWorker()->setStallTimeoutS(StallS);
        QSignalSpy done(&loader, &FwUpdateUploader::uploadDone);
        QSignalSpy errors(&loader, &FwUpdateUploader::error);
        loader.localUpload(local.filePath("paced image"));
        QTRY_COMPARE(done.count() + errors.count(), 1);
        QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toString()));
        QCOMPARE(ftp.read(kRemote), bytes);
    }

    // A loader destroyed mid-transfer (the application closing): the
    // transfer ends at once and the partial image is taken off the processor.
    void destroyedMidTransfer()
    {
        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        QVERIFY(ftp.command(QStringLiteral("slow STOR")));
        auto loader = std::make_unique<FwUpdateUploader>();
        loader->ftpWorker()->setPacingMs(0);
        QSignalSpy done(loader.get(), &FwUpdateUploader::uploadDone);
        loader->upload(QStringLiteral("1.2.3"));
        QTRY_VERIFY(QFileInfo(ftp.path(kRemote)).size() > 0);
        QElapsedTimer clock;
        clock.start();
        loader.reset();
        QVERIFY2(clock.elapsed() < 2 * FwUpdateUploader::StopWaitMs, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(!ftp.commands("DELE").isEmpty());
        QTRY_VERIFY(!QFile::exists(ftp.path(kRemote)));
        QCOMPARE(done.count(), 0);
    }

    // The end of the processor session ends a load wherever it is: the load
    // ends once, as interrupted, its partial image is taken off, and what the
    // aborted request reports later belongs to no load.
    void sessionEndEndsTheLoad_data()
    {
        QTest::addColumn<bool>("storing");
        QTest::addColumn<QString>("fault");
        QTest::newRow("while connecting") << false << "slow STOR";
        QTest::newRow("while storing") << true << "slow STOR";
        // The image wholly taken, the server talking without end before its reply.
        QTest::newRow("while the reply comes in continuation lines") << true << "chatter 226";
    }
    void sessionEndEndsTheLoad()
    {
        QFETCH(bool, storing);
        QFETCH(QString, fault);
        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        QVERIFY(ftp.command(fault));
        FwUpdateUploader loader;
        // Connecting, the worker pauses a second before it connects, as in
        // the application.
        loader.ftpWorker()->setPacingMs(storing ? 0 : 1000);
        QSignalSpy done(&loader, &FwUpdateUploader::uploadDone);
        QSignalSpy errors(&loader, &FwUpdateUploader::error);
        loader.upload(QStringLiteral("1.2.3"));
        QVERIFY(loader.loading());
        if (fault == QLatin1String("chatter 226"))
            QTRY_COMPARE(loader.progress(), 100.0f);
        else if (storing)
            QTRY_VERIFY(QFileInfo(ftp.path(kRemote)).size() > 0);
        const QString interrupted = QStringLiteral("Firmware Uploading to %1 was interrupted.").arg(DeviceAddress);
        QCOMPARE(loader.endSession(), interrupted);
        QVERIFY(!loader.loading());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(errors.at(0).at(0).toString(), interrupted);
        if (storing) {
            QTRY_VERIFY(!ftp.commands("DELE").isEmpty());
            QTRY_VERIFY(!QFile::exists(ftp.path(kRemote)));
        }
        QVERIFY(roundTrip(loader.ftpWorker()));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(done.count(), 0);
        QCOMPARE(loader.endSession(), QString());
        QCOMPARE(errors.count(), 1);
    }

    void localFileByUrl()
    {
        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        QTemporaryDir local;
        writeFile(local.filePath("my image"), "local bytes");
        FwUpdateUploader loader;
        loader.ftpWorker()->setPacingMs(0);
        QSignalSpy done(&loader, &FwUpdateUploader::uploadDone);
        QSignalSpy local_(&loader, &FwUpdateUploader::localUploadInProgressChanged);
        loader.localUpload(QUrl::fromLocalFile(local.filePath("my image")).toString());
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(local_.count(), 1);
        QCOMPARE(ftp.read(kRemote), QByteArray("local bytes"));
    }

    // A second load asked for while one runs is refused with words; the
    // running one goes on alone to its one end, its image stored whole.
    void secondLoadRefused_data()
    {
        QTest::addColumn<bool>("storing");
        QTest::addColumn<bool>("secondCached");
        QTest::newRow("cached image while connecting") << false << true;
        QTest::newRow("cached image while storing") << true << true;
        QTest::newRow("local file while storing") << true << false;
    }
    void secondLoadRefused()
    {
        QFETCH(bool, storing);
        QFETCH(bool, secondCached);
        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        QVERIFY(ftp.command(QStringLiteral("slow STOR")));
        QTemporaryDir local;
        writeFile(local.filePath("first"), image(40000));
        writeFile(local.filePath("second"), "second bytes");
        FwUpdateUploader loader;
        loader.ftpWorker()->setPacingMs(storing ? 0 : 1000);
        QSignalSpy done(&loader, &FwUpdateUploader::uploadDone);
        QSignalSpy errors(&loader, &FwUpdateUploader::error);
        QSignalSpy refused(&loader, &FwUpdateUploader::refused);
        QSignalSpy loading(&loader, &FwUpdateUploader::loadingChanged);
        QVERIFY(loader.localUpload(local.filePath("first")));
        QVERIFY(loader.loading());
        if (storing)
            QTRY_VERIFY(QFileInfo(ftp.path(kRemote)).size() > 0);
        QVERIFY(!(secondCached ? loader.upload(QStringLiteral("1.2.3")) : loader.localUpload(local.filePath("second"))));
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), FwUpdateUploader::refusedText());
        QVERIFY(loader.loading());
        QTRY_COMPARE(done.count(), 1);
        QVERIFY(!loader.loading());
        QCOMPARE(loading.count(), 2);
        QVERIFY(roundTrip(loader.ftpWorker()));
        QCOMPARE(done.count(), 1);
        QCOMPARE(errors.count(), 0);
        QCOMPARE(ftp.commands("STOR").size(), 1);
        QCOMPARE(ftp.read(kRemote), image(40000));
        // Once it has ended, the next load runs.
        QVERIFY(ftp.command(QStringLiteral("no slow STOR")));
        QVERIFY(loader.localUpload(local.filePath("second")));
        QTRY_COMPARE(done.count(), 2);
        QCOMPARE(ftp.read(kRemote), QByteArray("second bytes"));
        QCOMPARE(refused.count(), 1);
    }

    // A retry at once after a refused transfer: the clean-up removal's own
    // result, arriving during the retry, is not the retry's. The server holds
    // the removal until the retry has started.
    void retryWhileTheCleanUpRuns_data()
    {
        QTest::addColumn<bool>("leftover");
        QTest::newRow("removal fails: nothing to remove") << false;
        QTest::newRow("removal succeeds") << true;
    }
    void retryWhileTheCleanUpRuns()
    {
        QFETCH(bool, leftover);
        FtpServer ftp(DeviceAddress, AUTHENTICATION);
        if (leftover)
            ftp.write(kRemote, "old");
        QVERIFY(ftp.command(QStringLiteral("refuse STOR")));
        QVERIFY(ftp.command(QStringLiteral("hold DELE")));
        FwUpdateUploader loader;
        loader.ftpWorker()->setPacingMs(0);
        QSignalSpy done(&loader, &FwUpdateUploader::uploadDone);
        QSignalSpy errors(&loader, &FwUpdateUploader::error);
        loader.upload(QStringLiteral("1.2.3"));
        QTRY_COMPARE(errors.count(), 1);
        QVERIFY(ftp.waitForCommand(QStringLiteral("DELE ") + kRemote));
        QVERIFY(ftp.command(QStringLiteral("no refuse STOR")));
        loader.upload(QStringLiteral("1.2.3"));
        QVERIFY(loader.uploadInProgress());
        QVERIFY(ftp.command(QStringLiteral("no hold DELE")));
        QTRY_COMPARE(done.count(), 1);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(ftp.commands("DELE").size(), 1);
        QCOMPARE(ftp.read(kRemote), image(300000));
    }
};

QTEST_MAIN(TstFwUpdateUploader)
#include "tst_fwupdateuploader.moc"
