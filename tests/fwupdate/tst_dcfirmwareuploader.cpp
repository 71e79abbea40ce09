// The controller firmware loader against a fake controller: the cached image
// goes out whole after its header, failures give one error each.

#include "base/constants.h"
#include "communication/controllerhandle.h"
#include "desktopcontrollersim.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "fwupdate/dcfirmwareuploader.h"
#include "communication/metatypes.h"
#include "linkedfolder.h"
#include "model/desktopcontrollerlistmodel.h"
#include "sessionfixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <unistd.h>

using namespace testsupport;

namespace {
// Records what the one connection sends; can close it after the image.
class FakeController : public QObject
{
public:
    explicit FakeController(int closeAfter = -1)
    {
        m_ok = m_server.listen(QHostAddress(DeviceAddress), DEVICE_PORT);
        connect(&m_server, &QTcpServer::newConnection, this, [this, closeAfter] {
            QTcpSocket* peer = m_server.nextPendingConnection();
            m_peer = peer;
            connect(peer, &QTcpSocket::readyRead, this, [this, peer, closeAfter] {
                received += peer->readAll();
                if (closeAfter >= 0 && received.size() >= closeAfter)
                    peer->close();
            });
            connect(peer, &QTcpSocket::disconnected, this, [this] { closed = true; });
        });
    }
    bool ok() const { return m_ok; }
    // Closes the latest connection in order.
    void closeConnection()
    {
        if (m_peer)
            m_peer->disconnectFromHost();
    }
    QByteArray received;
    bool closed = false;

private:
    QTcpServer m_server;
    QPointer<QTcpSocket> m_peer;
    bool m_ok = false;
};

// Descriptors of this process open on the folder at path.
int descriptorsOn(const QString& path)
{
    const QString folder = QFileInfo(path).canonicalFilePath();
    QDir open(QStringLiteral("/proc/self/fd"));
    int count = 0;
    for (const QString& fd : open.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (QFile::symLinkTarget(open.filePath(fd)) == folder)
            ++count;
    }
    return count;
}

QByteArray image(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 31 + (i >> 7));
    return bytes;
}
} // namespace

class TstDCFirmwareUploader : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir cache;

private slots:
    void initTestCase()
    {
        registerDeviceLinkMetaTypes();
        ControllerHandle::setStallLimit(1000);
        DCFirmwareUpdater::instance()->setCacheRoot(cache.path());
        const QString dir = DCFirmwareUpdater::instance()->cacheDirectory();
        QDir().mkpath(dir);
        QFile f(dir + "/1.0.10");
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(image(10000));
        QFile catalogueSize(dir + "/1.0.12");
        QVERIFY(catalogueSize.open(QIODevice::WriteOnly));
        catalogueSize.write(image(60000));
        // Only its size counts: a pattern repeated.
        QFile big(dir + "/1.0.11");
        QVERIFY(big.open(QIODevice::WriteOnly));
        big.write(image(64 * 1024).repeated(128));
        // A link in the cache to an image elsewhere is no cached image.
        QFile outside(cache.path() + "/elsewhere");
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write(image(10000));
        outside.close();
        QVERIFY(QFile::link(outside.fileName(), dir + "/1.0.13"));
        // Nor is a hard link to it.
        QCOMPARE(::link(QFile::encodeName(outside.fileName()).constData(), QFile::encodeName(dir + "/1.0.14").constData()),
                 0);
    }

    void cleanup()
    {
        ControllerHandle::setStallLimit(1000);
        ControllerHandle::setSettleTime(ControllerHandle::SettleMs);
    }

    // The header and the image in file order; once done, the loader closes
    // its connection.
    void imageDelivered()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        // The fake never breaks off: the connection need not stand long.
        ControllerHandle::setSettleTime(50);
        DCFirmwareUploader loader;
        QSignalSpy done(&loader, &DCFirmwareUploader::uploadDone);
        QSignalSpy errors(&loader, &DCFirmwareUploader::error);
        loader.upload(DeviceAddress, QStringLiteral("1.0.10"));
        QVERIFY(loader.uploadInProgress());
        const QString folder = DCFirmwareUpdater::instance()->cacheDirectory();
        QCOMPARE(descriptorsOn(folder), 1);
        QTRY_COMPARE(done.count(), 1);
        // The cache folder is closed with the load.
        QCOMPARE(descriptorsOn(folder), 0);
        const QByteArray header = "write firmware 10000 \n";
        QTRY_VERIFY(fake.received.endsWith(header + image(10000)));
        QTRY_VERIFY(fake.closed);
        QCOMPARE(done.count(), 1);
        QCOMPARE(errors.count(), 0);
        QVERIFY(!loader.uploadInProgress());
        QCOMPARE(loader.progress(), 100.0f);

        // Again on the same loader, on a fresh connection.
        fake.received.clear();
        loader.upload(DeviceAddress, QStringLiteral("1.0.10"));
        QTRY_COMPARE(done.count(), 2);
        QTRY_VERIFY(fake.received.endsWith(header + image(10000)));
    }

    // A controller that reads the whole image and then closes in order, as a
    // controller restarting with it does: done, byte for byte.
    void controllerClosingInOrderAfterTheImage()
    {
        const QByteArray header = "write firmware 10000 \n";
        FakeController fake(header.size() + 10000);
        QVERIFY(fake.ok());
        DCFirmwareUploader loader;
        QSignalSpy done(&loader, &DCFirmwareUploader::uploadDone);
        QSignalSpy errors(&loader, &DCFirmwareUploader::error);
        loader.upload(DeviceAddress, QStringLiteral("1.0.10"));
        QTRY_COMPARE(done.count() + errors.count(), 1);
        QCOMPARE(done.count(), 1);
        QCOMPARE(fake.received, header + image(10000));
        QTRY_VERIFY(fake.closed);
        QCOMPARE(errors.count(), 0);
    }

    // Leaving the page mid-transfer destroys the loader: the connection is
    // closed at once and the controller never gets the whole image.
    void destroyedMidTransfer()
    {
        FakeController fake;
        QVERIFY(fake.ok());
        auto loader = std::make_unique<DCFirmwareUploader>();
        loader->upload(DeviceAddress, QStringLiteral("1.0.11"));
        QTRY_VERIFY(fake.received.size() > 64 * 1024);
        loader.reset();
        QTRY_VERIFY(fake.closed);
        QVERIFY(fake.received.size() < 8 * 1024 * 1024);
    }

    // Against controllers that misbehave: done only once the controller has
    // the whole image, an error for anything short, and always an end.
    void controllerBehaviours_data()
    {
        QTest::addColumn<qint64>("breakAfter");
        QTest::addColumn<qint64>("stopAfter");
        QTest::addColumn<int>("pacePerTick"); // bytes per 20 ms, 0: at once
        QTest::addColumn<int>("breakDelayMs"); // stops reading at breakAfter, resets this much later
        QTest::addColumn<int>("answerMs"); // "writer OK" this long after the header, -1: after the image
        QTest::addColumn<bool>("delivered");
        QTest::addColumn<int>("halfCloseMs"); // half-closes this long after "writer OK", -1: never
        QTest::addColumn<qint64>("halfCloseRead"); // then reads this much and closes, -1: all of it
        QTest::addColumn<bool>("resetLost"); // the reset of its break-off never arrives

        QTest::newRow("takes it all") << qint64(-1) << qint64(-1) << 0 << 0 << -1 << true << -1 << qint64(-1) << false;
        QTest::newRow("breaks off after 4096 bytes")
            << qint64(4096) << qint64(-1) << 0 << 0 << -1 << false << -1 << qint64(-1) << false;
        QTest::newRow("reads slowly, breaks off after 20000 bytes")
            << qint64(20000) << qint64(-1) << 2048 << 0 << -1 << false << -1 << qint64(-1) << false;
        QTest::newRow("reads slowly")
            << qint64(-1) << qint64(-1) << 4096 << 0 << -1 << true << -1 << qint64(-1) << false;
        QTest::newRow("stops reading after 4096 bytes")
            << qint64(-1) << qint64(4096) << 0 << 0 << -1 << false << -1 << qint64(-1) << false;
        // Its kernel takes every byte and its answer to the header comes
        // after the last one left: the answer proves nothing.
        QTest::newRow("answers the header 50 ms late, takes 4096 bytes, breaks off 300 ms later")
            << qint64(4096) << qint64(-1) << 0 << 300 << 50 << false << -1 << qint64(-1) << false;
        QTest::newRow("answers the header 500 ms late, reads slowly, breaks off near the end")
            << qint64(57000) << qint64(-1) << 2000 << 300 << 500 << false << -1 << qint64(-1) << false;
        QTest::newRow("answers the header 50 ms late, takes it all") << qint64(-1) << qint64(-1) << 0 << 0 << 50
                                                                    << true << -1 << qint64(-1) << false;
        // A half-close is no end: the controller can still reset the
        // connection with the image unread.
        QTest::newRow("answers the header 50 ms late, half-closes 300 ms later, reads 4096 bytes, closes")
            << qint64(-1) << qint64(-1) << 0 << 0 << 50 << false << 300 << qint64(4096) << false;
        QTest::newRow("answers the header 50 ms late, half-closes 300 ms later, reads it all")
            << qint64(-1) << qint64(-1) << 0 << 0 << 50 << true << 300 << qint64(-1) << false;
        // Its kernel took every byte; only a probe draws a fresh reset.
        QTest::newRow("takes it all in its kernel, breaks off 300 ms later, the reset lost")
            << qint64(4096) << qint64(-1) << 0 << 300 << 50 << false << -1 << qint64(-1) << true;
    }

    void controllerBehaviours()
    {
        QFETCH(qint64, breakAfter);
        QFETCH(qint64, stopAfter);
        QFETCH(int, pacePerTick);
        QFETCH(int, breakDelayMs);
        QFETCH(int, answerMs);
        QFETCH(bool, delivered);
        QFETCH(int, halfCloseMs);
        QFETCH(qint64, halfCloseRead);
        QFETCH(bool, resetLost);
        DesktopControllerSim controller(QHostAddress(DeviceAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        controller.setImageTaking(breakAfter, stopAfter, pacePerTick);
        controller.setBreakDelay(breakDelayMs);
        controller.setHeaderAnswerDelay(answerMs);
        controller.setHalfClose(halfCloseMs, halfCloseRead);
        controller.setResetLost(resetLost);
        QVERIFY(controller.start());
        // One that never reads again fails as well at a shorter limit.
        if (stopAfter >= 0)
            ControllerHandle::setStallLimit(300);

        DCFirmwareUploader loader;
        QSignalSpy done(&loader, &DCFirmwareUploader::uploadDone);
        QSignalSpy errors(&loader, &DCFirmwareUploader::error);
        // Several runs on one loader: each on a fresh connection.
        const int runs = delivered ? 3 : 1;
        for (int run = 1; run <= runs; ++run) {
            loader.upload(DeviceAddress, QStringLiteral("1.0.12"));
            QTRY_COMPARE(done.count() + errors.count(), run);
            QVERIFY(!loader.uploadInProgress());
            if (!delivered)
                break;
            QCOMPARE(done.count(), run);
            QTRY_COMPARE(controller.imagesReceived(), run);
            QCOMPARE(controller.lastImage(), image(60000));
            // The settled load's connection closes in order, not at the next
            // load (where the controller has not closed it first).
            if (halfCloseMs < 0)
                QTRY_VERIFY(controller.imageLink().closedInOrder);
        }
        if (delivered) {
            // The loader's connections carry the header and the image only.
            const QStringList headers(QVector<QString>(runs, QStringLiteral("write firmware 60000 ")).toList());
            QCOMPARE(controller.device().receivedLines(), headers);
            return;
        }
        QCOMPARE(done.count(), 0);
        QCOMPARE(controller.imagesReceived(), 0);
        if (resetLost)
            QCOMPARE(controller.lostResets(), 1);
        if (stopAfter >= 0)
            QCOMPARE(errors.first().first().toString(), QStringLiteral("The controller stopped taking the firmware."));
    }

    // A stalled transfer fails and resets its connection at once: the
    // controller gets nothing more on it and sees the reset right after the
    // failure message.
    void stallResetsTheConnection()
    {
        DesktopControllerSim controller(QHostAddress(DeviceAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        controller.setStopReadingAfterImageBytes(4096);
        QVERIFY(controller.start());
        ControllerHandle::setStallLimit(300);
        DCFirmwareUploader loader;
        DesktopControllerSim::ImageLink atFailure;
        QElapsedTimer sinceFailure;
        connect(&loader, &DCFirmwareUploader::error, this, [&] {
            atFailure = controller.imageLink();
            sinceFailure.start();
        });
        QSignalSpy done(&loader, &DCFirmwareUploader::uploadDone);
        loader.upload(DeviceAddress, QStringLiteral("1.0.11"));
        QTRY_VERIFY(sinceFailure.isValid());
        QTRY_VERIFY(controller.imageLink().reset);
        QVERIFY2(sinceFailure.elapsed() < 1000, qPrintable(QString::number(sinceFailure.elapsed())));
        QCOMPARE(controller.imageLink().bytesReceived, atFailure.bytesReceived);
        QCOMPARE(done.count(), 0);
        QCOMPARE(controller.imagesReceived(), 0);
    }

    // A single-link image in a folder elsewhere, reached through a link at the
    // cache folder or at a folder of its path: not loaded, nothing sent.
    void linkedCacheFolderIsNotRead_data()
    {
        QTest::addColumn<QString>("linked"); // below the user folder
        QTest::newRow("controller cache") << "Download/FWUpdate/Controller";
        QTest::newRow("processor cache around it") << "Download/FWUpdate";
        QTest::newRow("download folder") << "Download";
    }
    void linkedCacheFolderIsNotRead()
    {
        QFETCH(QString, linked);
        QTemporaryDir root;
        QTemporaryDir outside;
        const QString there =
            linkFolderAway(root.path(), linked, outside.path(), QStringLiteral("Download/FWUpdate/Controller"));
        QVERIFY(!there.isEmpty());
        QFile file(there + "/1.0.10");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(image(10000));
        file.close();
        DCFirmwareUpdater::instance()->setCacheRoot(root.path());
        QVERIFY(QFile::exists(DCFirmwareUpdater::instance()->cacheDirectory() + "/1.0.10"));

        FakeController fake;
        QVERIFY(fake.ok());
        DCFirmwareUploader loader;
        QSignalSpy done(&loader, &DCFirmwareUploader::uploadDone);
        QSignalSpy errors(&loader, &DCFirmwareUploader::error);
        loader.upload(DeviceAddress, QStringLiteral("1.0.10"));
        DCFirmwareUpdater::instance()->setCacheRoot(cache.path());
        QTRY_COMPARE(errors.count(), 1);
        QCOMPARE(errors.first().first().toString(), QStringLiteral("Firmware file not found"));
        QTRY_VERIFY(loader.findChildren<ControllerHandle*>().isEmpty());
        QCOMPARE(done.count(), 0);
        QCOMPARE(fake.received, QByteArray());
    }

    // While a load runs, the list's session to that controller holds its poll
    // rule; every end of the load gives it back: done, failed at the
    // connection, the image or the controller, interrupted by the processor
    // session's end, or the loader deleted mid-load.
    void pollHoldEndsWithTheLoad_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("file");
        QTest::newRow("done") << "done" << "1.0.12";
        QTest::newRow("connection refused") << "refused" << "1.0.12";
        QTest::newRow("missing image") << "missing" << "2.0.0";
        QTest::newRow("controller breaks off") << "breaks off" << "1.0.12";
        QTest::newRow("controller stops reading") << "stalls" << "1.0.12";
        QTest::newRow("processor session ends") << "processor" << "1.0.11";
        QTest::newRow("loader deleted mid-load") << "deleted" << "1.0.11";
    }
    void pollHoldEndsWithTheLoad()
    {
        QFETCH(QString, road);
        QFETCH(QString, file);
        DesktopControllerSim controller(QHostAddress(DeviceAddress), QStringLiteral("Desk"), QStringLiteral("3"));
        if (road == "breaks off")
            controller.setCloseAfterImageBytes(4096);
        if (road == "stalls") {
            controller.setStopReadingAfterImageBytes(4096);
            ControllerHandle::setStallLimit(300);
        }
        if (road == "processor" || road == "deleted")
            controller.setImageReadPace(2048, 20);
        QVERIFY(controller.start());
        DesktopControllerListModel list;
        const QString node = QStringLiteral("7");
        list.setProcessorNodeAddress(node);
        list.connectToDC(0, DeviceAddress, node);
        QTRY_VERIFY(list.handleFor(DeviceAddress) && list.handleFor(DeviceAddress)->isConnected());
        QPointer<ControllerHandle> session = list.handleFor(DeviceAddress);

        auto loader = std::make_unique<DCFirmwareUploader>();
        loader->setControllers(&list);
        if (road == "refused")
            loader->setPort(DEVICE_PORT + 1);
        QSignalSpy done(loader.get(), &DCFirmwareUploader::uploadDone);
        QSignalSpy errors(loader.get(), &DCFirmwareUploader::error);
        loader->upload(DeviceAddress, file);
        QCOMPARE(session->pollsHeld(), road != "missing");
        if (road == "processor" || road == "deleted") {
            QTRY_VERIFY(controller.imageBytesTaken() > 0);
            QVERIFY(session->pollsHeld());
            if (road == "deleted")
                loader.reset();
            else
                list.processorDisconnected();
        }
        if (loader) {
            QTRY_COMPARE(done.count() + errors.count(), 1);
            QCOMPARE(done.count(), road == "done" ? 1 : 0);
            QVERIFY(!loader->uploadInProgress());
        }
        if (road == "processor") {
            QVERIFY(!session);
            QVERIFY(loader->interrupted());
            // A session opened afterwards polls as usual.
            list.connectToDC(0, DeviceAddress, node);
            QTRY_VERIFY((session = list.handleFor(DeviceAddress)) && session->isConnected());
        }
        QVERIFY(session);
        QVERIFY(!session->pollsHeld());
        if (loader)
            QCOMPARE(loader->interrupted(), road == "processor");
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        QTest::newRow("no listener") << "none" << "1.0.10" << "Error in connecting to device.";
        QTest::newRow("missing image") << "" << "2.0.0" << "Firmware file not found";
        QTest::newRow("version as a path") << "" << "../../x" << "Firmware file not found";
        QTest::newRow("link in the cache") << "" << "1.0.13" << "Firmware file not found";
        QTest::newRow("hard link in the cache") << "" << "1.0.14" << "Firmware file not found";
        QTest::newRow("closed mid-transfer") << "close" << "1.0.10" << "";
    }
    void failures()
    {
        QFETCH(QString, fault);
        QFETCH(QString, file);
        QFETCH(QString, message);
        std::unique_ptr<FakeController> fake;
        if (fault != "none")
            fake = std::make_unique<FakeController>(fault == "close" ? 3000 : -1);
        DCFirmwareUploader loader;
        QSignalSpy done(&loader, &DCFirmwareUploader::uploadDone);
        QSignalSpy errors(&loader, &DCFirmwareUploader::error);
        QSignalSpy flag(&loader, &DCFirmwareUploader::uploadInProgressChanged);
        loader.upload(DeviceAddress, file);
        QTRY_COMPARE(errors.count(), 1);
        if (!message.isEmpty())
            QCOMPARE(errors.first().first().toString(), message);
        QCOMPARE(descriptorsOn(DCFirmwareUpdater::instance()->cacheDirectory()), 0);
        // Its connection gone, the loader has nothing left to report from.
        QTRY_VERIFY(loader.findChildren<ControllerHandle*>().isEmpty());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(done.count(), 0);
        QVERIFY(!loader.uploadInProgress());
        QCOMPARE(flag.last().first().toBool(), false);
    }
};

QTEST_MAIN(TstDCFirmwareUploader)
#include "tst_dcfirmwareuploader.moc"
