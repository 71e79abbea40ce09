// The controller firmware page driven like a user: the update server's image
// loaded from a row, a local file sent to the ticked controllers, and the
// button settings of a controller; and the application's file dialogs (this
// page's and Settings') closed while a window of their own is open.

#include "communication/controllerhandle.h"
#include "communication/discovercontroller.h"
#include "communication/ftpclientthread.h"
#include "controller.h"
#include "controller/devicebackup.h"
#include "desktopcontrollersim.h"
#include "ftpserverfixture.h"
#include "fwupdate/controllerloads.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "fwupdate/fwupdateuploader.h"
#include "fwupdate/dcfirmwareuploader.h"
#include "httpserverfixture.h"
#include "localfilechooser.h"
#include "model/connectedcontroller.h"
#include "model/desktopcontrollerlistmodel.h"
#include "operationends.h"
#include "pagetest.h"
#include "testsplit.h"
#include "toggleprobe.h"

#include <QQmlComponent>
#include <QQmlProperty>
#include <QQmlContext>
#include <QElapsedTimer>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <utility>

using namespace testsupport;

namespace {

const QString controllerCatalogue = QStringLiteral("/velmor-sorellan24-update/DesktopController.xml");
const QString dc11 = QStringLiteral("10.77.0.11");
const QString dc12 = QStringLiteral("10.77.0.12");
const QString dc13 = QStringLiteral("10.77.0.13");
// The title of a transfer's end to the controllers at hosts that took the image.
QString uploadedTo(const QString& hosts)
{
    return QStringLiteral("Firmware Uploaded Successfully to %1.").arg(hosts);
}
// The title of a transfer's end to host that failed.
QString failedFor(const QString& host)
{
    return QStringLiteral("Firmware Uploading Failed for %1.").arg(host);
}
// The last word of a queue in which a controller failed, and of one in which
// none failed but one was skipped.
const QString queueFailed = QStringLiteral("Firmware Uploaded Failed!");
const QString queueSkipped = QStringLiteral("Firmware Upload Skipped!");
const QString uploadedMessage = QStringLiteral(
    "Please don't reboot the controller. Follow instructions on the controller front panel to complete the firmware "
    "update process. This process might take several minutes.");
// A failed controller's line in the queue's last word: its address and why.
QString failedLine(const QString& host, const QString& reason)
{
    return failedFor(host) + QLatin1Char(' ') + reason;
}
// The queue's last word: one line for each failed controller, then those
// that took the file (none: took empty).
QString queueSummary(const QStringList& failedLines, const QString& took = QString())
{
    QString text = failedLines.join(QLatin1Char('\n'));
    if (!took.isEmpty())
        text += QStringLiteral("\nFirmware Uploaded Successfully to %1. %2").arg(took, uploadedMessage);
    return text;
}
const QString BackupSystemSet = QStringLiteral(R"(set "\\this\Node\SV\BackupSystem\f" "1")");
const int openingSearchMs = 200;
// The stall limit for controllers that stop reading for good.
const int shortStallMs = 300;

// True once the events posted before the call have been delivered.
bool drainPostedEvents()
{
    bool reached = false;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&reached] { reached = true; }, Qt::QueuedConnection);
    return QTest::qWaitFor([&reached] { return reached; }, testsupport::WaitMs);
}

QByteArray image(int size, char seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(seed + i * 13 + (i >> 8));
    return bytes;
}

QByteArray catalogue(const QStringList& versions, const HttpServerFixture& server)
{
    QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config><Brand Name=\"Velmor\">"
                                 "<Family Name=\"Sorellan24\"><Product Name=\"DesktopController\" ProductID=\"0x3\">"
                                 "<Revisions>");
    for (const QString& v : versions)
        xml += QStringLiteral("<Revision Version=\"%1\" ImageUrl=\"%2\"/>").arg(v, server.url("/dc/" + v));
    xml += QStringLiteral("</Revisions></Product></Family></Brand></Config>");
    return xml.toUtf8();
}

QString lockLine(const QString& path, const QString& value)
{
    return QStringLiteral("set \"%1\" \"%2\"").arg(path, value);
}

// The share of places along a box's bottom, left and right edges where the
// window draws the box's edge unlike the page just outside it (the lowest of
// the three): 1 when the box's whole outline shows.
double outlineShown(QQuickWindow* window, QQuickItem* box)
{
    const QImage picture = windowPicture(window).convertToFormat(QImage::Format_RGB32);
    const qreal ratio = window->devicePixelRatio();
    const QRectF r = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
    const QRect area(qRound(r.x() * ratio), qRound(r.y() * ratio), qRound(r.width() * ratio),
                     qRound(r.height() * ratio));
    const auto differs = [](QRgb a, QRgb b) {
        return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 30;
    };
    // Along an edge: does any pixel of the edge's band (two pixels either
    // side, for rounding) differ from the page a few pixels outside?
    const auto share = [&](QPoint from, QPoint step, QPoint inward, QPoint outward, int count) {
        int shown = 0;
        int places = 0;
        for (int i = 4; i < count - 4; ++i) {
            const QPoint at = from + step * i;
            const QPoint outside = at + outward * 5;
            if (!picture.rect().contains(outside))
                continue;
            ++places;
            for (int d = -2; d <= 2; ++d) {
                const QPoint in = at + inward * d;
                if (picture.rect().contains(in) && differs(picture.pixel(in), picture.pixel(outside))) {
                    ++shown;
                    break;
                }
            }
        }
        return places ? double(shown) / places : 0.0;
    };
    const QPoint down(0, 1), right(1, 0);
    const double bottom = share(area.bottomLeft(), right, -down, down, area.width());
    const double left = share(area.topLeft(), down, right, -right, area.height());
    const double rightSide = share(area.topRight(), down, -right, right, area.height());
    return std::min({bottom, left, rightSide});
}

} // namespace

// Notes how many image bytes a controller had taken.
class TakenAtMessage : public QObject
{
    Q_OBJECT
public:
    explicit TakenAtMessage(const DesktopControllerSim& sim)
        : m_sim(sim)
    {
    }
    qint64 bytes = -1;

public slots:
    void note() { bytes = m_sim.imageBytesTaken(); }

private:
    const DesktopControllerSim& m_sim;
};

// Every value a property of an object takes.
class PropertyTrail : public QObject
{
    Q_OBJECT
public:
    PropertyTrail(QObject* target, const char* name)
        : m_property(target, QString::fromLatin1(name))
    {
        m_property.connectNotifySignal(this, SLOT(note()));
    }
    QVariantList values;

public slots:
    void note() { values << m_property.read(); }

private:
    QQmlProperty m_property;
};

class TestDCFirmwarePage : public PageTest
{
    Q_OBJECT

    HttpServerFixture server;
    QTemporaryDir cache;
    QTemporaryDir files;
    std::vector<std::unique_ptr<DesktopControllerSim>> controllers;
    // The processor's FTP server: the backup's and the firmware load's.
    std::unique_ptr<FtpServer> ftp;
    DesktopControllerListModel* dcModel = nullptr;
    QQuickItem* host = nullptr;
    QQuickItem* page = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY(server.listen());
        Persistency().setValue(UPDATE_HOST, server.hostAndPort());
        DCFirmwareUpdater::instance()->setCacheRoot(cache.path());
        ControllerHandle::setStallLimit(1000);
        startPageTest();
        ftp = std::make_unique<FtpServer>(DeviceAddress, AUTHENTICATION);
        dcModel = qobject_cast<DesktopControllerListModel*>(
            shell->view->rootContext()->contextProperty(QStringLiteral("desktopController")).value<QObject*>());
        QVERIFY(dcModel);
    }

    void cleanup()
    {
        ControllerHandle::setStallLimit(1000);
        ControllerHandle::setSettleTime(ControllerHandle::SettleMs);
        ControllerHandle::setPollInterval(ControllerHandle::PollIntervalMs);
        leaveAndCheck();
        controllers.clear();
        page = host = nullptr;
    }

    // Controllers at 1.0.9 and 1.0.10, the server's newest 1.0.10: the older
    // one is offered the image, which reaches it whole, once.
    void serverImageToOneController()
    {
        server.serve(controllerCatalogue, catalogue({ "1.0.9", "1.0.10" }, server));
        server.serve("/dc/1.0.9", image(20000, 9));
        server.serve("/dc/1.0.10", image(30000, 10));
        QVERIFY(openPageWith({ { dc11, "1.0.9" }, { dc12, "1.0.10" } }));
        Told messages;

        QQuickItem* strip = item("dcfwButton");
        QTRY_VERIFY(strip->isEnabled());
        click(strip);
        QTRY_COMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Download v1.0.10"));
        QVERIFY(strip->isVisible());
        QVERIFY(!item("dcfwLoad_0")->isVisible());
        click(strip);
        QTRY_VERIFY(item("dcfwLoad_0")->isVisible());
        QCOMPARE(item("dcfwLoad_0")->property("uncheckedText").toString(), QStringLiteral("Load v1.0.10"));
        QVERIFY(item("dcfwUpToDate_1")->isVisible());
        QVERIFY(!item("dcfwLoad_1")->isVisible());
        QVERIFY(!item("dcfwUpToDate_0")->isVisible());
        QCOMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Check for Update"));
        QCOMPARE(messages.count(), 0);
        saveScreenshot(shell->view.get(), "dc_firmware_page");

        click(item("dcfwLoad_0"));
        QVERIFY(!host->property("menuEnabled").toBool());
        QTRY_COMPARE(controllers[0]->imagesReceived(), 1);
        QCOMPARE(controllers[0]->lastImage(), image(30000, 10));
        QTRY_VERIFY(dialogShows(uploadedTo(dc11)));
        QCOMPARE(shownText(), uploadedMessage);
        // The settled load's connection closes in order, with the processor
        // session still up.
        QTRY_VERIFY(controllers[0]->imageLink().closedInOrder);
        QTRY_VERIFY(!loads()->loaderFor(dc11)->findChild<ControllerHandle*>());
        QVERIFY(drainPostedEvents());
        QCOMPARE(messages.titles, QStringList{ uploadedTo(dc11) });
        QVERIFY(dialogShows(uploadedTo(dc11)));
        QCOMPARE(controllers[1]->imagesReceived(), 0);
        QVERIFY(host->property("menuEnabled").toBool());
        QVERIFY(DCFirmwareUpdater::instance()->isIdle());
        clickOk();
        QTRY_VERIFY(item("dcfwLoad_0")->isVisible());

        // The cached image gone: an error, and the page is free again.
        QFile::remove(DCFirmwareUpdater::instance()->cacheDirectory() + "/1.0.10");
        messages.clear();
        click(item("dcfwLoad_0"));
        QTRY_VERIFY(dialogShows(failedFor(dc11)));
        QCOMPARE(shownText(), QStringLiteral("Firmware file not found"));
        QVERIFY(host->property("menuEnabled").toBool());
        QVERIFY(item("dcfwLoad_0")->isVisible());
        QVERIFY(!item("dcfwRowSpinner_0")->isVisible());
        clickOk();
        QCOMPARE(messages.titles, QStringList{ failedFor(dc11) });
    }

    // A row's load against controllers that break off, stop reading or read
    // slowly: success only when the controller has the whole image, and the
    // page always comes free again.
    void rowLoadEndsHonestly_data()
    {
        QTest::addColumn<qint64>("breakAfter");
        QTest::addColumn<qint64>("stopAfter");
        QTest::addColumn<int>("pacePerTick"); // bytes per 20 ms, 0: at once
        QTest::addColumn<bool>("delivered");
        QTest::newRow("breaks off after 4096 bytes") << qint64(4096) << qint64(-1) << 0 << false;
        QTest::newRow("reads slowly, breaks off after 20000 bytes") << qint64(20000) << qint64(-1) << 2048 << false;
        QTest::newRow("stops reading after 4096 bytes") << qint64(-1) << qint64(4096) << 0 << false;
        QTest::newRow("reads slowly") << qint64(-1) << qint64(-1) << 2048 << true;
    }
    void rowLoadEndsHonestly()
    {
        QFETCH(qint64, breakAfter);
        QFETCH(qint64, stopAfter);
        QFETCH(int, pacePerTick);
        QFETCH(bool, delivered);
        const int size = 60000;
        server.serve(controllerCatalogue, catalogue({ "1.0.12" }, server));
        server.serve("/dc/1.0.12", image(size, 12));
        QVERIFY(openPageWith({ { dc11, "1.0.9" } }, [&](DesktopControllerSim& sim) {
            sim.setImageTaking(breakAfter, stopAfter, pacePerTick);
        }));
        // One that never reads again fails as well at a shorter limit.
        if (stopAfter >= 0)
            ControllerHandle::setStallLimit(shortStallMs);
        Told messages;
        // The bytes the controller had taken when the message came up.
        TakenAtMessage taken(*controllers[0]);
        messages.onTold = [&taken] { taken.note(); };
        QVERIFY(offerServerImage());

        click(item("dcfwLoad_0"));
        QVERIFY(!host->property("menuEnabled").toBool());
        QTRY_COMPARE(messages.count(), 1);
        forgetExpectedWarnings();
        QTRY_VERIFY(host->property("menuEnabled").toBool());
        QVERIFY(item("dcfwLoad_0")->isVisible());
        QVERIFY(!item("dcfwRowSpinner_0")->isVisible());
        if (delivered) {
            QTRY_VERIFY(dialogShows(uploadedTo(dc11)));
            // Little of the image was still on its way to a slow reader.
            QVERIFY2(taken.bytes >= size - 32768, qPrintable(QString::number(taken.bytes)));
            QTRY_COMPARE(controllers[0]->imagesReceived(), 1);
            QCOMPARE(controllers[0]->lastImage(), image(size, 12));
        } else {
            QTRY_VERIFY(dialogShows(failedFor(dc11)));
            QCOMPARE(controllers[0]->imagesReceived(), 0);
            if (stopAfter >= 0)
                QCOMPARE(shownText(), QStringLiteral("The controller stopped taking the firmware."));
        }
        clickOk();
        QTRY_VERIFY(!dialogUp());
    }

    // The local update's file dialog opens in the user's Documents folder,
    // not in the folder the application was started from; Cancel sends nothing.
    void localFileDialogOpensInDocuments()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY2(QFileInfo(documents).isDir(), qPrintable(documents));
        QVERIFY2(QDir::currentPath() != QDir::homePath() && QDir::currentPath() != documents,
                 qPrintable(QDir::currentPath()));
        QVERIFY(openPageWith({ { dc11, "2.0.4" } }));
        // The controllers of the case before report their closed connections meanwhile.
        forgetExpectedWarnings();
        click(rowItem("dcfwTick", dc11));
        QTRY_VERIFY(rowItem("dcfwTick", dc11)->property("checked").toBool());
        click(item("dcfwLocalUpdate"));
        QCOMPARE(folderOfOpenedFileDialog(documents, "dc_firmware_local_dialog"), documents);
        QVERIFY(host->property("menuEnabled").toBool());
        QVERIFY(!dialogUp());
        QCOMPARE(controllers[0]->imagesReceived(), 0);
    }

    // The local update through its own file dialog: the typed file goes to
    // the ticked controller whole.
    void localFileThroughTheDialog()
    {
        QVERIFY(openPageWith({ { dc11, "2.0.4" } }));
        forgetExpectedWarnings();
        click(rowItem("dcfwTick", dc11));
        QTRY_VERIFY(rowItem("dcfwTick", dc11)->property("checked").toBool());
        const QString path = writeImage("typed fw.db", image(9000, 4));
        click(item("dcfwLocalUpdate"));
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = fileDialogOnScreen()) != nullptr);
        QVERIFY(chooseInFileDialog(chooser, path));
        QTRY_VERIFY(!fileDialogOnScreen());
        QTRY_VERIFY(dialogShows(uploadedTo(dc11)));
        QCOMPARE(controllers[0]->imagesReceived(), 1);
        QCOMPARE(controllers[0]->lastImage(), image(9000, 4));
        clickOk();
        QTRY_VERIFY(!dialogUp());
        QtWarnings::forget(OffscreenDialogWarning);
    }

    // The local update's file dialog open when the processor's
    // reconfiguration replaces the page: it closes, no controller gets an
    // image, nothing is told, and the window takes clicks again.
    void localFileDialogOpenWhenThePageGoes()
    {
        QVERIFY(openPageWith({ { dc11, "2.0.4" } }));
        forgetExpectedWarnings();
        Told told;
        click(rowItem("dcfwTick", dc11));
        QTRY_VERIFY(rowItem("dcfwTick", dc11)->property("checked").toBool());
        click(item("dcfwLocalUpdate"));
        QPointer<QFileDialog> chooser;
        QTRY_VERIFY((chooser = fileDialogOnScreen()) != nullptr);
        QVERIFY(chooser->isModal());

        sim->setValue(ReconfigSv, QStringLiteral("1"));
        QTRY_COMPARE(shell->screenId(), 6);
        sim->setValue(ReconfigSv, QStringLiteral("0"));
        QTRY_VERIFY(!shell->item(QStringLiteral("reconfigDailog"))->isVisible());
        page = host = nullptr;
        QTRY_VERIFY(!chooser || !chooser->isVisible());
        QVERIFY(!fileDialogOnScreen());
        QQuickItem* current = nullptr;
        QTRY_VERIFY((current = shell->currentPage(QStringLiteral("page_6"))) != nullptr);
        QVERIFY(menuOpens(shell->view.get(), current));
        QCOMPARE(controllers[0]->imagesReceived(), 0);
        QCOMPARE(told.count(), 0);
        QtWarnings::forget(OffscreenDialogWarning);
    }

    // A file dialog closed unanswered while a window of its own runs its
    // loop (its context menu, its delete confirmation): every file dialog of
    // a page, the page replaced by the reconfiguration or the session ended.
    // The process lives, the question closes, nothing is deleted or sent,
    // and the window answers.
    void fileDialogWithItsOwnWindowOpenWhenTheQuestionCloses_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("inner");
        QTest::addColumn<bool>("reconfiguration"); // else the session ends
        for (const char* which : { "backup file", "restore file", "local firmware file", "controller file" })
            for (const char* inner : { "context menu", "delete confirmation" })
                for (bool reconfiguration : { true, false })
                    QTest::addRow("%s, %s, %s", which, inner, reconfiguration ? "reconfiguration" : "session ended")
                        << which << inner << reconfiguration;
    }
    void fileDialogWithItsOwnWindowOpenWhenTheQuestionCloses()
    {
        QFETCH(QString, which);
        QFETCH(QString, inner);
        QFETCH(bool, reconfiguration);
        // The files the dialogs list, one for each filter.
        const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        const QStringList kept{ documents.filePath(QStringLiteral("kept.back")),
                                documents.filePath(QStringLiteral("kept.db")) };
        for (const QString& file : kept)
            writeFile(file, "kept");
        QVERIFY(ftp->reset());
        Told told;

        if (which == "controller file") {
            QVERIFY(openPageWith({ { dc11, "2.0.4" } }));
            forgetExpectedWarnings();
            click(rowItem("dcfwTick", dc11));
            QTRY_VERIFY(rowItem("dcfwTick", dc11)->property("checked").toBool());
            click(item("dcfwLocalUpdate"));
        } else {
            QVERIFY(openSettingsPage());
            if (which == "backup file") {
                click(item("backupButton"));
            } else if (which == "restore file") {
                click(item("restoreButton"));
                QQuickItem* confirm = item("settingsDialog");
                QTRY_VERIFY(confirm->isVisible());
                click(findItem(confirm, QStringLiteral("dialogOkButton")));
            } else {
                click(item("fwLocalButton"));
            }
        }
        QPointer<QFileDialog> chooser;
        QTRY_VERIFY((chooser = fileDialogOnScreen()) != nullptr);
        auto* view = chooser->findChild<QListView*>(QStringLiteral("listView"));
        QVERIFY(view);
        QTRY_COMPARE(listedFolder(chooser), documents.absolutePath());
        QModelIndex file;
        QTRY_VERIFY((file = keptFileListed(view)).isValid());
        const QPoint at = view->visualRect(file).center();
        if (inner == "delete confirmation") {
            chooser->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(chooser));
            view->setFocus();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTRY_VERIFY(view->selectionModel()->isSelected(file));
        }
        const auto innerOpen = [&inner]() -> QWidget* {
            if (inner == "context menu")
                return qobject_cast<QMenu*>(QApplication::activePopupWidget());
            return messageBoxOnScreen();
        };

        // The inner window runs its loop from a queued call; while it does,
        // the question is ended from a timer. Should the inner window stay
        // up, the timer takes it down, so the case ends either way.
        bool returned = false;
        bool ended = false;
        bool takenDownHere = false;
        QElapsedTimer sinceEnd;
        QTimer watch;
        watch.setInterval(10);
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* open = innerOpen();
            if (!ended && open) {
                ended = true;
                sinceEnd.start();
                if (reconfiguration)
                    sim->setValue(ReconfigSv, QStringLiteral("1"));
                else
                    sim->dropConnections();
            } else if (ended && open && sinceEnd.elapsed() > testsupport::WaitMs) {
                takenDownHere = true;
                open->close();
            }
        });
        watch.start();
        QTimer::singleShot(0, this, [&] {
            if (inner == "context menu") {
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
                QApplication::sendEvent(view->viewport(), &event);
            } else {
                QTest::keyClick(view, Qt::Key_Delete);
            }
            returned = true;
        });
        QTRY_VERIFY(returned);
        watch.stop();
        QVERIFY2(ended, "the inner window did not open");
        QVERIFY2(!takenDownHere, "the inner window stayed open");

        page = host = nullptr;
        if (reconfiguration) {
            QTRY_COMPARE(shell->screenId(), 6);
            sim->setValue(ReconfigSv, QStringLiteral("0"));
            QTRY_VERIFY(!shell->item(QStringLiteral("reconfigDailog"))->isVisible());
        } else {
            QTRY_COMPARE(shell->screenId(), 1);
        }
        // The dialog closed and, its inner loop over, went.
        QTRY_VERIFY(!chooser);
        QVERIFY(!fileDialogOnScreen());
        QVERIFY(!messageBoxOnScreen());
        QVERIFY(!QApplication::activePopupWidget());
        // Nothing deleted, nothing asked of the processor, its FTP server or the controller.
        for (const QString& name : kept)
            QCOMPARE(readFile(name), QByteArray("kept"));
        QCOMPARE(countLines(*sim, BackupSystemSet), 0);
        QVERIFY(!Controller::instance()->deviceBackup()->isAsking());
        QCOMPARE(Controller::instance()->deviceBackup()->operation(), int(DeviceBackup::Idle));
        QVERIFY(!Controller::instance()->firmwareLoader()->loading());
        if (reconfiguration) { // the session's end stops the FTP workers
            QVERIFY(roundTrip(Controller::instance()->deviceBackup()->ftpWorker()));
            QVERIFY(roundTrip(Controller::instance()->firmwareLoader()->ftpWorker()));
        }
        QCOMPARE(ftp->commands(), QStringList());
        for (const auto& controller : controllers)
            QCOMPARE(controller->imagesReceived(), 0);
        QCOMPARE(told.count(), 0);
        // The window answers: the new page's menu opens, or the notice of
        // the lost session (which names nothing interrupted) goes on Escape.
        if (reconfiguration) {
            QQuickItem* current = nullptr;
            QTRY_VERIFY((current = shell->currentPage(QStringLiteral("page_6"))) != nullptr);
            QVERIFY(menuOpens(shell->view.get(), current));
        } else {
            QQuickItem* notice = nullptr;
            QTRY_VERIFY((notice = shell->discoveryNotice()) != nullptr);
            QCOMPARE(notice->property("messageText").toString(), QStringLiteral("Connection to Sorellan was lost!"));
            shell->view->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(shell->view.get()));
            QTest::keyClick(shell->view.get(), Qt::Key_Escape);
            QTRY_VERIFY(!notice->isVisible());
        }
        for (const QString& file : kept)
            QFile::remove(file);
        forgetExpectedWarnings();
    }

    // A chooser that goes with its dialog open says nothing as it goes (a
    // binding on its visibility would read a half-destroyed object), and
    // its dialog goes too.
    void localFileChooserGoesSilently()
    {
        auto chooser = std::make_unique<LocalFileChooser>();
        chooser->open();
        QPointer<QFileDialog> dialog;
        QTRY_VERIFY((dialog = fileDialogOnScreen()) != nullptr);
        QSignalSpy visible(chooser.get(), &LocalFileChooser::visibleChanged);
        chooser.reset();
        QCOMPARE(visible.count(), 0);
        QTRY_VERIFY(!dialog);
        QtWarnings::forget(OffscreenDialogWarning);
    }

    // A local file to a controller that stops reading: the transfer ends with
    // its failure, the connection is reset at once although the list still
    // holds the session (the controller gets nothing more on it), the session
    // ends as after any lost connection and comes back (so the controller
    // was not lost, and is not said to be), and the page is free again once
    // the queue's summary names the controller and why: the failure is told
    // once.
    void localFileToStalledController()
    {
        QVERIFY(openPageWith({ { dc11, "2.0.4" } },
                             [](DesktopControllerSim& sim) { sim.setStopReadingAfterImageBytes(4096); }));
        ControllerHandle::setStallLimit(shortStallMs);
        Told messages;
        QSignalSpy lostShown(findItem(host, QStringLiteral("dcLostDialog")), SIGNAL(visibleChanged()));
        QObject* dialog = fileDialogStandIn();
        QVERIFY(dialog);
        DesktopControllerSim::ImageLink atFailure;
        QElapsedTimer sinceFailure;
        QPointer<ControllerHandle> heldAtFailure;
        bool held = false;
        QObject scope; // ends the connection with this case
        connect(dcModel, &DesktopControllerListModel::error, &scope, [&] {
            atFailure = controllers[0]->imageLink();
            heldAtFailure = dcModel->handleFor(dc11);
            held = heldAtFailure != nullptr;
            sinceFailure.start();
        });
        click(rowItem("dcfwTick", dc11));
        const QString path = writeImage("stalled.db", image(60000, 5));
        QVERIFY(chooseLocalFile(dialog, path));
        QVERIFY(!host->property("menuEnabled").toBool());
        QTRY_VERIFY(dialogShows(queueFailed));
        forgetExpectedWarnings();
        saveScreenshot(shell->view.get(), "dc_firmware_stalled");
        QCOMPARE(shownText(), queueSummary({ failedLine(dc11, "The controller stopped taking the firmware.") }));
        QVERIFY(held);
        QTRY_VERIFY(controllers[0]->imageLink().reset);
        QVERIFY2(sinceFailure.elapsed() < 1000, qPrintable(QString::number(sinceFailure.elapsed())));
        QCOMPARE(controllers[0]->imageLink().bytesReceived, atFailure.bytesReceived);
        // That session ended; a new one comes up with the row.
        QTRY_VERIFY(!heldAtFailure);
        QTRY_VERIFY(dcModel->handleFor(dc11) && rowItem("dcfwTick", dc11));
        QVERIFY(host->property("menuEnabled").toBool());
        QCOMPARE(page->property("countOfCheckedController").toInt(), 0);
        QVERIFY(dialogShows(queueFailed));
        clickOk();
        QTRY_VERIFY(!dialogUp());
        QCOMPARE(controllers[0]->imagesReceived(), 0);
        QCOMPARE(messages.titles, QStringList{ queueFailed });
        QCOMPARE(lostShown.count(), 0);
    }

    // Two ticked controllers, the first of which answers the header late,
    // lets its kernel take the whole image and breaks off: it is reported
    // failed by its address, the second still gets the image and is
    // reported by its own result, and the queue ends on the failure.
    void tickedControllerBreakingOffAfterTakingAll()
    {
        QVERIFY(openPageWith({ { dc11, "2.0.4" }, { dc12, "2.0.4" } }));
        controllers[0]->setHeaderAnswerDelay(50);
        controllers[0]->setCloseAfterImageBytes(4096);
        controllers[0]->setBreakDelay(300);
        Told messages;
        QSignalSpy lostShown(findItem(host, QStringLiteral("dcLostDialog")), SIGNAL(visibleChanged()));
        QObject* dialog = fileDialogStandIn();
        QVERIFY(dialog);
        click(rowItem("dcfwTick", dc11));
        click(rowItem("dcfwTick", dc12));
        QSignalSpy errors(dcModel, &DesktopControllerListModel::error);
        QVERIFY(chooseLocalFile(dialog, writeImage("two.db", image(60000, 7))));

        QTRY_VERIFY(dialogShows(queueFailed));
        forgetExpectedWarnings();
        QTRY_COMPARE(controllers[1]->imagesReceived(), 1);
        QCOMPARE(controllers[1]->lastImage(), image(60000, 7));
        QCOMPARE(controllers[0]->imagesReceived(), 0);
        QTRY_COMPARE(rowItem("dcfwResult", dc12)->property("text").toString(), QStringLiteral("Uploaded Successfully!"));
        QTRY_VERIFY(host->property("menuEnabled").toBool());
        QCOMPARE(errors.count(), 1);
        QCOMPARE(shownText(), queueSummary({ failedLine(dc11, errors.first().first().toString()) }, dc12));
        saveScreenshot(shell->view.get(), "dc_firmware_queue_summary");
        clickOk();
        QTRY_VERIFY(!dialogUp());
        QCOMPARE(messages.titles, QStringList{ queueFailed });
        QCOMPARE(lostShown.count(), 0);
    }

    // A lock changed while a local file goes to the controller on its
    // session (the loading cover keeps a person from the page, so the change
    // comes as the lock button's own calls): the image arrives byte for byte,
    // the change after it, and the page then shows the controller's value.
    void lockChangedDuringLocalFile()
    {
        QVERIFY(openPageWith({ { dc11, "2.0.4" } },
                             [](DesktopControllerSim& sim) { sim.setImageReadPace(4096, 20); }));
        QObject* dialog = fileDialogStandIn();
        QVERIFY(dialog);
        click(rowItem("dcfwTick", dc11));
        const QByteArray sent = image(200000, 6);
        // Once the header is out, and again while the controller reads.
        QObject scope;
        bool changed = false;
        connect(dcModel, &DesktopControllerListModel::progressReport, &scope, [&] {
            if (!std::exchange(changed, true))
                dcModel->setMuteToDevice(dc11, QStringLiteral("1"));
        });
        QVERIFY(chooseLocalFile(dialog, writeImage("paced.db", sent)));
        QTRY_VERIFY(changed);
        QTRY_VERIFY(controllers[0]->imageBytesTaken() > 0);
        dcModel->setCurrentController(dc11);
        dcModel->setMuteToDevice(dc11, QStringLiteral("1"));
        QVERIFY(controllers[0]->imageBytesTaken() < sent.size());

        QTRY_VERIFY(dialogShows(uploadedTo(dc11)));
        QCOMPARE(controllers[0]->imagesReceived(), 1);
        QCOMPARE(controllers[0]->lastImage(), sent);
        QVERIFY(waitForLine(controllers[0]->device(), lockLine(DC_DISABLE_SPKR_MUTE, "1")));
        clickOk();
        QTRY_VERIFY(!dialogUp());
        click(item("dcfwConfigure_0"));
        QQuickItem* popup = item("buttonSettingPopup");
        QTRY_VERIFY(popup->property("opened").toBool());
        QTRY_COMPARE(text("muteLockButton", "buttonText"), QStringLiteral("Disabled"));
        click(item("buttonSettingPopupClose"));
        QTRY_VERIFY(!popup->property("opened").toBool());
    }

    // A controller renamed on the network shows its new name in its row.
    void rowFollowsRename()
    {
        QVERIFY(openPageWith({ { dc11, "2.0.4" } }));
        QTRY_COMPARE(text("dcfwName_0"), QStringLiteral("Desk 11"));
        DeviceInfo renamed;
        renamed.IPAddress = dc11;
        renamed.ClassName = TARGET_CONTROLLER_CLASS_NAME;
        renamed.InstanceName = QStringLiteral("Lobby");
        renamed.SoftwareVersion = QStringLiteral("2.0.4");
        renamed.NodeAddress = QStringLiteral("11");
        dcModel->onDeviceList({ { dc11, renamed } });
        QTRY_COMPARE(text("dcfwName_0"), QStringLiteral("Lobby"));
    }

    // A failed check is reported; a cancelled download is not.
    void updateStripFailures()
    {
        server.fail(controllerCatalogue, 404);
        QVERIFY(openPageWith({ { dc11, "1.0.9" } }));
        Told messages;
        QQuickItem* strip = item("dcfwButton");
        click(strip);
        QTRY_VERIFY(dialogShows("Firmware Download Failed!"));
        QCOMPARE(shownText(),
                 QStringLiteral("The content requested was not found in the remote server. Please contact customer care."));
        QCOMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Check for Updates"));
        QVERIFY(!item("dcfwBusy")->isVisible());
        clickOk();

        server.serve(controllerCatalogue, catalogue({ "1.0.11" }, server));
        server.serve("/dc/1.0.11", image(40000, 11), HttpServerFixture::Mode::Stall);
        click(strip);
        QTRY_COMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Download v1.0.11"));
        click(strip);
        QTRY_VERIFY(item("dcfwProgress")->isVisible());
        QCOMPARE(text("dcfwProgressTitle"), QStringLiteral("Downloading Update"));
        QVERIFY(!strip->isVisible());
        QSignalSpy engineErrors(DCFirmwareUpdater::instance(), &UpdateEngine::error);
        click(item("dcfwCancel"));
        QTRY_VERIFY(strip->isVisible());
        // The engine has ended the cancelled request, and what it posted has run.
        QTRY_COMPARE(engineErrors.count(), 1);
        QCOMPARE(engineErrors.first().first().toString(), QStringLiteral("The operation was canceled."));
        QVERIFY(drainPostedEvents());
        QCOMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Check for Updates"));
        QVERIFY(!item("dcfwProgress")->isVisible());
        QVERIFY(!dialogUp());
        // A check's failure is the strip's; a cancelled download tells nothing.
        QCOMPARE(messages.count(), 0);
        QVERIFY(!item("dcfwLoad_0")->isVisible());
    }

    // The image's download locks the page as Settings' downloads do: the
    // menu, the page dots, the master panel and the local update wait for
    // its end, and come free on every road (cancelled, broken off, done).
    void downloadLocksThePage_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("done");
        QTest::newRow("cancelled") << int(HttpServerFixture::Mode::Stall) << false;
        QTest::newRow("broken off") << int(HttpServerFixture::Mode::Truncated) << false;
        QTest::newRow("done") << int(HttpServerFixture::Mode::Paced) << true;
    }
    void downloadLocksThePage()
    {
        QFETCH(int, mode);
        QFETCH(bool, done);
        DCFirmwareUpdater::instance()->clearCache();
        server.serve(controllerCatalogue, catalogue({ "1.0.30" }, server));
        server.serve("/dc/1.0.30", image(200000, 30), HttpServerFixture::Mode(mode));
        QVERIFY(openPageWith({ { dc11, "1.0.9" } }));
        QQuickItem* panel = shell->item("masterPanel");
        QTRY_VERIFY(panel->isVisible());
        QQuickItem* strip = item("dcfwButton");
        click(strip);
        QTRY_COMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Download v1.0.30"));
        PropertyTrail menu(host, "menuEnabled");
        PropertyTrail shown(panel, "visible");
        click(strip);
        QTRY_VERIFY(!menu.values.isEmpty());
        QCOMPARE(menu.values.first(), QVariant(false));
        QCOMPARE(shown.values.value(0), QVariant(false));
        if (mode == int(HttpServerFixture::Mode::Stall)) {
            QTRY_VERIFY(item("dcfwProgress")->isVisible());
            QVERIFY(!host->property("menuEnabled").toBool());
            QVERIFY(!panel->isVisible());
            QVERIFY(!item("dcfwLocalUpdate")->isEnabled());
            QVERIFY(!findItem(host, "sorellanDCIndicator")->property("interactive").toBool());
            QMetaObject::invokeMethod(findItem(host, "toolBar"), "showMenuPressed");
            QVERIFY(!findItem(host, "cvMenuBar")->isVisible());
            click(item("dcfwCancel"));
        }
        QTRY_VERIFY(host->property("menuEnabled").toBool());
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(menu.values, (QVariantList{ false, true }));
        QVERIFY(item("dcfwLocalUpdate")->isEnabled());
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(item("dcfwLoad_0")->isVisible(), done);
        if (mode == int(HttpServerFixture::Mode::Truncated)) {
            // The cut body is told by the window.
            QTRY_VERIFY(dialogShows(QStringLiteral("Firmware Download Failed!")));
            clickOk();
            QTRY_VERIFY(!shownDialog());
        }
        forgetExpectedWarnings();
    }

    // An image downloaded before is offered by the rows of the page built
    // again: "Load v..." where it is newer, up to date where not.
    void imageOfferedWhenThePageIsBuiltAgain()
    {
        server.serve(controllerCatalogue, catalogue({ "1.0.31" }, server));
        server.serve("/dc/1.0.31", image(30000, 31));
        QVERIFY(openPageWith({ { dc11, "1.0.9" }, { dc12, "1.0.31" } }));
        QVERIFY(offerServerImage());
        shell->call("viewTransition", { 2 });
        QTRY_VERIFY(shell->currentPage(QStringLiteral("page_2")) != nullptr);
        QVERIFY(shell->waitForIdle());
        page = host = nullptr;
        QVERIFY(showFirmwarePage());
        QTRY_VERIFY(rowItem("dcfwLoad", dc11) && rowItem("dcfwLoad", dc11)->isVisible());
        QCOMPARE(rowItem("dcfwLoad", dc11)->property("uncheckedText").toString(), QStringLiteral("Load v1.0.31"));
        QTRY_VERIFY(rowItem("dcfwUpToDate", dc12) && rowItem("dcfwUpToDate", dc12)->isVisible());
        QVERIFY(!rowItem("dcfwLoad", dc12)->isVisible());
        click(rowItem("dcfwLoad", dc11));
        QTRY_VERIFY(dialogShows(uploadedTo(dc11)));
        QTRY_COMPARE(controllers[0]->imagesReceived(), 1);
        QCOMPARE(controllers[0]->lastImage(), image(30000, 31));
        clickOk();
    }

    // A download whose page is replaced goes on: the page built again shows
    // it (its bar, the lock) and its rows then offer the image.
    void downloadShownWhenThePageIsBuiltAgain()
    {
        DCFirmwareUpdater::instance()->clearCache();
        server.serve(controllerCatalogue, catalogue({ "1.0.32" }, server));
        server.serve("/dc/1.0.32", image(200000, 32), HttpServerFixture::Mode::Held);
        QVERIFY(openPageWith({ { dc11, "1.0.9" } }));
        QQuickItem* strip = item("dcfwButton");
        click(strip);
        QTRY_COMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Download v1.0.32"));
        click(strip);
        QTRY_VERIFY(item("dcfwProgress")->isVisible());
        shell->call("viewTransition", { 2 });
        QTRY_VERIFY(shell->currentPage(QStringLiteral("page_2")) != nullptr);
        QVERIFY(shell->waitForIdle());
        page = host = nullptr;
        // The host opens on this page, locked.
        shell->call("viewTransition", { 9 });
        QTRY_VERIFY((host = shell->currentPage(QStringLiteral("page_9"))) != nullptr);
        QVERIFY(shell->waitForIdle());
        QTRY_COMPARE(host->property("currentIndex").toInt(), 1);
        QTRY_VERIFY((page = findItem(host, QStringLiteral("sorellanDCFWPage"))) != nullptr);
        QVERIFY(DCFirmwareUpdater::instance()->downloadInProgress());
        QTRY_VERIFY(item("dcfwProgress")->isVisible());
        QVERIFY(!host->property("menuEnabled").toBool());
        QVERIFY(!item("dcfwLocalUpdate")->isEnabled());
        server.release();
        QTRY_VERIFY(rowItem("dcfwLoad", dc11) && rowItem("dcfwLoad", dc11)->isVisible());
        QCOMPARE(rowItem("dcfwLoad", dc11)->property("uncheckedText").toString(), QStringLiteral("Load v1.0.32"));
        QTRY_VERIFY(host->property("menuEnabled").toBool());
        QVERIFY(item("dcfwLocalUpdate")->isEnabled());
        QVERIFY(!shownDialog());
    }

    // A stalled server: the user is told, the next click checks again, and a
    // stalled download's bar starts from 0 (not the last download's 100) and
    // shows the quarter that arrived.
    void stalledServerIsReported()
    {
        DCFirmwareUpdater* dc = DCFirmwareUpdater::instance();
        dc->clearCache();
        // A catalogue that never comes whole fails as well at a shorter limit.
        dc->setNoProgressTimeout(300);
        server.serve(controllerCatalogue, QByteArray(4000, ' '), HttpServerFixture::Mode::Stall);
        QVERIFY(openPageWith({ { dc11, "1.0.9" } }));
        QQuickItem* strip = item("dcfwButton");
        QTRY_VERIFY(strip->isEnabled());
        click(strip);
        QTRY_VERIFY(dialogShows("Firmware Download Failed!"));
        QCOMPARE(shownText(),
                 QStringLiteral("Internet Connection lost. Please check your internet connection and try again."));
        clickOk();
        QTRY_VERIFY(strip->isVisible());

        // A whole download, then one of a newer version that stalls.
        // The short limit only for the requests that stall.
        dc->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        server.serve(controllerCatalogue, catalogue({ "1.0.10" }, server));
        server.serve("/dc/1.0.10", image(40000, 10));
        click(strip);
        QTRY_COMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Download v1.0.10"));
        click(strip);
        QTRY_COMPARE(dc->progress(), 100.0f);
        QTRY_VERIFY(strip->isVisible());
        server.serve(controllerCatalogue, catalogue({ "1.0.11" }, server));
        server.serve("/dc/1.0.11", image(40000, 11), HttpServerFixture::Mode::Stall);
        click(strip);
        QTRY_COMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Download v1.0.11"));
        QStringList shown;
        QQuickItem* percent = item("dcfwProgressText");
        QObject context; // The connections end with the case, also one that fails.
        connect(percent, &QQuickItem::visibleChanged, &context, [&] {
            if (percent->isVisible())
                shown << percent->property("text").toString();
        });
        // Every text it takes, kept: the watchdog ends the download soon after the quarter.
        QSignalSpy texts(percent, SIGNAL(textChanged(QString)));
        dc->setNoProgressTimeout(500);
        click(strip);
        QTRY_VERIFY(dialogShows("Firmware Download Failed!"));
        disconnect(percent, nullptr, &context, nullptr);
        QStringList taken;
        for (const auto& args : texts)
            taken << args.at(0).toString();
        QVERIFY2(taken.contains(QStringLiteral("25.00%")), qPrintable(taken.join(' ')));
        QCOMPARE(shown, QStringList{ "0.00%" });
        clickOk();
        QTRY_VERIFY(strip->isVisible());
        QCOMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Check for Updates"));
        dc->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        forgetExpectedWarnings();
    }

    // A local file to three ticked controllers, in tick order, with .12
    // breaking off: the others still served, the ticks cleared at the end,
    // and one message, the queue's summary naming .12 and why, never the
    // success message. The failed controller's session comes back
    // with its row, and once ticked again it takes the file.
    void localFileToTickedControllers_data()
    {
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QStringList>("served");
        // .12 ticked, taken back and ticked again: it moves to the end.
        QTest::newRow("failure last") << QStringList{ dc13, dc12, dc11, dc12, dc12 } << QStringList{ dc13, dc11 };
        QTest::newRow("failure in the middle") << QStringList{ dc11, dc12, dc13 } << QStringList{ dc11, dc13 };
    }
    void localFileToTickedControllers()
    {
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, served);
        QVERIFY(openPageWith({ { dc11, "2.0.4" }, { dc12, "2.0.4" }, { dc13, "2.0.4" } }));
        controllers[1]->setCloseAfterImageBytes(100);
        Told messages;
        QSignalSpy lostShown(findItem(host, QStringLiteral("dcLostDialog")), SIGNAL(visibleChanged()));
        QObject* dialog = fileDialogStandIn();
        QVERIFY(dialog);

        click(item("dcfwLocalUpdate"));
        QTRY_VERIFY(dialogShows("Please select at least one Controller."));
        clickOk();
        QCOMPARE(dialog->property("opened").toInt(), 0);

        for (const QString& ip : ticks)
            click(rowItem("dcfwTick", ip));
        QCOMPARE(page->property("countOfCheckedController").toInt(), 3);
        for (const QString& ip : { dc11, dc12, dc13 })
            QVERIFY(rowItem("dcfwTick", ip)->property("checked").toBool());

        const QString path = writeImage("controller fw.db", image(12000, 3));
        QSignalSpy errors(dcModel, &DesktopControllerListModel::error);
        QVERIFY(chooseLocalFile(dialog, path));
        QVERIFY(!host->property("menuEnabled").toBool());

        QTRY_VERIFY(dialogShows(queueFailed));
        forgetExpectedWarnings();
        QTRY_COMPARE(controllers[2]->imagesReceived(), 1);
        QTRY_COMPARE(controllers[0]->imagesReceived(), 1);
        QCOMPARE(controllers[0]->lastImage(), image(12000, 3));
        QCOMPARE(controllers[2]->lastImage(), image(12000, 3));
        QCOMPARE(controllers[1]->imagesReceived(), 0);
        QTRY_VERIFY(host->property("menuEnabled").toBool());
        QCOMPARE(page->property("countOfCheckedController").toInt(), 0);
        for (const QString& ip : { dc11, dc13 }) {
            QVERIFY(!rowItem("dcfwTick", ip)->property("checked").toBool());
            QTRY_COMPARE(rowItem("dcfwResult", ip)->property("text").toString(), QStringLiteral("Uploaded Successfully!"));
        }
        // The controller that broke off comes back at once: it was not lost.
        QTRY_VERIFY(rowItem("dcfwTick", dc12));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(shownText(), queueSummary({ failedLine(dc12, errors.first().first().toString()) }, served.join(", ")));
        clickOk();
        QTRY_VERIFY(!dialogUp());
        QCOMPARE(messages.titles, QStringList{ queueFailed });
        QCOMPARE(lostShown.count(), 0);

        // Tried again, now that it takes the whole image.
        controllers[1]->setCloseAfterImageBytes(-1);
        QTRY_VERIFY(rowItem("dcfwTick", dc12));
        QCOMPARE(dcModel->connectedController()->rowCount(), 3);
        click(rowItem("dcfwTick", dc12));
        QTRY_VERIFY(rowItem("dcfwTick", dc12)->property("checked").toBool());
        QVERIFY(chooseLocalFile(dialog, path));
        QTRY_VERIFY(dialogShows(uploadedTo(dc12)));
        QCOMPARE(shownText(), uploadedMessage);
        QCOMPARE(controllers[1]->imagesReceived(), 1);
        QCOMPARE(controllers[1]->lastImage(), image(12000, 3));
        QCOMPARE(rowItem("dcfwResult", dc12)->property("text").toString(), QStringLiteral("Uploaded Successfully!"));
        QCOMPARE(controllers[0]->imagesReceived(), 1);
        clickOk();
        QTRY_VERIFY(!dialogUp());
    }

    // The processor lost while the first of three ticked controllers takes
    // the file, or while a row loads the server's image onto it: the
    // controller's connection is reset, a queue ends there (the others get
    // nothing), and the person reads that the connection was lost, that the
    // transfer to that controller was interrupted (or, when the controller
    // had taken the image whole before its end was proven, that it was sent
    // whole and not confirmed) and, one line each, that the controllers still
    // waiting were not loaded.
    void processorLostDuringTransfer_data()
    {
        QTest::addColumn<bool>("rowLoad");
        QTest::addColumn<bool>("whole");
        QTest::newRow("a ticked controller takes a local file") << false << false;
        QTest::newRow("a row loads the server's image") << true << false;
        QTest::newRow("a ticked controller has taken a local file whole") << false << true;
        QTest::newRow("a row's controller has taken the server's image whole") << true << true;
    }
    void processorLostDuringTransfer()
    {
        QFETCH(bool, rowLoad);
        QFETCH(bool, whole);
        // The settle outlasts the case: the transfer's end is not proven.
        if (whole)
            ControllerHandle::setSettleTime(60000);
        // The notice of the loss is the one telling of these ends.
        Told told;
        if (rowLoad) {
            server.serve(controllerCatalogue, catalogue({ "1.0.13" }, server));
            server.serve("/dc/1.0.13", image(400000, 13));
        }
        QVERIFY(openPageWith({ { dc11, rowLoad ? "1.0.9" : "2.0.4" }, { dc12, "2.0.4" }, { dc13, "2.0.4" } }));
        if (!whole)
            controllers[0]->setImageReadPace(2000, 20);
        if (rowLoad) {
            QVERIFY(offerServerImage());
            click(item("dcfwLoad_0"));
        } else if (whole) {
            QObject* dialog = fileDialogStandIn();
            QVERIFY(dialog);
            for (const QString& ip : { dc11, dc12, dc13 })
                click(rowItem("dcfwTick", ip));
            QVERIFY(chooseLocalFile(dialog, writeImage("whole.db", image(400000, 9))));
        } else {
            QVERIFY(startPacedQueue({ dc11, dc12, dc13 }));
        }
        if (whole) {
            // The connection that carries the image: the list's session, or the row load's own.
            const auto carrier = [this, rowLoad]() -> ControllerHandle* {
                if (!rowLoad)
                    return dcModel->handleFor(dc11);
                DCFirmwareUploader* loader = loads()->loaderFor(dc11);
                return loader ? loader->findChild<ControllerHandle*>() : nullptr;
            };
            QTRY_VERIFY(carrier() && carrier()->imageTakenWhole());
            QCOMPARE(controllers[0]->imagesReceived(), 1);
        } else if (rowLoad) {
            QTRY_VERIFY(controllers[0]->imageBytesTaken() > 20000);
            QCOMPARE(controllers[0]->imagesReceived(), 0);
        }

        sim->dropConnections();
        QTRY_COMPARE(shell->screenId(), 1);
        QQuickItem* notice = nullptr;
        QTRY_VERIFY((notice = shell->currentPage(QStringLiteral("page_1"))) != nullptr
                    && (notice = notice->findChild<QQuickItem*>("notificationDialog")) != nullptr
                    && notice->isVisible());
        QString expected = QStringLiteral("Connection to Sorellan was lost!\n")
            + (whole ? QStringLiteral("The firmware image was sent whole to %1; its confirmation was not received.")
                     : QStringLiteral("Firmware Uploading to %1 was interrupted."))
                  .arg(dc11);
        if (!rowLoad) {
            for (const QString& waiting : { dc12, dc13 })
                expected += QStringLiteral("\nFirmware was not loaded to %1.").arg(waiting);
        }
        QCOMPARE(notice->property("messageText").toString(), expected);
        forgetExpectedWarnings();
        saveScreenshot(shell->view.get(), rowLoad ? "dc_firmware_row_load_processor_lost" : "dc_firmware_processor_lost");
        QTRY_VERIFY(controllers[0]->imageLink().reset);
        QCOMPARE(controllers[0]->imagesReceived(), whole ? 1 : 0);
        for (int other : { 1, 2 }) {
            QCOMPARE(controllers[other]->imagesReceived(), 0);
            QCOMPARE(controllers[other]->incompleteTransfers(), 0);
        }
        click(findItem(notice, QStringLiteral("dialogOkButton")));
        QTRY_VERIFY(!notice->isVisible());
        QCOMPARE(told.count(), 0);
        QVERIFY(!shell->item(QStringLiteral("operationEndDialog"))->isVisible());
        // Told once.
        QCOMPARE(Controller::instance()->reports()->takeInterruptionNotice(), QString());
    }

    // The list drops a session under its transfer (the controller was taken
    // by another processor): the person reads that its connection was lost
    // and that the transfer to it was interrupted, and the queue goes on
    // with the next controller and ends on the failure.
    void sessionDroppedByTheListDuringQueueTransfer()
    {
        QVERIFY(openPageWith({ { dc11, "2.0.4" }, { dc12, "2.0.4" } }));
        controllers[0]->setImageReadPace(2000, 20);
        Told messages;
        QVERIFY(startPacedQueue());

        controllers[0]->device().setValue(DC_CONTROLLED_NODE, QStringLiteral("99"));
        QTRY_VERIFY(dialogShows(queueFailed));
        forgetExpectedWarnings();
        QCOMPARE(shownText(),
                 queueSummary({ failedLine(dc11, QStringLiteral("Firmware Uploading to %1 was interrupted.").arg(dc11)) },
                              dc12));
        QTRY_VERIFY(controllers[0]->imageLink().reset);
        QCOMPARE(controllers[1]->imagesReceived(), 1);
        QCOMPARE(controllers[0]->imagesReceived(), 0);
        // The window's end is on top of the page's notice of the loss.
        clickOk();
        QTRY_VERIFY(!dialogUp());
        acknowledgeLost(dc11);
        QVERIFY(host->property("menuEnabled").toBool());
        QCOMPARE(messages.titles, QStringList{ queueFailed });
    }

    // Three ticked controllers; the second's session ends (it answers no
    // polls) while the first takes the file: the queue still names it, as
    // failed, and the third gets the file whole.
    void queueNamesAControllerLostOnTheWay()
    {
        ControllerHandle::setPollInterval(200);
        // The first controller reads slowly, and is not to fail on a busy machine.
        ControllerHandle::setStallLimit(ControllerHandle::DefaultStallLimitMs);
        QVERIFY(openPageWith({ { dc11, "2.0.4" }, { dc12, "2.0.4" }, { dc13, "2.0.4" } }));
        controllers[0]->setImageReadPace(2000, 20);
        Told messages;
        QObject* dialog = fileDialogStandIn();
        QVERIFY(dialog);
        for (const QString& ip : { dc11, dc12, dc13 })
            click(rowItem("dcfwTick", ip));
        const QByteArray sent = image(400000, 4);
        QVERIFY(chooseLocalFile(dialog, writeImage("three.db", sent)));
        QTRY_VERIFY(controllers[0]->imageBytesTaken() > 20000);

        controllers[1]->goSilent();
        QTRY_VERIFY(!dcModel->handleFor(dc12));
        QCOMPARE(controllers[0]->imagesReceived(), 0);
        forgetExpectedWarnings();
        acknowledgeLost(dc12);
        QTRY_VERIFY(dialogShows(queueFailed));
        QCOMPARE(shownText(),
                 queueSummary({ failedLine(dc12, "The controller is not connected") }, dc11 + ", " + dc13));
        QCOMPARE(controllers[2]->imagesReceived(), 1);
        QCOMPARE(controllers[2]->lastImage(), sent);
        QCOMPARE(controllers[0]->lastImage(), sent);
        QCOMPARE(controllers[1]->imagesReceived(), 0);
        clickOk();
        QTRY_VERIFY(!dialogUp());
        QVERIFY(host->property("menuEnabled").toBool());
        QCOMPARE(messages.titles, QStringList{ queueFailed });
    }

    // A controller busy taking a row's image answers none of the list
    // session's polls meanwhile: the session is not told lost during the
    // load, and the poll rule counts again once the load has ended.
    void rowLoadHoldsTheSessionPolls()
    {
        ControllerHandle::setPollInterval(200);
        server.serve(controllerCatalogue, catalogue({ "1.0.12" }, server));
        server.serve("/dc/1.0.12", image(60000, 12));
        QVERIFY(openPageWith({ { dc11, "1.0.9" } }, [](DesktopControllerSim& sim) {
            sim.setImageReadPace(1024, 20);
            sim.setQuietWhileTakingImage(true);
        }));
        QSignalSpy lost(dcModel, &DesktopControllerListModel::dcDisconnected);
        const QPointer<ControllerHandle> session = dcModel->handleFor(dc11);
        QVERIFY(session);
        QVERIFY(offerServerImage());

        click(item("dcfwLoad_0"));
        QTRY_VERIFY(!lost.isEmpty() || dialogShows(uploadedTo(dc11)) || dialogShows(failedFor(dc11)));
        QCOMPARE(lost.count(), 0);
        QVERIFY(dialogShows(uploadedTo(dc11)));
        QCOMPARE(controllers[0]->lastImage(), image(60000, 12));
        QVERIFY(session && dcModel->handleFor(dc11) == session.data());
        QVERIFY(!findItem(host, QStringLiteral("dcLostDialog"))->isVisible());
        clickOk();
        QTRY_VERIFY(!dialogUp());

        controllers[0]->goSilent();
        acknowledgeLost(dc11);
        forgetExpectedWarnings();
        QCOMPARE(lost.count(), 1);
    }

    // A row's load to a slow controller whose list session alone is reset
    // mid-load (it restarts its other connections while it takes the image):
    // the row leaves with the session, the load goes on over its own
    // connection, ends whole with the success message naming the
    // controller, and the page is free again.
    void rowLoadOutlivesItsRow()
    {
        server.serve(controllerCatalogue, catalogue({ "1.0.20" }, server));
        const int size = 400000;
        server.serve("/dc/1.0.20", image(size, 12));
        QVERIFY(openPageWith({ { dc11, "1.0.9" } }, [](DesktopControllerSim& sim) {
            sim.setImageReadPace(2048, 20);
            sim.setDropSessionsAfterImageBytes(20000);
        }));
        Told messages;
        QVERIFY(offerServerImage());
        // The bytes the controller had taken when its row left.
        qint64 atRowGone = -1;
        QObject scope;
        connect(dcModel->connectedController(), &QAbstractItemModel::rowsRemoved, &scope,
                [&] { atRowGone = controllers[0]->imageBytesTaken(); });

        click(item("dcfwLoad_0"));
        QVERIFY(!host->property("menuEnabled").toBool());
        QTRY_COMPARE(dcModel->connectedController()->rowCount(), 0);
        QVERIFY(!dcModel->handleFor(dc11));
        QVERIFY2(atRowGone > 0 && atRowGone < size, qPrintable(QString::number(atRowGone)));
        acknowledgeLost(dc11);
        QTRY_VERIFY(!messages.titles.isEmpty());
        forgetExpectedWarnings();
        QTRY_VERIFY(dialogShows(uploadedTo(dc11)));
        QCOMPARE(shownText(), uploadedMessage);
        saveScreenshot(shell->view.get(), "dc_firmware_row_load_without_its_row");
        QTRY_COMPARE(controllers[0]->imagesReceived(), 1);
        QCOMPARE(controllers[0]->lastImage(), image(size, 12));
        QVERIFY(host->property("menuEnabled").toBool());
        QVERIFY(shell->item("masterPanel")->isVisible());
        QVERIFY(DCFirmwareUpdater::instance()->isIdle());
        clickOk();
        QTRY_VERIFY(!dialogUp());
        QCOMPARE(messages.titles, QStringList{ uploadedTo(dc11) });
        QVERIFY(menuOpens(shell->view.get(), host));
    }

    // A row's load whose page goes while it runs (the window moved on, the
    // processor still there): the load goes on, the window tells its end
    // naming the controller, and nothing stays locked.
    void rowLoadOutlivesItsPage()
    {
        server.serve(controllerCatalogue, catalogue({ "1.0.21" }, server));
        const int size = 400000;
        server.serve("/dc/1.0.21", image(size, 12));
        QVERIFY(openPageWith({ { dc11, "1.0.9" } },
                             [](DesktopControllerSim& sim) { sim.setImageReadPace(2048, 20); }));
        QVERIFY(offerServerImage());
        // The bytes the controller had taken when the page went.
        qint64 atPageGone = -1;
        QObject scope;
        connect(page, &QObject::destroyed, &scope, [&] { atPageGone = controllers[0]->imageBytesTaken(); });
        click(item("dcfwLoad_0"));
        QTRY_VERIFY(controllers[0]->imageBytesTaken() > 20000);
        shell->call("viewTransition", { 2 });
        QQuickItem* controls = nullptr;
        QTRY_VERIFY((controls = shell->currentPage(QStringLiteral("page_2"))) != nullptr);
        page = host = nullptr;
        QTRY_VERIFY(atPageGone >= 0);
        QVERIFY2(atPageGone < size, qPrintable(QString::number(atPageGone)));

        QQuickItem* told = nullptr;
        QTRY_VERIFY((told = shell->item(QStringLiteral("operationEndDialog"))) != nullptr && told->isVisible());
        QCOMPARE(told->property("titleText").toString(), uploadedTo(dc11));
        QCOMPARE(told->property("messageText").toString(), uploadedMessage);
        saveScreenshot(shell->view.get(), "dc_firmware_row_load_told_by_window");
        QCOMPARE(controllers[0]->imagesReceived(), 1);
        QCOMPARE(controllers[0]->lastImage(), image(size, 12));
        click(findItem(told, QStringLiteral("dialogOkButton")));
        QTRY_VERIFY(!told->isVisible());
        QVERIFY(DCFirmwareUpdater::instance()->isIdle());
        QVERIFY(menuOpens(shell->view.get(), controls));
    }

    // A row's load, a queue and a download whose page is replaced while they run, by the
    // processor's reconfiguration (the window moves to Speaker Layout) or by
    // code: the end is told once, on the page then current, which is free.
    void endToldOnTheNextPage_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("reconfiguration");
        for (const char* operation : { "row load", "queue", "download" }) {
            QTest::addRow("%s, reconfiguration", operation) << operation << true;
            QTest::addRow("%s, page change", operation) << operation << false;
        }
    }
    void endToldOnTheNextPage()
    {
        QFETCH(QString, operation);
        QFETCH(bool, reconfiguration);
        const bool rowLoad = operation == "row load";
        const bool download = operation == "download";
        if (download) {
            server.serve(controllerCatalogue, catalogue({ "1.0.23" }, server));
            server.serve("/dc/1.0.23", image(40000, 23), HttpServerFixture::Mode::Stall);
        } else if (rowLoad) {
            server.serve(controllerCatalogue, catalogue({ "1.0.22" }, server));
            server.serve("/dc/1.0.22", image(400000, 22));
        }
        QVERIFY(openPageWith({ { dc11, rowLoad ? "1.0.9" : "2.0.4" }, { dc12, "2.0.4" } },
                             [](DesktopControllerSim& sim) { sim.setImageReadPace(2048, 20); }));
        Told told;
        QList<int> toldOn;
        told.onTold = [&] { toldOn << shell->screenId(); };
        if (download) {
            QQuickItem* strip = item("dcfwButton");
            QTRY_VERIFY(strip->isEnabled());
            click(strip);
            QTRY_COMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Download v1.0.23"));
            DCFirmwareUpdater::instance()->setNoProgressTimeout(3000);
            click(strip);
            QTRY_VERIFY(item("dcfwProgress")->isVisible());
        } else {
            if (rowLoad) {
                QVERIFY(offerServerImage());
                click(item("dcfwLoad_0"));
                QTRY_VERIFY(controllers[0]->imageBytesTaken() > 20000);
            } else {
                QVERIFY(startPacedQueue());
            }
            QVERIFY(!host->property("menuEnabled").toBool());
            // The busy box names the controller taking the image.
            QTRY_COMPARE(item("dcfwDialog")->property("headingText").toString(),
                         QStringLiteral("Firmware Uploading to %1.").arg(dc11));
            QVERIFY(item("dcfwDialog")->isVisible());
        }

        int next = 2;
        if (reconfiguration) {
            next = 6;
            sim->setValue(ReconfigSv, QStringLiteral("1"));
            QTRY_COMPARE(shell->screenId(), 6);
            sim->setValue(ReconfigSv, QStringLiteral("0"));
            QTRY_VERIFY(!shell->item(QStringLiteral("reconfigDailog"))->isVisible());
        } else {
            shell->call("viewTransition", { 2 });
        }
        QQuickItem* current = nullptr;
        QTRY_VERIFY((current = shell->currentPage(QStringLiteral("page_%1").arg(next))) != nullptr);
        page = host = nullptr;
        QCOMPARE(told.count(), 0);

        QQuickItem* end = shell->item(QStringLiteral("operationEndDialog"));
        QTRY_VERIFY(end->isVisible());
        const QString title = download ? QStringLiteral("Firmware Download Failed!")
                                       : uploadedTo(rowLoad ? dc11 : dc11 + ", " + dc12);
        QCOMPARE(told.titles, QStringList{ title });
        QCOMPARE(toldOn, QList<int>{ next });
        QCOMPARE(end->property("titleText").toString(), title);
        QCOMPARE(end->property("headingText").toString(), QStringLiteral("Sorellan Controller"));
        if (!download) {
            QCOMPARE(end->property("messageText").toString(), uploadedMessage);
            QCOMPARE(controllers[0]->imagesReceived(), 1);
            QCOMPARE(controllers[1]->imagesReceived(), rowLoad ? 0 : 1);
        }
        DCFirmwareUpdater::instance()->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        QVERIFY(current->property("menuEnabled").toBool());
        click(findItem(end, QStringLiteral("dialogOkButton")));
        QTRY_VERIFY(!end->isVisible());
        QCOMPARE(told.count(), 1);
        QCOMPARE(Controller::instance()->reports()->count(), 0);
        QVERIFY(DCFirmwareUpdater::instance()->isIdle());
        QVERIFY(menuOpens(shell->view.get(), current));
        // A stalled download is logged as a warning; it is expected.
        forgetExpectedWarnings();
    }

    // A queue of three slow controllers whose page the processor's
    // reconfiguration replaces, and which is built again while the queue
    // runs: it is locked with the busy box on the controller taking the file,
    // the waiting rows are busy and offer no image; a row load to a
    // controller the queue holds and a second file are refused in words.
    // Each controller gets one image, and the end is told once, naming them all.
    void queueShownOnThePageBuiltAgain()
    {
        server.serve(controllerCatalogue, catalogue({ "1.0.40" }, server));
        server.serve("/dc/1.0.40", image(30000, 40));
        QVERIFY(openPageWith({ { dc11, "1.0.9" }, { dc12, "1.0.9" }, { dc13, "1.0.9" } },
                             [](DesktopControllerSim& sim) { sim.setImageReadPace(4096, 20); }));
        QVERIFY(offerServerImage());
        Told told;
        QVERIFY(startPacedQueue({ dc11, dc12, dc13 }));

        QVERIFY(pageBuiltAgainByReconfiguration());
        // Still on the first controller: the page shows the queue as it runs.
        QCOMPARE(controllers[0]->imagesReceived(), 0);
        QTRY_VERIFY(item("dcfwDialog") && item("dcfwDialog")->isVisible());
        QCOMPARE(item("dcfwDialog")->property("headingText").toString(),
                 QStringLiteral("Firmware Uploading to %1.").arg(dc11));
        QVERIFY(!host->property("menuEnabled").toBool());
        QVERIFY(!shell->item("masterPanel")->isVisible());
        QVERIFY(!findItem(host, "sorellanDCIndicator")->property("interactive").toBool());
        for (const QString& ip : { dc11, dc12, dc13 }) {
            QTRY_VERIFY(rowItem("dcfwLoad", ip));
            QVERIFY2(!rowItem("dcfwLoad", ip)->isVisible(), qPrintable(ip));
            QVERIFY2(rowItem("dcfwRowSpinner", ip)->isVisible(), qPrintable(ip));
        }
        saveScreenshot(shell->view.get(), "dc_firmware_queue_page_built_again");

        // Where loads start, a second image to a held controller is refused.
        QVERIFY(!loads()->load(dc13, QStringLiteral("1.0.40")));
        QCOMPARE(loads()->loading(), QStringList());
        dcModel->setForFWUpload(dc12, true);
        QVERIFY(!dcModel->uploadFWFileToController(writeImage("second.db", image(5000, 2))));
        dcModel->setForFWUpload(dc12, false);
        QCOMPARE(told.titles, QStringList({ QStringLiteral("Firmware was not loaded to %1.").arg(dc13),
                                            QStringLiteral("Firmware was not loaded to %1.").arg(dc12) }));
        const QList<OperationReports::Report> refusals = Controller::instance()->reports()->reports();
        QCOMPARE(refusals.size(), 2);
        QCOMPARE(refusals.at(0).message, QStringLiteral("A local firmware update to this controller is under way. "
                                                        "Load it again once that has ended."));
        QCOMPARE(refusals.at(1).message,
                 QStringLiteral("A local firmware update is under way. Choose the file again once it has ended."));

        QTRY_COMPARE(told.count(), 3);
        QCOMPARE(told.titles.last(), uploadedTo(dc11 + ", " + dc12 + ", " + dc13));
        for (const auto& controller : controllers) {
            QCOMPARE(controller->transfersBegun(), 1);
            QCOMPARE(controller->imagesReceived(), 1);
            QCOMPARE(controller->lastImage(), image(400000, 9));
        }
        QTRY_VERIFY(host->property("menuEnabled").toBool());
        QTRY_VERIFY(!item("dcfwDialog")->isVisible());
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(dialogUp());
            clickOk();
        }
        QTRY_VERIFY(!dialogUp());
        QCOMPARE(told.count(), 3);
        // The page is free: the person reaches it, and the local update.
        click(findItem(host, QStringLiteral("sorellanDCDot_1")));
        QTRY_COMPARE(host->property("currentIndex").toInt(), 1);
        QTRY_VERIFY(item("dcfwLocalUpdate")->isEnabled());
    }

    // A row load, a queue and a download whose page is built again (the
    // processor's reconfiguration) or shown again (swiped away and back)
    // while they run: the page shows what runs, locked, the busy box up and
    // no image offered to a controller taking one; the end is told once and
    // each controller gets one image.
    void pageAgainShowsWhatRuns_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("rebuilt");
        for (const char* operation : { "row load", "queue", "download" }) {
            // The queue's page built again has a case of its own.
            if (QByteArray(operation) != "queue")
                QTest::addRow("%s, page built again", operation) << operation << true;
            QTest::addRow("%s, page shown again", operation) << operation << false;
        }
    }
    void pageAgainShowsWhatRuns()
    {
        QFETCH(QString, operation);
        QFETCH(bool, rebuilt);
        const bool rowLoad = operation == "row load";
        const bool download = operation == "download";
        server.serve(controllerCatalogue, catalogue({ "1.0.42" }, server));
        server.serve("/dc/1.0.42", image(300000, 42),
                     download ? HttpServerFixture::Mode::Stall : HttpServerFixture::Mode::Normal);
        if (download)
            DCFirmwareUpdater::instance()->clearCache();
        QVERIFY(openPageWith({ { dc11, "1.0.9" }, { dc12, "1.0.9" } },
                             [](DesktopControllerSim& sim) { sim.setImageReadPace(2048, 20); }));
        Told told;
        if (download) {
            QQuickItem* strip = item("dcfwButton");
            QTRY_VERIFY(strip->isEnabled());
            click(strip);
            QTRY_COMPARE(strip->property("uncheckedText").toString(), QStringLiteral("Download v1.0.42"));
            DCFirmwareUpdater::instance()->setNoProgressTimeout(6000);
            click(strip);
            QTRY_VERIFY(item("dcfwProgress")->isVisible());
        } else if (rowLoad) {
            QVERIFY(offerServerImage());
            click(rowItem("dcfwLoad", dc11));
            QTRY_VERIFY(controllers[0]->imageBytesTaken() > 20000);
        } else {
            QVERIFY(startPacedQueue());
        }

        if (rebuilt) {
            QVERIFY(pageBuiltAgainByReconfiguration());
        } else {
            QQmlProperty::write(host, QStringLiteral("currentIndex"), 0);
            QTRY_VERIFY(item("dcSearchDialog") == nullptr || !item("dcSearchDialog")->isVisible());
            QQmlProperty::write(host, QStringLiteral("currentIndex"), 1);
            QTRY_COMPARE(host->property("currentIndex").toInt(), 1);
        }
        QVERIFY(!host->property("menuEnabled").toBool());
        QVERIFY(!shell->item("masterPanel")->isVisible());
        QVERIFY(!findItem(host, "sorellanDCIndicator")->property("interactive").toBool());
        QCOMPARE(told.count(), 0);
        if (!download) {
            QTRY_VERIFY(item("dcfwDialog") && item("dcfwDialog")->isVisible());
            QCOMPARE(item("dcfwDialog")->property("headingText").toString(),
                     QStringLiteral("Firmware Uploading to %1.").arg(dc11));
            QTRY_VERIFY(rowItem("dcfwRowSpinner", dc11) && rowItem("dcfwRowSpinner", dc11)->isVisible());
            QVERIFY(!rowItem("dcfwLoad", dc11)->isVisible());
        }

        QTRY_COMPARE(told.count(), 1);
        const QString title = download ? QStringLiteral("Firmware Download Failed!")
                                       : uploadedTo(rowLoad ? dc11 : dc11 + ", " + dc12);
        QCOMPARE(told.titles, QStringList{ title });
        if (!download) {
            QCOMPARE(controllers[0]->transfersBegun(), 1);
            QCOMPARE(controllers[0]->imagesReceived(), 1);
            QCOMPARE(controllers[1]->transfersBegun(), rowLoad ? 0 : 1);
        }
        QTRY_VERIFY(host->property("menuEnabled").toBool());
        QTRY_VERIFY(!item("dcfwDialog")->isVisible());
        QTRY_VERIFY(dialogShows(title));
        clickOk();
        QTRY_VERIFY(!dialogUp());
        DCFirmwareUpdater::instance()->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        // A stalled download is logged as a warning; it is expected.
        forgetExpectedWarnings();
    }

    // A queue reaching a controller that a row's load holds skips it and
    // names it, with why, in its summary, titled as skipped (not failed: the
    // row load takes it); the row load ends on its own, and the controller
    // gets one image.
    void queueSkipsAControllerARowLoadHolds()
    {
        server.serve(controllerCatalogue, catalogue({ "1.0.41" }, server));
        server.serve("/dc/1.0.41", image(400000, 41));
        QVERIFY(openPageWith({ { dc11, "1.0.9" }, { dc12, "1.0.9" }, { dc13, "1.0.9" } }));
        controllers[1]->setImageReadPace(2048, 20);
        QVERIFY(offerServerImage());
        Told told;
        click(rowItem("dcfwLoad", dc12));
        QTRY_VERIFY(controllers[1]->imageBytesTaken() > 20000);
        // The row's busy box covers the page: the list is given the queue.
        for (const QString& ip : { dc11, dc12, dc13 })
            dcModel->setForFWUpload(ip, true);
        QVERIFY(dcModel->uploadFWFileToController(writeImage("small.db", image(12000, 5))));

        QTRY_COMPARE(told.count(), 2);
        QCOMPARE(controllers[1]->imagesReceived(), 1);
        QCOMPARE(controllers[1]->transfersBegun(), 1);
        QCOMPARE(controllers[1]->lastImage(), image(400000, 41));
        for (int other : { 0, 2 }) {
            QCOMPARE(controllers[other]->transfersBegun(), 1);
            QCOMPARE(controllers[other]->lastImage(), image(12000, 5));
        }
        QVERIFY(told.titles.contains(uploadedTo(dc12)));
        QVERIFY(told.titles.contains(queueSkipped));
        for (const OperationReports::Report& end : Controller::instance()->reports()->reports()) {
            if (end.title == queueSkipped)
                QCOMPARE(end.message,
                         queueSummary({ QStringLiteral("Firmware Upload Skipped for %1. A firmware load to this "
                                                       "controller from its row was under way.").arg(dc12) },
                                      dc11 + ", " + dc13));
        }
        QTRY_VERIFY(host->property("menuEnabled").toBool());
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY(dialogUp());
            clickOk();
        }
        QTRY_VERIFY(!dialogUp());
    }

    // The busy box names the controllers taking an image now through every
    // change, in any order: the queue joining a row load, that load ending
    // while the queue runs, the queue moving on, a row load starting and
    // ending while it runs, the queue's end.
    void busyBoxFollowsEveryChange()
    {
        server.serve(controllerCatalogue, catalogue({ "1.0.43" }, server));
        server.serve("/dc/1.0.43", image(60000, 43));
        QVERIFY(openPageWith({ { dc11, "1.0.9" }, { dc12, "1.0.9" }, { dc13, "1.0.9" } },
                             [](DesktopControllerSim& sim) { sim.setImageReadPace(2048, 20); }));
        QVERIFY(offerServerImage());
        QSignalSpy shown(page, SIGNAL(messageShown(QString,QString)));
        Told told;
        click(rowItem("dcfwLoad", dc13));
        QTRY_VERIFY(controllers[2]->imageBytesTaken() > 0);
        // The row's busy box covers the page: the list is given the queue.
        for (const QString& ip : { dc11, dc12 })
            dcModel->setForFWUpload(ip, true);
        QVERIFY(dcModel->uploadFWFileToController(writeImage("queue.db", image(300000, 7))));
        QTRY_COMPARE(dcModel->queueCurrent(), dc12);
        QVERIFY(loads()->load(dc11, QStringLiteral("1.0.43")));
        QTRY_VERIFY(!dcModel->queueRunning() && !loads()->busy());
        QTRY_VERIFY(!item("dcfwDialog")->isVisible());
        QStringList headings;
        for (const auto& args : qAsConst(shown)) {
            if (args.at(0).toString() == QLatin1String("dcfwupload"))
                headings << args.at(1).toString();
        }
        for (int i = 0; i < 3; ++i) {
            QTRY_VERIFY(dialogUp());
            clickOk();
        }
        QTRY_VERIFY(!dialogUp());
        const auto uploading = [](const QString& hosts) {
            return QStringLiteral("Firmware Uploading to %1.").arg(hosts);
        };
        QCOMPARE(headings, QStringList({ uploading(dc13), uploading(dc13 + ", " + dc11), uploading(dc11),
                                         uploading(dc12), uploading(dc11 + ", " + dc12), uploading(dc12) }));
        QCOMPARE(told.titles, QStringList({ uploadedTo(dc13), uploadedTo(dc11), uploadedTo(dc11 + ", " + dc12) }));
    }

    // Button settings need controller firmware 2.0.0 or later, compared as
    // numbers; each lock button asks for the opposite of what it shows.
    void buttonSettings()
    {
        QVERIFY(openPageWith({ { dc11, "1.9.9" }, { dc12, "10.0.0" } }));
        click(item("dcfwConfigure_0"));
        QTRY_VERIFY(item("dcfwDialog")->isVisible());
        QCOMPARE(item("dcfwDialog")->property("nickname").toString(), QStringLiteral("Version Compare"));
        QCOMPARE(shownText(),
                 QStringLiteral("Configuration of button is not supported by current Controller Firmware Version. "
                                "Please update!"));
        clickOk();

        click(item("dcfwConfigure_1"));
        QQuickItem* popup = item("buttonSettingPopup");
        QTRY_VERIFY(popup->property("opened").toBool());
        QVERIFY(!dialogUp());
        DeviceSimulator& sim12 = controllers[1]->device();
        const QList<QPair<const char*, QString>> locks = { { "bassMgmtLockButton", DC_DISABLE_BASSMGMT },
                                                            { "soloLockButton", DC_DISABLE_SPKR_SOLO },
                                                            { "muteLockButton", DC_DISABLE_SPKR_MUTE } };
        for (const auto& lock : locks) {
            QQuickItem* button = item(lock.first);
            QTRY_COMPARE(button->property("checked").toBool(), false);
            QCOMPARE(text(lock.first, "buttonText"), QStringLiteral("Enabled"));
            click(button);
            QVERIFY(waitForLine(sim12, lockLine(lock.second, "1")));
            QTRY_COMPARE(text(lock.first, "buttonText"), QStringLiteral("Disabled"));
        }
        click(item("bassMgmtLockButton"));
        QVERIFY(waitForLine(sim12, lockLine(DC_DISABLE_BASSMGMT, "0")));
        QTRY_COMPARE(text("bassMgmtLockButton", "buttonText"), QStringLiteral("Enabled"));
        saveScreenshot(shell->view.get(), "dc_button_settings_popup");
        // Its outline shows over the page, as dark as its face.
        QQuickItem* box = item("buttonSettingPopupBox");
        QVERIFY(box);
        const double outline = outlineShown(shell->view.get(), box);
        QVERIFY2(outline > 0.95, qPrintable(QString::number(outline)));
        QCOMPARE(controllers[0]->device().receivedLines().filter("Disabel").filter(QRegularExpression("^set")),
                 QStringList());
        click(item("buttonSettingPopupClose"));
        QTRY_VERIFY(!popup->property("opened").toBool());
    }

    // A lock button shows the controller's lock, whether the controller takes
    // a write, refuses it or ignores it, and asks for the other lock than the
    // controller's.
    void lockButtonShowsTheControllersLock_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("ignored");
        for (const char* button : {"bassMgmtLockButton", "soloLockButton", "muteLockButton"}) {
            QTest::addRow("%s, refused", button) << button << false;
            QTest::addRow("%s, ignored", button) << button << true;
        }
    }
    void lockButtonShowsTheControllersLock()
    {
        QFETCH(QString, button);
        QFETCH(bool, ignored);
        QVERIFY(openPageWith({ { dc12, "10.0.0" } }));
        click(item("dcfwConfigure_0"));
        QTRY_VERIFY(item("buttonSettingPopup")->property("opened").toBool());
        // Everything sent before has reached the controller, and its answers
        // the window, once the lock of another button is reported again.
        const bool markerIsMute = button != QLatin1String("muteLockButton");
        const auto roundTrip = [this, markerIsMute] {
            QSignalSpy marker(dcModel, markerIsMute ? &DesktopControllerListModel::controllerMuteChanged
                                                    : &DesktopControllerListModel::controllerSoloChanged);
            dcModel->setCurrentController(dc12);
            return marker.count() > 0 || marker.wait(testsupport::WaitMs);
        };
        ToggleProbe probe(shell->view.get(), controllers[0]->device(), [this, button] { return item(button); }, button,
                          roundTrip);
        probe.check(ignored);
    }

private:
    ControllerLoads* loads() const
    {
        return qobject_cast<ControllerLoads*>(
            shell->view->rootContext()->contextProperty(QStringLiteral("controllerLoads")).value<QObject*>());
    }

    // Check and download through the strip until the first row offers the image.
    bool offerServerImage()
    {
        QQuickItem* strip = item("dcfwButton");
        if (!strip || !QTest::qWaitFor([&] { return strip->isEnabled(); }, testsupport::WaitMs))
            return false;
        const auto offered = [&] { return item("dcfwLoad_0") && item("dcfwLoad_0")->isVisible(); };
        clickItem(shell->view.get(), strip);
        // An image already in the cache is offered without a download.
        if (!QTest::qWaitFor([&] { return offered()
                                         || strip->property("uncheckedText").toString().startsWith("Download v"); },
                             testsupport::WaitMs))
            return false;
        if (!offered())
            clickItem(shell->view.get(), strip);
        return QTest::qWaitFor(offered, testsupport::WaitMs);
    }

    // The processor's reconfiguration replaces the controller screen; the
    // person comes back to it: true once the firmware page is built again.
    bool pageBuiltAgainByReconfiguration()
    {
        sim->setValue(ReconfigSv, QStringLiteral("1"));
        if (!QTest::qWaitFor([this] { return shell->screenId() == 6; }, testsupport::WaitMs))
            return false;
        page = host = nullptr;
        sim->setValue(ReconfigSv, QStringLiteral("0"));
        QQuickItem* reconfig = shell->item(QStringLiteral("reconfigDailog"));
        if (!QTest::qWaitFor([reconfig] { return reconfig && !reconfig->isVisible(); }, testsupport::WaitMs))
            return false;
        shell->call("viewTransition", { 9 });
        return QTest::qWaitFor([this] {
            host = shell->currentPage(QStringLiteral("page_9"));
            page = host ? findItem(host, QStringLiteral("sorellanDCFWPage")) : nullptr;
            return page != nullptr;
        }, testsupport::WaitMs);
    }

    // The controllers at ticks ticked and a local file chosen; true once the
    // first has taken some of it and still takes more.
    bool startPacedQueue(const QStringList& ticks = { dc11, dc12 })
    {
        QObject* dialog = fileDialogStandIn();
        if (!dialog)
            return false;
        for (const QString& ip : ticks)
            click(rowItem("dcfwTick", ip));
        if (!chooseLocalFile(dialog, writeImage("paced.db", image(400000, 9))))
            return false;
        return QTest::qWaitFor([this] { return controllers[0]->imageBytesTaken() > 20000; }, testsupport::WaitMs)
            && controllers[0]->imagesReceived() == 0;
    }

    // Controllers at these addresses and versions, connected and bound, and the
    // firmware page open on them; prepare sets a controller up before it starts.
    bool openPageWith(const QList<QPair<QString, QString>>& addressAndVersion,
                      const std::function<void(DesktopControllerSim&)>& prepare = {})
    {
        if (!shell->enter(2, DeviceAddress))
            return false;
        Controller::instance()->getSoftwareVersion(); // as the discovery page does for an administrator
        if (!QTest::qWaitFor([] { return Controller::instance()->controlerSupport(); }, testsupport::WaitMs))
            return false;
        if (!QTest::qWaitFor([] { return !Controller::instance()->nodeAddress().isEmpty()
                                         && Controller::instance()->config() > 0; }, testsupport::WaitMs))
            return false;
        DeviceInfoMap found;
        for (const auto& [address, version] : addressAndVersion) {
            auto sim = std::make_unique<DesktopControllerSim>(QHostAddress(address), "Desk " + address.section('.', 3),
                                                              address.section('.', 3));
            sim->device().setValue(QStringLiteral(R"(\\this\Node\AT\Software_Version)"), version);
            if (prepare)
                prepare(*sim);
            if (!sim->start())
                return false;
            controllers.push_back(std::move(sim));
            DeviceInfo d;
            d.IPAddress = address;
            d.ClassName = TARGET_CONTROLLER_CLASS_NAME;
            d.InstanceName = "Desk " + address.section('.', 3);
            d.SoftwareVersion = version;
            d.NodeAddress = address.section('.', 3);
            found.insert(address, d);
        }
        // The controls page, which the login opens, is up before another.
        if (!QTest::qWaitFor([this] { return shell->screenId() == 2 && shell->waitForIdle(0); }, testsupport::WaitMs))
            return false;
        if (!showFirmwarePage())
            return false;

        // What the discovery page's scan and Connect buttons would do.
        dcModel->onDeviceList(found);
        for (const auto& entry : addressAndVersion)
            dcModel->connectToDC(0, entry.first, Controller::instance()->nodeAddress());
        const int rows = addressAndVersion.size();
        return QTest::qWaitFor([&] {
            return dcModel->connectedController()->rowCount() == rows
                && item(QStringLiteral("dcfwRow_%1").arg(rows - 1)) != nullptr;
        }, testsupport::WaitMs);
    }

    // The Settings page entered from the controls page.
    bool openSettingsPage()
    {
        if (!shell->enter(2, DeviceAddress))
            return false;
        Controller::instance()->getSoftwareVersion(); // as the discovery page does after a login
        if (!QTest::qWaitFor([this] { return shell->screenId() == 2 && shell->waitForIdle(0); }, testsupport::WaitMs))
            return false;
        shell->call("viewTransition", { 10 });
        return QTest::qWaitFor([this] { return (page = shell->currentPage(QStringLiteral("page_10"))) != nullptr; },
                               testsupport::WaitMs)
            && shell->waitForIdle();
    }

    // The row of a file the case made ("kept.*") in a file dialog's list.
    static QModelIndex keptFileListed(QListView* view)
    {
        QAbstractItemModel* model = view->model();
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString().startsWith(QStringLiteral("kept.")))
                return index;
        }
        return {};
    }

    // The desktop controller screen entered from the controls page, and its
    // firmware page shown.
    bool showFirmwarePage()
    {
        // The opening search finds nothing (the controllers answer no
        // broadcast): its window is shortened, the page's own scan keeps the
        // default.
        dcModel->discovery()->setScanWindow(openingSearchMs);
        shell->call("viewTransition", { 9 });
        if (!QTest::qWaitFor([&] { return (host = shell->currentPage(QStringLiteral("page_9"))) != nullptr; }, testsupport::WaitMs))
            return false;
        shell->waitForIdle();
        QQuickItem* dot = findItem(host, QStringLiteral("sorellanDCDot_1"));
        if (!dot)
            return false;
        // The discovery page's opening search has ended.
        if (!QTest::qWaitFor([&] {
                QQuickItem* search = findItem(host, QStringLiteral("dcSearchDialog"));
                return !search || !search->isVisible();
            }, testsupport::WaitMs))
            return false;
        dcModel->discovery()->setScanWindow(DeviceDiscovery::DefaultScanWindowMs);
        clickItem(shell->view.get(), dot);
        if (!QTest::qWaitFor([&] { return host->property("currentIndex").toInt() == 1; }, testsupport::WaitMs))
            return false;
        page = findItem(host, QStringLiteral("sorellanDCFWPage"));
        // The page has slid into place.
        return page && QTest::qWaitFor([&] { return qAbs(page->mapToScene(QPointF()).x() - host->mapToScene(QPointF()).x()) < 1; }, testsupport::WaitMs);
    }

    QQuickItem* item(const QString& name) const
    {
        // Dialogs and pop-ups float in the window's overlay while shown.
        QQuickItem* found = page ? findItem(page, name) : nullptr;
        return found ? found : findItem(shell->view->contentItem(), name);
    }
    // An item of the row that lists the controller at ip.
    QQuickItem* rowItem(const QString& name, const QString& ip) const
    {
        const ConnectedController* list = dcModel->connectedController();
        for (int row = 0; row < list->rowCount(); ++row) {
            if (list->data(list->index(row), ConnectedController::IPAddress).toString() == ip)
                return item(QStringLiteral("%1_%2").arg(name).arg(row));
        }
        return nullptr;
    }
    QString writeImage(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // The controller that breaks off a transfer is reported as a Qt warning.
    static void forgetExpectedWarnings() { (void)QtWarnings::none(); }
    QString text(const QString& name, const QString& child = QString()) const
    {
        QQuickItem* at = item(name);
        if (at && !child.isEmpty())
            at = findItem(at, child);
        return at ? at->property("text").toString() : QString();
    }
    void click(QQuickItem* target) const
    {
        QVERIFY(target);
        clickItem(shell->view.get(), target);
    }
    // The window's end of an operation, or else the page's own dialog, while shown.
    QQuickItem* shownDialog() const
    {
        QQuickItem* told = shell->item(QStringLiteral("operationEndDialog"));
        if (told && told->isVisible())
            return told;
        QQuickItem* dialog = item(QStringLiteral("dcfwDialog"));
        return dialog && dialog->isVisible() ? dialog : nullptr;
    }
    bool dialogUp() const { return shownDialog() != nullptr; }
    bool dialogShows(const QString& title) const
    {
        QQuickItem* dialog = shownDialog();
        return dialog && dialog->property("titleText").toString() == title;
    }
    QString shownText() const
    {
        QQuickItem* dialog = shownDialog();
        return dialog ? dialog->property("messageText").toString() : QString();
    }
    // "Load from file" and the stand-in file dialog's answer: path.
    bool chooseLocalFile(QObject* dialog, const QString& path) const
    {
        const int opened = dialog->property("opened").toInt();
        click(item(QStringLiteral("dcfwLocalUpdate")));
        if (!QTest::qWaitFor([&] { return dialog->property("opened").toInt() == opened + 1; }, testsupport::WaitMs))
            return false;
        dialog->setProperty("fileUrls", QVariantList{ QUrl::fromLocalFile(path) });
        QMetaObject::invokeMethod(dialog, "accepted");
        return true;
    }
    void clickOk() const
    {
        QQuickItem* dialog = shownDialog();
        QVERIFY(dialog);
        click(findItem(dialog, QStringLiteral("dialogOkButton")));
    }
    // The shell's notice that the session with ip was lost, acknowledged.
    void acknowledgeLost(const QString& ip) const
    {
        QQuickItem* lost = findItem(host, QStringLiteral("dcLostDialog"));
        QVERIFY(lost);
        QTRY_VERIFY(lost->isVisible());
        QCOMPARE(lost->property("messageText").toString(),
                 QStringLiteral("Connection to Sorellan Controller - %1 was lost!").arg(ip));
        click(findItem(lost, QStringLiteral("dialogOkButton")));
        QTRY_VERIFY(!lost->isVisible());
    }

    static QStringList titles(const QSignalSpy& messages)
    {
        QStringList out;
        for (const auto& args : messages)
            out << args.at(1).toString();
        return out;
    }

    // The file dialog replaced by one that records open() and is accepted by hand.
    QObject* fileDialogStandIn()
    {
        auto* component = new QQmlComponent(shell->view->engine(), page);
        component->setData("import QtQuick 2.12\n"
                           "QtObject { property var fileUrls: []; property int opened: 0;"
                           " signal accepted(); function open() { opened += 1 } }",
                           QUrl());
        QObject* dialog = component->create();
        if (!dialog)
            return nullptr;
        dialog->setParent(page);
        page->setProperty("fileDialog", QVariant::fromValue(dialog));
        return dialog;
    }
};

SORELLAN_TEST_MAIN(TestDCFirmwarePage)
#include "tst_dcfirmwarepage.moc"
