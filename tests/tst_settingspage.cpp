// The Settings page driven like a user: updates from a local update server,
// the firmware load onto the processor's FTP server, the master password and
// the backup against the simulated processor.

#include "backupdialogs.h"
#include "controller.h"
#include "communication/ftpclientthread.h"
#include "controller/devicebackup.h"
#include "ftpserverfixture.h"
#include "fwupdate/applicationupdater.h"
#include "fwupdate/firmwareupdater.h"
#include "fwupdate/fwupdateuploader.h"
#include "httpserverfixture.h"
#include "operationends.h"
#include "firmwareoffer.h"
#include "pagetest.h"
#include "testsplit.h"
#include "presetlines.h"
#include "svdefaults_backup.h"

#include <QPointer>
#include <QQmlContext>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QQmlExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>

using namespace testsupport;

namespace {

const QString Catalogue = QStringLiteral("/velmor-sorellan24-update-test/updateSorellan.xml");
const QString FirmwareImagePath = QStringLiteral("/images/firmware.tar");
const QString InstallerPath = QStringLiteral("/images/installer.dmg");
const QString BackupSystemSet = QStringLiteral(R"(set "\\this\Node\SV\BackupSystem\f" "1")");
const QString ShutdownSet = QStringLiteral(R"(set "\\this\Node\SV\Shutdown\$" "1")");
const QString GeneratorSv = QStringLiteral(R"(\\this\Config\SignalGenerator\SV\SignalGeneratorEnable)");
const QString MasterPasswordSv = QStringLiteral(R"(\\this\Node\SV\MasterPassword)");

QByteArray bytes(int size, char seed)
{
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char(seed + i * 7 + (i >> 10));
    return data;
}

// The processor's newest firmware and the newest Mac installer, as the update
// server lists them.
QByteArray catalogue(const QString& firmware, const QString& firmwareUrl, const QString& application,
                     const QString& installerUrl)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Config><Brand Name=\"Velmor\">"
                          "<Family Name=\"Tessaline\">"
                          "<Product Name=\"Sorellan24\" ProductID=\"0x1\"><Revisions>"
                          "<Revision Version=\"1.0.0\" ImageUrl=\"%2\" SpecialPostInstructions=\"old\"/>"
                          "<Revision Version=\"%1\" ImageUrl=\"%2\" SpecialPostInstructions=\"notes\"/>"
                          "</Revisions></Product>"
                          "<Product Name=\"Sorellan24\" ProductID=\"0x2\"><Revisions>"
                          "<Revision Version=\"%3\" Platform=\"Mac\" ReleaseDate=\"2026\" ReleaseNote=\"n\" ImageUrl=\"%4\"/>"
                          "</Revisions></Product>"
                          "</Family></Brand></Config>")
        .arg(firmware, firmwareUrl.toHtmlEscaped(), application, installerUrl.toHtmlEscaped())
        .toUtf8();
}

} // namespace

class TestSettingsPage : public PageTest
{
    Q_OBJECT
private:
    std::unique_ptr<FtpServer> ftp;
    std::unique_ptr<BackupPacker> packer;
    HttpServerFixture http;
    QTemporaryDir local;
    ScriptedDialogs* dialogs = nullptr;
    QQuickItem* page = nullptr;
    QByteArray archive;
    int launches = 0;
    int quits = 0;

    QQuickItem* pageItem(const QString& name) const { return findItem(page, name); }
    // The window's end of an operation while shown, else the page's dialog.
    QQuickItem* dialog() const
    {
        QQuickItem* told = shell->item(QStringLiteral("operationEndDialog"));
        return told && told->isVisible() ? told : pageItem("settingsDialog");
    }
    QString dialogText(const QString& part) const
    {
        return findItem(dialog(), part)->property("text").toString();
    }
    bool dialogShown() const { return dialog()->isVisible(); }
    bool shown(const QString& name) const { return pageItem(name) && pageItem(name)->isVisible(); }
    // How far a label's words stand out from what is behind them as drawn:
    // the luminance ratio of the most distinct pixel of the words' area to
    // its commonest one.
    double labelContrast(QQuickItem* label) const
    {
        const qreal ratio = shell->view->devicePixelRatio();
        // Where the words are drawn (centred), not the frame around them.
        const qreal w = std::min(label->width(), label->property("contentWidth").toReal());
        const qreal h = std::min(label->height(), label->property("contentHeight").toReal());
        const QRectF area = label->mapRectToScene(
            QRectF((label->width() - w) / 2, (label->height() - h) / 2, w, h).adjusted(1, 1, -1, -1));
        const QImage picture = windowPicture(shell->view.get())
                                   .copy(QRect(qRound(area.x() * ratio), qRound(area.y() * ratio),
                                               qRound(area.width() * ratio), qRound(area.height() * ratio)))
                                   .convertToFormat(QImage::Format_RGB32);
        const auto luminance = [](QRgb c) {
            const auto channel = [](int v) {
                const double s = v / 255.0;
                return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
            };
            return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
        };
        QHash<QRgb, int> counts;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ++counts[picture.pixel(x, y)];
        if (counts.isEmpty())
            return 0;
        QRgb behind = counts.constBegin().key();
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            if (it.value() > counts.value(behind))
                behind = it.key();
        const double back = luminance(behind);
        double best = 1;
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it) {
            const double l = luminance(it.key());
            best = std::max(best, (std::max(l, back) + 0.05) / (std::min(l, back) + 0.05));
        }
        return best;
    }
    QString buttonText(const QString& prefix) const
    {
        return pageItem(prefix + "UpdaterStrip")->property("buttonText").toString();
    }
    void click(const QString& name) { clickItem(shell->view.get(), pageItem(name)); }
    void clickDialog(QQuickItem* box, const QString& button)
    {
        QTRY_VERIFY(box->isVisible() && findItem(box, button)->isVisible());
        clickItem(shell->view.get(), findItem(box, button));
    }

    void serve(const QString& firmware, const QString& application, HttpServerFixture::Mode imageMode
                                                                     = HttpServerFixture::Mode::Normal)
    {
        http.serve(Catalogue, catalogue(firmware, http.url(FirmwareImagePath), application, http.url(InstallerPath)));
        http.serve(FirmwareImagePath, bytes(600000, 3), imageMode);
        http.serve(InstallerPath, bytes(400000, 5), imageMode);
    }

    // The page entered from the controls screen.
    void openPage()
    {
        if (shell->screenId() < 2) {
            QVERIFY(shell->enter(2, DeviceAddress));
            // As the discovery page does after a login.
            Controller::instance()->getSoftwareVersion();
            QTRY_COMPARE(shell->screenId(), 2);
        } else if (shell->screenId() == 10) {
            shell->call("viewTransition", { 2 });
            QTRY_COMPARE(shell->screenId(), 2);
        }
        QVERIFY(shell->waitForIdle());
        shell->call("viewTransition", { 10 });
        QTRY_VERIFY((page = shell->currentPage("page_10")) != nullptr);
        QVERIFY(shell->waitForIdle());
        QTRY_COMPARE(propertyOf(page, "fwCurrentVersion", "text").toString(), QStringLiteral("1.2.0"));
    }

    // A check from the firmware strip's button, up to its end.
    void checkFirmware()
    {
        QCOMPARE(buttonText("firmware"), QStringLiteral("Check for Updates"));
        click("fwButton");
        QTRY_VERIFY(FirmwareUpdater::instance()->isIdle() && !shown("fwBusy"));
    }

    // The failures a case provokes are logged as warnings; they are expected.
    static void forgetExpectedWarnings() { (void)QtWarnings::none(); }

    // A local image loaded from "Local Firmware Update" onto an FTP server
    // that takes it slowly, until the server has its STOR command.
    void startSlowLocalLoad(const QString& name, const QByteArray& image)
    {
        const QString file = local.filePath(name);
        writeFile(file, image);
        QQuickItem* strip = pageItem("firmwareUpdaterStrip");
        QQmlExpression pick(qmlContext(strip), strip,
                            QStringLiteral("chooseFile = function() { return \"%1\" }")
                                .arg(QUrl::fromLocalFile(file).toString()));
        pick.evaluate();
        QVERIFY(!pick.hasError());
        QVERIFY(ftp->reset());
        QVERIFY(ftp->command("slow STOR"));
        click("fwLocalButton");
        QTRY_VERIFY(!ftp->commands("STOR").isEmpty());
    }

    // Escape, where the keyboard is (a file dialog of an earlier case may
    // have taken it from the window).
    void pressEscape()
    {
        shell->view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(shell->view.get()));
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
    }

    // The page replaced while an operation runs: by the processor's
    // reconfiguration (the window moves to Speaker Layout) or by code (to the
    // controls); the screen then current.
    int replacePage(bool reconfiguration)
    {
        if (!reconfiguration) {
            shell->call("viewTransition", { 2 });
            return 2;
        }
        sim->setValue(ReconfigSv, QStringLiteral("1"));
        if (!QTest::qWaitFor([this] { return shell->screenId() == 6; }, testsupport::WaitMs))
            return -1;
        sim->setValue(ReconfigSv, QStringLiteral("0"));
        QQuickItem* reconfiguring = shell->item(QStringLiteral("reconfigDailog"));
        if (!QTest::qWaitFor([reconfiguring] { return !reconfiguring->isVisible(); }, testsupport::WaitMs))
            return -1;
        return 6;
    }

    // "Local Firmware Update" through its file dialog: the dialog opens in
    // Documents, the name of a file it lists there is typed and Open clicked,
    // and the dialog goes.
    void loadLocalFileThroughTheDialog(const QString& name)
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        click("fwLocalButton");
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = fileDialogOnScreen()) != nullptr);
        QTRY_COMPARE(listedFolder(chooser), documents);
        QVERIFY(chooseInFileDialog(chooser, name));
        QTRY_VERIFY(!fileDialogOnScreen());
        QVERIFY(!messageBoxOnScreen());
        QtWarnings::forget(OffscreenDialogWarning);
    }

    // The processor's FTP server, and its packing of a backup into it.
    void startFtpServer()
    {
        packer.reset();
        ftp.reset();
        ftp = std::make_unique<FtpServer>(DeviceAddress, AUTHENTICATION);
        packer = std::make_unique<BackupPacker>(sim.get(), ftp->root());
        // The archive the processor packed last.
        connect(packer.get(), &BackupPacker::packed, this, [this](const QString& path) { archive = readFile(path); });
    }

private slots:
    void initTestCase()
    {
        sim = startSimulator();
        startFtpServer();
        QVERIFY(http.listen());
        Persistency().setValue(UPDATE_HOST, http.hostAndPort());
        ApplicationUpdater::instance()->setInstallerLauncher([this](const QUrl&) {
            ++launches;
            return true;
        });
        ApplicationUpdater::instance()->setQuitAction([this] { ++quits; });
        openShell();
        dialogs = new ScriptedDialogs;
        Controller::instance()->deviceBackup()->setFileDialogs(std::unique_ptr<BackupFileDialogs>(dialogs));
        Controller::instance()->deviceBackup()->setRestartDelay(300);
        // No pause before each backup request; the worker starts with the first session.
        Controller::instance()->deviceBackup()->ftpWorker()->setPacingMs(0);
    }

    void init()
    {
        // Each case starts with idle updaters (opening the page keeps what runs).
        FirmwareUpdater::instance()->resetAll();
        ApplicationUpdater::instance()->resetAll();
        FirmwareUpdater::instance()->clearCache();
        ApplicationUpdater::instance()->clearCache();
        serve(QStringLiteral("1.2.0"), QStringLiteral("1.2.13"));
        openPage();
        settleAndClear(*sim);
    }

    void cleanup()
    {
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    void cleanupTestCase() { leaveAndCheck(); }

    void firmwareUpToDateOnlyWhenAskedHere()
    {
        saveScreenshot(shell->view.get(), "settings_idle");
        // A check started elsewhere leaves the strip as it is.
        QSignalSpy answered(FirmwareUpdater::instance(), &UpdateEngine::latestVersionWithUrl);
        FirmwareUpdater::instance()->checkForUpdate();
        QVERIFY(answered.wait(testsupport::WaitMs));
        QTest::qWait(100);
        QVERIFY(!shown("fwUpToDate"));
        QVERIFY(shown("fwButton"));

        checkFirmware();
        QTRY_VERIFY(shown("fwUpToDate"));
        QCOMPARE(pageItem("fwUpToDateText")->property("text").toString(), QStringLiteral("Device Firmware is up to date."));
        QVERIFY(!shown("fwButton"));
        QVERIFY(!dialogShown());
        saveScreenshot(shell->view.get(), "settings_uptodate");
    }

    // A newer version (newer as a number, not as text) is downloaded with
    // progress and loaded onto the processor; the first load fails at the
    // server, the second on the same page succeeds and restarts the processor.
    void firmwareDownloadedAndLoaded()
    {
        serve(QStringLiteral("1.10.0"), QStringLiteral("1.2.13"), HttpServerFixture::Mode::Chunked);
        checkFirmware();
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Download v1.10.0"));
        QVERIFY(shown("fwButton"));

        QVector<float> progress;
        connect(FirmwareUpdater::instance(), &UpdateEngine::progressChanged, this,
                [&progress](float p) { progress << p; });
        click("fwButton");
        QTRY_VERIFY(shown("fwProgress"));
        QVERIFY(!page->property("menuEnabled").toBool());
        QVERIFY(!pageItem("backupButton")->isEnabled());
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Load v1.10.0"));
        QTRY_VERIFY(shown("fwButton"));
        QVERIFY(!shown("fwProgress"));
        QVERIFY(page->property("menuEnabled").toBool());
        QVERIFY(!progress.isEmpty());
        for (float p : progress)
            QVERIFY(p >= 0 && p <= 100);
        disconnect(FirmwareUpdater::instance(), &UpdateEngine::progressChanged, this, nullptr);

        // The server refuses the image: the failure is shown once the load ends.
        QVERIFY(ftp->command("refuse STOR"));
        click("fwButton");
        QTRY_VERIFY(shown("fwWarning"));
        QVERIFY(!page->property("menuEnabled").toBool());
        // An updater error meanwhile does not unlock the page.
        QMetaObject::invokeMethod(FirmwareUpdater::instance(), "error", Q_ARG(QString, QStringLiteral("lost")));
        QVERIFY(!page->property("menuEnabled").toBool());
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"), QStringLiteral("Firmware Uploaded Failed!"));
        QVERIFY(page->property("menuEnabled").toBool());
        QVERIFY(!shown("fwWarning"));
        QCOMPARE(buttonText("firmware"), QStringLiteral("Check for Updates"));
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        // The partial image is taken off the processor (there is none: a warning).
        QTRY_VERIFY(!ftp->commands("DELE").isEmpty());
        // The removal's failure has arrived once the loader's worker answers.
        QVERIFY(roundTrip(Controller::instance()->firmwareLoader()->ftpWorker()));
        forgetExpectedWarnings();

        // Again: the image is in the cache now.
        QVERIFY(ftp->command("clear"));
        checkFirmware();
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Load v1.10.0"));
        click("fwButton");
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"), QStringLiteral("Firmware Uploaded Successfully!"));
        QCOMPARE(ftp->read(QStringLiteral("updCorvaneTar")), bytes(600000, 3));
        QVERIFY(!sim->receivedLines().contains(ShutdownSet));
        clickDialog(dialog(), "dialogOkButton");
        QVERIFY(waitForLine(*sim, ShutdownSet));
        QTRY_COMPARE(shell->screenId(), 1);
        QCOMPARE(countLines(*sim, ShutdownSet), 1);
    }

    // The firmware offer made when the processor's version arrives: "Update"
    // opens this page, whose firmware strip checks again by itself and offers
    // the download, with no click on "Check for Updates".
    void firmwareOfferOpensTheDownload()
    {
        serve(QStringLiteral("1.10.0"), QStringLiteral("1.2.13"));
        shell->call("viewTransition", { 2 });
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(shell->waitForIdle());
        // The offer as the start-up check's answer to the processor's version.
        QQuickItem* offer = firmwareOfferAsAtLogin(*shell);
        QVERIFY(offer);
        QCOMPARE(offer->property("headingText").toString(), QStringLiteral("Firmware Update Available"));
        QCOMPARE(findItem(offer, "dialogOkButton")->property("uncheckedText").toString(), QStringLiteral("Update"));
        clickDialog(offer, "dialogOkButton");
        QTRY_COMPARE(shell->screenId(), 10);
        QTRY_VERIFY((page = shell->currentPage("page_10")) != nullptr);
        QVERIFY(shell->waitForIdle());
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Download v1.10.0"));
        QTRY_VERIFY(shown("fwButton"));
        QVERIFY(!shown("fwBusy"));
        saveScreenshot(shell->view.get(), "settings_after_firmware_offer");
        QVERIFY(!offer->isVisible());
    }

    // A file picked on disk goes to the processor as it is. The page is
    // locked meanwhile, as for the cached image: its end is told here. The
    // success's OK restarts the processor, so Escape leaves it up.
    void localFileLoaded()
    {
        startSlowLocalLoad(QStringLiteral("my image.tar"), bytes(70000, 9));
        QTRY_VERIFY(shown("fwWarning"));
        QVERIFY(!page->property("menuEnabled").toBool());
        // The menu does not open.
        QMetaObject::invokeMethod(pageItem("toolBar"), "showMenuPressed");
        QVERIFY(!propertyOf(page, "cvMenuBar", "visible").toBool());
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"), QStringLiteral("Firmware Uploaded Successfully!"));
        QVERIFY(page->property("menuEnabled").toBool());
        QVERIFY(!shown("fwWarning"));
        QCOMPARE(ftp->read(QStringLiteral("updCorvaneTar")), bytes(70000, 9));
        QVERIFY(ftp->command("clear"));
        // Its OK restarts the processor: Escape does not take it.
        pressEscape();
        QVERIFY(sessionRoundTrip());
        QVERIFY(!sim->receivedLines().contains(ShutdownSet));
        QVERIFY(dialogShown());
        QCOMPARE(shell->screenId(), 10);
        clickDialog(dialog(), "dialogOkButton");
        QVERIFY(waitForLine(*sim, ShutdownSet));
        QTRY_COMPARE(shell->screenId(), 1);
    }

    // One processor load at a time: while a local file loads, the strip's
    // check and the firmware offer's download start nothing, and a second
    // load asked of the loader is refused with words; the first's end is
    // told and unlocks the page, its image stored whole.
    void noSecondLoadWhileOneRuns()
    {
        serve(QStringLiteral("1.10.0"), QStringLiteral("1.2.13"));
        startSlowLocalLoad(QStringLiteral("first image.tar"), bytes(70000, 6));
        QTRY_VERIFY(shown("fwWarning"));
        QVERIFY(shown("fwButton"));
        QVERIFY(!pageItem("fwButton")->isEnabled());
        QVERIFY(!pageItem("fwLocalButton")->isEnabled());
        const int asked = http.requests().size();
        QVERIFY(QMetaObject::invokeMethod(shell->root(), "downloadFWFromCloud"));
        QVERIFY(!shown("fwBusy"));
        QVERIFY(!shown("fwProgress"));
        QVERIFY(!Controller::instance()->firmwareLoader()->upload(QStringLiteral("1.10.0")));
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogMessage"), FwUpdateUploader::refusedText());
        QVERIFY(!page->property("menuEnabled").toBool());
        QTRY_COMPARE(dialogText("dialogTitle"), QStringLiteral("Firmware Uploaded Successfully!"));
        QVERIFY(page->property("menuEnabled").toBool());
        QCOMPARE(http.requests().size(), asked);
        QCOMPARE(ftp->commands("STOR").size(), 1);
        QCOMPARE(ftp->read(QStringLiteral("updCorvaneTar")), bytes(70000, 6));
        QVERIFY(pageItem("fwButton")->isEnabled());
        QVERIFY(ftp->command("clear"));
        clickDialog(dialog(), "dialogOkButton");
        QVERIFY(waitForLine(*sim, ShutdownSet));
        QTRY_COMPARE(shell->screenId(), 1);
        forgetExpectedWarnings();
    }

    // The processor lost while its firmware loads: the load ends, its partial
    // image is taken off the processor, and the notice of the loss names it.
    void processorLostDuringFirmwareLoad()
    {
        startSlowLocalLoad(QStringLiteral("long image.tar"), bytes(400000, 4));
        QTRY_VERIFY(QFileInfo(ftp->path(QStringLiteral("updCorvaneTar"))).size() > 0);

        sim->dropConnections();
        QTRY_COMPARE(shell->screenId(), 1);
        QQuickItem* notice = nullptr;
        QTRY_VERIFY((notice = shell->discoveryNotice()) != nullptr);
        QCOMPARE(notice->property("messageText").toString(),
                 QStringLiteral("Connection to Sorellan was lost!\nFirmware Uploading to %1 was interrupted.")
                     .arg(DeviceAddress));
        QTRY_VERIFY(!ftp->commands("DELE").isEmpty());
        QTRY_VERIFY(!QFile::exists(ftp->path(QStringLiteral("updCorvaneTar"))));
        QVERIFY(!Controller::instance()->firmwareLoader()->loading());
        QVERIFY(ftp->command("clear"));
        pressEscape();
        QTRY_VERIFY(!notice->isVisible());
        forgetExpectedWarnings();
    }

    // "Local Firmware Update" opens its file dialog in the user's Documents
    // folder, not in the folder the application was started from; Cancel
    // loads nothing.
    void localFileDialogOpensInDocuments()
    {
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QVERIFY2(QFileInfo(documents).isDir(), qPrintable(documents));
        QVERIFY2(QDir::currentPath() != QDir::homePath() && QDir::currentPath() != documents,
                 qPrintable(QDir::currentPath()));
        click("fwLocalButton");
        QCOMPARE(folderOfOpenedFileDialog(documents, "settings_local_firmware_dialog"), documents);
        QVERIFY(!shown("fwWarning"));
        QVERIFY(!shown("fwLocalBusy"));
        QVERIFY(!dialogShown());
    }

    // Every dialog of the page, open when the processor's reconfiguration
    // replaces the page: it closes, nothing the person did not choose starts,
    // and the window takes clicks again.
    void dialogOpenWhenThePageGoes_data()
    {
        QTest::addColumn<QString>("which");
        for (const char* which : { "backup file", "overwrite question", "restore file", "local firmware file" })
            QTest::newRow(which) << which;
    }
    void dialogOpenWhenThePageGoes()
    {
        QFETCH(QString, which);
        DeviceBackup* backup = Controller::instance()->deviceBackup();
        // The application's own dialogs, as a person meets them.
        backup->setFileDialogs(nullptr);
        const auto scripted = qScopeGuard([this, backup] {
            dialogs = new ScriptedDialogs;
            backup->setFileDialogs(std::unique_ptr<BackupFileDialogs>(dialogs));
        });
        const QString kept = local.filePath(QStringLiteral("kept.back"));
        writeFile(kept, "kept");
        QVERIFY(ftp->reset());
        Told told;

        QWidget* open = nullptr;
        if (which == "backup file" || which == "overwrite question") {
            click("backupButton");
            QFileDialog* chooser = nullptr;
            QTRY_VERIFY((chooser = fileDialogOnScreen()) != nullptr);
            open = chooser;
            if (which == "overwrite question") {
                QVERIFY(chooseInFileDialog(chooser, local.filePath(QStringLiteral("kept"))));
                QMessageBox* question = nullptr;
                QTRY_VERIFY((question = messageBoxOnScreen()) != nullptr);
                QVERIFY(question->text().contains(QStringLiteral("kept.back")));
                open = question;
            }
        } else if (which == "restore file") {
            click("restoreButton");
            clickDialog(dialog(), "dialogOkButton");
            QTRY_VERIFY((open = fileDialogOnScreen()) != nullptr);
        } else {
            click("fwLocalButton");
            QTRY_VERIFY((open = fileDialogOnScreen()) != nullptr);
        }
        const QPointer<QWidget> shown(open);
        QVERIFY(shown->isModal());

        QCOMPARE(replacePage(true), 6);
        QTRY_VERIFY(!shown || !shown->isVisible());
        QVERIFY(!fileDialogOnScreen());
        QVERIFY(!messageBoxOnScreen());
        QVERIFY(menuOpens(shell->view.get(), shell->currentPage(QStringLiteral("page_6"))));
        // Nothing started: no packing asked of the processor, nothing on its
        // FTP server, the kept file as it was, nothing to tell.
        QVERIFY(sessionRoundTrip());
        QCOMPARE(countLines(*sim, BackupSystemSet), 0);
        QCOMPARE(backup->operation(), int(DeviceBackup::Idle));
        QVERIFY(!backup->isAsking());
        QVERIFY(!Controller::instance()->firmwareLoader()->loading());
        QVERIFY(roundTrip(backup->ftpWorker()));
        QVERIFY(roundTrip(Controller::instance()->firmwareLoader()->ftpWorker()));
        QCOMPARE(ftp->commands(), QStringList());
        QCOMPARE(readFile(kept), QByteArray("kept"));
        QCOMPARE(told.count(), 0);
        QtWarnings::forget(OffscreenDialogWarning);
    }

    // A typed name that names no file: the dialog takes it without a box of
    // its own (an event loop in the window's thread), and the operation says
    // in words that the file cannot be read; nothing reaches the processor.
    void nameOfNoFileToldInWords_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("told"); // a part of the message
        QTest::newRow("restore file") << "restore file" << "does not exist";
        QTest::newRow("local firmware file") << "local firmware file" << "Error in reading content.";
    }
    void nameOfNoFileToldInWords()
    {
        QFETCH(QString, which);
        QFETCH(QString, told);
        DeviceBackup* backup = Controller::instance()->deviceBackup();
        backup->setFileDialogs(nullptr);
        const auto scripted = qScopeGuard([this, backup] {
            dialogs = new ScriptedDialogs;
            backup->setFileDialogs(std::unique_ptr<BackupFileDialogs>(dialogs));
        });
        QVERIFY(ftp->reset());
        if (which == "restore file") {
            click("restoreButton");
            clickDialog(dialog(), "dialogOkButton");
        } else {
            click("fwLocalButton");
        }
        QFileDialog* chooser = nullptr;
        QTRY_VERIFY((chooser = fileDialogOnScreen()) != nullptr);
        QVERIFY(chooseInFileDialog(chooser, local.filePath(QStringLiteral("no such file"))));
        QTRY_VERIFY(!fileDialogOnScreen());
        QVERIFY(!messageBoxOnScreen());
        QTRY_VERIFY(dialogShown());
        QVERIFY2(dialogText("dialogMessage").contains(told), qPrintable(dialogText("dialogMessage")));
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        QVERIFY(page->property("menuEnabled").toBool());
        QCOMPARE(ftp->commands("STOR"), QStringList());
        forgetExpectedWarnings();
    }

    // A local load that failed, whichever way, leaves "Local Firmware
    // Update" as it was: its dialog opens again and Open starts the next load.
    void localLoadAgainAfterAFailure_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("sameFile"); // else another file, saved after the failure
        QTest::newRow("refused, same file") << "refuse STOR" << true;
        QTest::newRow("refused, another file") << "refuse STOR" << false;
        QTest::newRow("connection dropped") << "drop STOR" << true;
        QTest::newRow("upload stalls") << "hang STOR" << false;
        QTest::newRow("no final reply") << "mute 226" << true;
        QTest::newRow("server gone") << "" << false;
    }
    void localLoadAgainAfterAFailure()
    {
        QFETCH(QString, fault);
        QFETCH(bool, sameFile);
        FwUpdateUploader* loader = Controller::instance()->firmwareLoader();
        loader->ftpWorker()->setStallTimeoutS(2);
        const auto stall = qScopeGuard([loader] { loader->ftpWorker()->setStallTimeoutS(60); });
        const QDir documents(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        const QString first = QStringLiteral("first try.tar");
        const QString second = sameFile ? first : QStringLiteral("second try.tar");
        writeFile(documents.filePath(first), bytes(150000, 1));
        const auto removeFiles = qScopeGuard([documents, first, second] {
            QFile::remove(documents.filePath(first));
            QFile::remove(documents.filePath(second));
        });
        QVERIFY(ftp->reset());
        if (fault.isEmpty())
            ftp.reset();
        else
            QVERIFY(ftp->command(fault));

        loadLocalFileThroughTheDialog(first);
        if (ftp)
            QTRY_VERIFY(!ftp->commands("STOR").isEmpty());
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"), QStringLiteral("Firmware Uploaded Failed!"));
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        QTRY_VERIFY(!loader->loading());
        QVERIFY(roundTrip(loader->ftpWorker()));
        if (!ftp)
            startFtpServer();
        QVERIFY(ftp->command("clear"));
        ftp->clearCommands();

        // The image saved again, or another one.
        writeFile(documents.filePath(second), bytes(90000, 8));

        loadLocalFileThroughTheDialog(second);
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"), QStringLiteral("Firmware Uploaded Successfully!"));
        QCOMPARE(ftp->commands("STOR").size(), 1);
        QCOMPARE(ftp->read(QStringLiteral("updCorvaneTar")), bytes(90000, 8));
        clickDialog(dialog(), "dialogOkButton");
        QVERIFY(waitForLine(*sim, ShutdownSet));
        QTRY_COMPARE(shell->screenId(), 1);
        forgetExpectedWarnings();
    }

    void closeDuringDownloadShowsNoDialog()
    {
        serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.13"), HttpServerFixture::Mode::Stall);
        checkFirmware();
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Download v1.3.0"));
        click("fwButton");
        QTRY_VERIFY(shown("fwCancel"));
        saveScreenshot(shell->view.get(), "settings_downloading");
        // The lock hides the master panel; a busy time of the processor
        // meanwhile does not bring it back.
        QQuickItem* panel = shell->item("masterPanel");
        QVERIFY(!panel->isVisible());
        QQuickItem* busy = shell->item("devBusy");
        sim->setValue(QStringLiteral(R"(\\this\Node\SV\DeviceBusy)"), QStringLiteral("1"));
        QTRY_VERIFY(busy->isVisible());
        sim->setValue(QStringLiteral(R"(\\this\Node\SV\DeviceBusy)"), QStringLiteral("0"));
        QTRY_VERIFY(busy->property("closeOnTimerExpire").toBool());
        QVERIFY(fireCloseTimer(busy, 1000));
        QVERIFY(!panel->isVisible());
        click("fwCancel");
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Check for Updates"));
        QTRY_VERIFY(shown("fwButton"));
        QVERIFY(!shown("fwProgress"));
        QTest::qWait(300);
        QVERIFY(!dialogShown());
        QVERIFY(page->property("menuEnabled").toBool());
        QVERIFY(panel->isVisible());
        forgetExpectedWarnings();
    }

    // While a download locks the strips, each locked button still reads:
    // its words stand out from the strip (dimmer than when it may be
    // pressed, not gone).
    void lockedStripButtonsStayReadable()
    {
        serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.13"), HttpServerFixture::Mode::Stall);
        checkFirmware();
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Download v1.3.0"));
        click("fwButton");
        QTRY_VERIFY(shown("fwCancel"));
        const auto cancel = qScopeGuard([this] {
            click("fwCancel");
            QTRY_VERIFY(shown("fwButton"));
            forgetExpectedWarnings();
        });
        QStringList faint;
        for (const char* name : {"appButton", "fwLocalButton", "passwordApply", "backupButton", "restoreButton"}) {
            QQuickItem* button = pageItem(QLatin1String(name));
            QVERIFY2(button && button->isVisible(), name);
            QQuickItem* label = findItem(button, QStringLiteral("buttonText"));
            QVERIFY2(label && !label->property("text").toString().isEmpty(), name);
            const double contrast = labelContrast(label);
            if (contrast < 3.0)
                faint << QStringLiteral("%1 (%2)").arg(QLatin1String(name)).arg(contrast, 0, 'f', 2);
        }
        QVERIFY2(faint.isEmpty(), qPrintable(faint.join(QLatin1String(", "))));
    }

    void serverErrorWhileWaiting()
    {
        http.fail(Catalogue, 503);
        checkFirmware();
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"), QStringLiteral("Firmware Download Failed!"));
        QVERIFY(dialogText("dialogMessage").startsWith(QStringLiteral("The server is temporarily unable")));
        QCOMPARE(buttonText("firmware"), QStringLiteral("Check for Updates"));
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        forgetExpectedWarnings();
    }

    // A download that breaks off is reported to the user who started it.
    void brokenDownloadWhileWaiting()
    {
        serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.13"), HttpServerFixture::Mode::Truncated);
        checkFirmware();
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Download v1.3.0"));
        click("fwButton");
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"), QStringLiteral("Firmware Download Failed!"));
        QCOMPARE(buttonText("firmware"), QStringLiteral("Check for Updates"));
        QVERIFY(!shown("fwProgress"));
        QVERIFY(page->property("menuEnabled").toBool());
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        forgetExpectedWarnings();
    }

    // A server that stops answering: the user who pressed the button is told
    // on either strip, after a check or a download, and the strip is usable.
    // During the stalled download the bar shows what arrived (a quarter).
    void stalledServerIsReported_data()
    {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<bool>("download");
        QTest::newRow("firmware check") << "fw" << false;
        QTest::newRow("firmware download") << "fw" << true;
        QTest::newRow("application check") << "app" << false;
        QTest::newRow("application download") << "app" << true;
    }
    void stalledServerIsReported()
    {
        QFETCH(QString, strip);
        QFETCH(bool, download);
        const QString name = strip == "fw" ? QStringLiteral("firmware") : QStringLiteral("application");
        UpdateEngine* engine = strip == "fw" ? static_cast<UpdateEngine*>(FirmwareUpdater::instance())
                                             : static_cast<UpdateEngine*>(ApplicationUpdater::instance());
        pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("osx"));
        if (download)
            serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.14"), HttpServerFixture::Mode::Stall);
        else
            http.serve(Catalogue, QByteArray(4000, ' '), HttpServerFixture::Mode::Stall);
        if (download) {
            click(strip + "Button");
            QTRY_COMPARE(buttonText(name), download && strip == "fw" ? QStringLiteral("Download v1.3.0")
                                                                                  : QStringLiteral("Download v1.2.14"));
        }
        // The short limit only for the request that stalls.
        engine->setNoProgressTimeout(1500);
        click(strip + "Button");
        if (download) {
            QTRY_COMPARE(pageItem(strip + "ProgressText")->property("text").toString(),
                                      QStringLiteral("25.00%"));
            QQuickItem* fill = pageItem(strip + "ProgressFill");
            QQuickItem* bar = pageItem(strip + "ProgressBar");
            QVERIFY(qAbs(fill->width() / bar->width() - 0.25) < 0.02);
            // The page waits for the download's end, which is told here.
            QVERIFY(!page->property("menuEnabled").toBool());
            saveScreenshot(shell->view.get(), "settings_stalled_" + strip);
        }
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"),
                 strip == "fw" ? QStringLiteral("Firmware Download Failed!") : QStringLiteral("Application Download Failed!"));
        QCOMPARE(dialogText("dialogMessage"),
                 QStringLiteral("Internet Connection lost. Please check your internet connection and try again."));
        QCOMPARE(buttonText(name), QStringLiteral("Check for Updates"));
        QVERIFY(!shown(strip + "Busy"));
        QVERIFY(!shown(strip + "Progress"));
        QVERIFY(page->property("menuEnabled").toBool());
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        QVERIFY(shown(strip + "Button"));
        engine->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        forgetExpectedWarnings();
    }

    // The processor lost while an update downloads: the session's end resets
    // the updaters, and the notice of the loss names the download.
    void processorLostDuringDownload_data()
    {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("named");
        QTest::newRow("firmware") << "fw" << "Firmware Download was interrupted.";
        QTest::newRow("application") << "app" << "Application Download was interrupted.";
    }
    // Every long operation of the page tells its end once, on the page
    // current when it ends, whether the processor's reconfiguration or code
    // replaced the page meanwhile; that page is free.
    void endToldOnTheNextPage_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("reconfiguration");
        for (const char* operation :
             { "firmware load", "backup", "restore", "firmware download", "application download" }) {
            QTest::addRow("%s, reconfiguration", operation) << operation << true;
            QTest::addRow("%s, page change", operation) << operation << false;
        }
    }
    void endToldOnTheNextPage()
    {
        QFETCH(QString, operation);
        QFETCH(bool, reconfiguration);
        Told told;
        QList<int> toldOn;
        told.onTold = [&] { toldOn << shell->screenId(); };
        QString heading = QStringLiteral("Sorellan");
        QString title;
        if (operation == "firmware load") {
            startSlowLocalLoad(QStringLiteral("table.tar"), bytes(100000, 2));
            title = QStringLiteral("Firmware Uploaded Successfully!");
        } else if (operation == "backup") {
            // The processor packs for a while: the page goes meanwhile.
            packer->setPackDelay(3000);
            dialogs->saveName = local.filePath(QStringLiteral("table"));
            click("backupButton");
            QTRY_VERIFY(pageItem("backupDialog")->isVisible());
            heading = QStringLiteral("Device Backup");
            title = QStringLiteral("Device Backup is complete.");
        } else if (operation == "restore") {
            // Its end is the processor's restart: the window goes back to discovery.
            const QString file = local.filePath(QStringLiteral("table restore.back"));
            const QByteArray archived = BackupPacker::storedZip({ { QStringLiteral("values"), bytes(100000, 6) } });
            writeFile(file, archived);
            dialogs->openName = file;
            QVERIFY(ftp->command("slow STOR"));
            click("restoreButton");
            clickDialog(dialog(), "dialogOkButton");
            QTRY_VERIFY(!ftp->commands("STOR").isEmpty());
        } else {
            const bool firmware = operation == "firmware download";
            const QString strip = firmware ? QStringLiteral("fw") : QStringLiteral("app");
            UpdateEngine* engine = firmware ? static_cast<UpdateEngine*>(FirmwareUpdater::instance())
                                            : static_cast<UpdateEngine*>(ApplicationUpdater::instance());
            pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("osx"));
            serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.14"), HttpServerFixture::Mode::Stall);
            click(strip + "Button");
            QTRY_VERIFY(buttonText(firmware ? "firmware" : "application").startsWith("Download v"));
            engine->setNoProgressTimeout(3000);
            click(strip + "Button");
            QTRY_COMPARE(pageItem(strip + "ProgressText")->property("text").toString(), QStringLiteral("25.00%"));
            title = firmware ? QStringLiteral("Firmware Download Failed!") : QStringLiteral("Application Download Failed!");
        }
        // A transfer locks the page (a backup or restore keeps it under its busy box).
        if (operation != "backup" && operation != "restore")
            QVERIFY(!page->property("menuEnabled").toBool());
        QCOMPARE(told.count(), 0);

        const int next = replacePage(reconfiguration);
        QVERIFY(next > 0);
        if (operation == "restore") {
            QVERIFY(waitForLine(*sim, ShutdownSet));
            QTRY_COMPARE(shell->screenId(), 1);
            QCOMPARE(ftp->read(QStringLiteral("backup.tar.zip")),
                     BackupPacker::storedZip({ { QStringLiteral("values"), bytes(100000, 6) } }));
            QCOMPARE(countLines(*sim, ShutdownSet), 1);
            QCOMPARE(told.count(), 0);
            QVERIFY(ftp->command("clear"));
            return;
        }
        QQuickItem* end = shell->item(QStringLiteral("operationEndDialog"));
        QTRY_VERIFY(end->isVisible());
        QCOMPARE(told.titles, QStringList{ title });
        QCOMPARE(toldOn, QList<int>{ next });
        QCOMPARE(shell->screenId(), next);
        QCOMPARE(end->property("headingText").toString(), heading);
        QCOMPARE(end->property("titleText").toString().isEmpty() ? end->property("messageText").toString()
                                                                 : end->property("titleText").toString(),
                 title);
        QQuickItem* current = shell->currentPage(QStringLiteral("page_%1").arg(next));
        QVERIFY(current);
        QVERIFY(current->property("menuEnabled").toBool());
        if (operation == "backup") {
            QCOMPARE(readFile(local.filePath(QStringLiteral("table.back"))), archive);
            packer->setPackDelay(200);
        }
        if (operation == "firmware load")
            QCOMPARE(ftp->read(QStringLiteral("updCorvaneTar")), bytes(100000, 2));
        clickItem(shell->view.get(), findItem(end, QStringLiteral("dialogOkButton")));
        QTRY_VERIFY(!end->isVisible());
        // Told once: nothing more waits.
        QCOMPARE(Controller::instance()->reports()->count(), 0);
        QCOMPARE(told.count(), 1);
        if (operation == "firmware load") {
            QVERIFY(waitForLine(*sim, ShutdownSet));
            QTRY_COMPARE(shell->screenId(), 1);
        }
        FirmwareUpdater::instance()->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        ApplicationUpdater::instance()->setNoProgressTimeout(UpdateEngine::NoProgressTimeoutMs);
        QVERIFY(ftp->command("clear"));
        forgetExpectedWarnings();
    }

    // A download goes on when its page is replaced by the processor's
    // reconfiguration: Settings opened again shows it running (locked, its
    // bar where it was) and then offers its image, or its failure is told by
    // the window; one that ended while Settings was away is offered there.
    // Settings asked for again while it shows keeps the download too.
    void downloadOutlivesItsPage_data()
    {
        QTest::addColumn<QString>("strip");
        QTest::addColumn<QString>("end"); // "onSettings", "away", "failed" or "shownAgain"
        for (const char* strip : { "fw", "app" }) {
            QTest::addRow("%s, ends on Settings opened again", strip) << strip << "onSettings";
            QTest::addRow("%s, ends before Settings is opened", strip) << strip << "away";
        }
        QTest::newRow("fw, fails on Settings opened again") << "fw" << "failed";
        QTest::newRow("fw, ends on Settings shown again") << "fw" << "shownAgain";
    }
    void downloadOutlivesItsPage()
    {
        QFETCH(QString, strip);
        QFETCH(QString, end);
        const bool firmware = strip == "fw";
        const QString name = firmware ? QStringLiteral("firmware") : QStringLiteral("application");
        const QString offer = firmware ? QStringLiteral("Load v1.3.0") : QStringLiteral("Install v1.2.14");
        UpdateEngine* engine = firmware ? static_cast<UpdateEngine*>(FirmwareUpdater::instance())
                                        : static_cast<UpdateEngine*>(ApplicationUpdater::instance());
        pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("osx"));
        serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.14"), HttpServerFixture::Mode::Held);
        click(strip + "Button");
        QTRY_VERIFY(buttonText(name).startsWith("Download v"));
        click(strip + "Button");
        QTRY_COMPARE(pageItem(strip + "ProgressText")->property("text").toString(), QStringLiteral("25.00%"));
        Told told;

        // Shown again: Settings asked for while it is the page.
        if (end != "shownAgain") {
            QCOMPARE(replacePage(true), 6);
            QTRY_VERIFY(!shell->currentPage("page_10"));
        }
        QVERIFY(engine->downloadInProgress());
        if (end == "away") {
            http.release();
            QTRY_VERIFY(!engine->downloadInProgress());
        }
        shell->call("viewTransition", { 10 });
        QTRY_VERIFY((page = shell->currentPage("page_10")) != nullptr);
        QVERIFY(shell->waitForIdle());
        if (end != "away") {
            // Still running, shown as it is, the page locked as the first was.
            QVERIFY(engine->downloadInProgress());
            QTRY_VERIFY(shown(strip + "Progress"));
            QCOMPARE(pageItem(strip + "ProgressText")->property("text").toString(), QStringLiteral("25.00%"));
            QVERIFY(!shown(strip + "Button"));
            QVERIFY(!page->property("menuEnabled").toBool());
            if (end == "onSettings" || end == "shownAgain") {
                http.release();
            } else {
                http.cutHeld();
                QQuickItem* box = shell->item(QStringLiteral("operationEndDialog"));
                QTRY_VERIFY(box->isVisible());
                QCOMPARE(box->property("titleText").toString(), QStringLiteral("Firmware Download Failed!"));
                clickItem(shell->view.get(), findItem(box, QStringLiteral("dialogOkButton")));
                QTRY_VERIFY(!box->isVisible());
            }
        }
        const QString expected = end == "failed" ? QStringLiteral("Check for Updates") : offer;
        QTRY_COMPARE(buttonText(name), expected);
        QTRY_VERIFY(shown(strip + "Button"));
        QVERIFY(!shown(strip + "Progress"));
        QTRY_VERIFY(page->property("menuEnabled").toBool());
        // Told once, by the window: the page adds no box of its own.
        QCOMPARE(told.count(), end == "failed" ? 1 : 0);
        QVERIFY(!pageItem("settingsDialog")->isVisible());
        // The image offered is the whole one, in the cache.
        if (end != "failed")
            QCOMPARE(readFile(engine->imageFilePath()), firmware ? bytes(600000, 3) : bytes(400000, 5));
        forgetExpectedWarnings();
    }

    // A check whose page is replaced goes on: Settings opened again shows
    // it busy, then its answer.
    void checkShownOnSettingsBuiltAgain()
    {
        http.serve(Catalogue,
                   catalogue(QStringLiteral("1.3.0"), http.url(FirmwareImagePath), QStringLiteral("1.2.14"),
                             http.url(InstallerPath)),
                   HttpServerFixture::Mode::Held);
        click("fwButton");
        QTRY_VERIFY(shown("fwBusy"));
        QCOMPARE(replacePage(true), 6);
        QTRY_VERIFY(!shell->currentPage("page_10"));
        shell->call("viewTransition", { 10 });
        QTRY_VERIFY((page = shell->currentPage("page_10")) != nullptr);
        QVERIFY(shell->waitForIdle());
        QVERIFY(!FirmwareUpdater::instance()->isIdle());
        QVERIFY(shown("fwBusy"));
        QVERIFY(!shown("fwButton"));
        http.release();
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Download v1.3.0"));
        QTRY_VERIFY(shown("fwButton"));
        QVERIFY(!shown("fwBusy"));
        QVERIFY(!dialogShown());
    }

    // A backup or restore goes on when its page is replaced; Settings opened
    // again shows its progress and offers neither again until its end, which
    // the window tells (a restore's is the processor's restart).
    void backupShownOnSettingsBuiltAgain_data()
    {
        QTest::addColumn<bool>("restore");
        QTest::newRow("backup") << false;
        QTest::newRow("restore") << true;
    }
    void backupShownOnSettingsBuiltAgain()
    {
        QFETCH(bool, restore);
        const QByteArray archived = BackupPacker::storedZip({ { QStringLiteral("values"), bytes(200000, 8) } });
        if (restore) {
            const QString file = local.filePath(QStringLiteral("again restore.back"));
            writeFile(file, archived);
            dialogs->openName = file;
            QVERIFY(ftp->command("slow STOR"));
            click("restoreButton");
            clickDialog(dialog(), "dialogOkButton");
            QTRY_VERIFY(!ftp->commands("STOR").isEmpty());
        } else {
            packer->setPackDelay(8000);
            dialogs->saveName = local.filePath(QStringLiteral("again"));
            click("backupButton");
            QTRY_VERIFY(pageItem("backupDialog")->isVisible());
        }
        Told told;
        QCOMPARE(replacePage(true), 6);
        QTRY_VERIFY(!shell->currentPage("page_10"));
        shell->call("viewTransition", { 10 });
        QTRY_VERIFY((page = shell->currentPage("page_10")) != nullptr);
        QVERIFY(shell->waitForIdle());
        QVERIFY(Controller::instance()->deviceBackup()->operation() != DeviceBackup::Idle);
        // The page goes at a restore's end: held so that a late look fails.
        const QPointer<QQuickItem> progress = pageItem("backupDialog");
        QTRY_VERIFY(progress && progress->isVisible());
        QCOMPARE(progress->property("headingText").toString(),
                 restore ? QStringLiteral("Device Restore") : QStringLiteral("Device Backup"));
        QVERIFY(!pageItem("backupButton")->isEnabled());
        QVERIFY(!pageItem("restoreButton")->isEnabled());

        if (restore) {
            QVERIFY(waitForLine(*sim, ShutdownSet));
            QTRY_COMPARE(shell->screenId(), 1);
            QCOMPARE(ftp->read(QStringLiteral("backup.tar.zip")), archived);
            QCOMPARE(told.count(), 0);
        } else {
            QQuickItem* end = shell->item(QStringLiteral("operationEndDialog"));
            QTRY_VERIFY(end->isVisible());
            QCOMPARE(told.titles, QStringList{ QStringLiteral("Device Backup is complete.") });
            QTRY_VERIFY(progress && !progress->isVisible());
            QCOMPARE(readFile(local.filePath(QStringLiteral("again.back"))), archive);
            clickItem(shell->view.get(), findItem(end, QStringLiteral("dialogOkButton")));
            QTRY_VERIFY(!end->isVisible());
            QCOMPARE(told.count(), 1);
            QTRY_VERIFY(pageItem("backupButton")->isEnabled());
            packer->setPackDelay(200);
        }
        QVERIFY(ftp->command("clear"));
    }

    // The processor's version arriving (as after a login) while a download
    // runs starts no start-up check: the download goes on to its image, and
    // no offer comes up.
    void startupCheckKeepsARunningDownload()
    {
        serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.14"), HttpServerFixture::Mode::Held);
        checkFirmware();
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Download v1.3.0"));
        click("fwButton");
        QTRY_COMPARE(pageItem("fwProgressText")->property("text").toString(), QStringLiteral("25.00%"));
        const int catalogues = http.requests().count(Catalogue);
        Persistency().setValue(CHECK_FW_UPDATES_ONSTART, true);
        Controller::instance()->setFwVersion(QString());
        Controller::instance()->getSoftwareVersion();
        QTRY_COMPARE(propertyOf(page, "fwCurrentVersion", "text").toString(), QStringLiteral("1.2.0"));
        Persistency().setValue(CHECK_FW_UPDATES_ONSTART, false);
        QVERIFY(FirmwareUpdater::instance()->downloadInProgress());
        http.release();
        QTRY_COMPARE(buttonText("firmware"), QStringLiteral("Load v1.3.0"));
        QTRY_VERIFY(shown("fwButton"));
        QCOMPARE(http.requests().count(Catalogue), catalogues);
        QVERIFY(!shell->item("updateOfferDialog")->isVisible());
        QVERIFY(page->property("menuEnabled").toBool());
    }

    // A load onto the processor goes on when its page is replaced; Settings
    // opened again shows it (locked, busy, the warning, no second load
    // offered) until its end, which the window tells once.
    void firmwareLoadShownOnSettingsBuiltAgain()
    {
        startSlowLocalLoad(QStringLiteral("again.tar"), bytes(250000, 4));
        QVERIFY(!page->property("menuEnabled").toBool());
        Told told;
        QCOMPARE(replacePage(true), 6);
        QTRY_VERIFY(!shell->currentPage("page_10"));
        shell->call("viewTransition", { 10 });
        QTRY_VERIFY((page = shell->currentPage("page_10")) != nullptr);
        QVERIFY(shell->waitForIdle());
        QVERIFY(Controller::instance()->firmwareLoader()->loading());
        QVERIFY(!page->property("menuEnabled").toBool());
        QVERIFY(shown("fwWarning"));
        QVERIFY(shown("fwBusy"));
        QVERIFY(!shown("fwButton"));
        QVERIFY(!pageItem("fwLocalButton")->isEnabled());
        QVERIFY(!pageItem("backupButton")->isEnabled());

        QQuickItem* end = shell->item(QStringLiteral("operationEndDialog"));
        QTRY_VERIFY(end->isVisible());
        QCOMPARE(told.titles, QStringList{ QStringLiteral("Firmware Uploaded Successfully!") });
        QTRY_VERIFY(page->property("menuEnabled").toBool());
        QVERIFY(!shown("fwWarning"));
        QVERIFY(!shown("fwBusy"));
        QVERIFY(!pageItem("settingsDialog")->isVisible());
        QCOMPARE(ftp->read(QStringLiteral("updCorvaneTar")), bytes(250000, 4));
        clickItem(shell->view.get(), findItem(end, QStringLiteral("dialogOkButton")));
        QVERIFY(waitForLine(*sim, ShutdownSet));
        QTRY_COMPARE(shell->screenId(), 1);
        QCOMPARE(told.count(), 1);
        QVERIFY(ftp->command("clear"));
    }

    // A session ended quietly (the window back at discovery) while a download
    // ran: nothing is told then, and nothing of it waits for the notice of a
    // later session's loss.
    void quietEndLeavesNothingForALaterNotice()
    {
        serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.14"), HttpServerFixture::Mode::Stall);
        click("fwButton");
        QTRY_VERIFY(buttonText("firmware").startsWith("Download v"));
        click("fwButton");
        QTRY_VERIFY(shown("fwProgress"));
        Told told;
        shell->call("viewTransition", { 1 });
        QTRY_COMPARE(shell->screenId(), 1);
        QTRY_VERIFY(!FirmwareUpdater::instance()->downloadInProgress());

        openPage();
        sim->dropConnections();
        QTRY_COMPARE(shell->screenId(), 1);
        QQuickItem* notice = nullptr;
        QTRY_VERIFY((notice = shell->discoveryNotice()) != nullptr);
        QCOMPARE(notice->property("messageText").toString(), QStringLiteral("Connection to Sorellan was lost!"));
        QCOMPARE(told.count(), 0);
        pressEscape();
        QTRY_VERIFY(!notice->isVisible());
        forgetExpectedWarnings();
    }

    void processorLostDuringDownload()
    {
        QFETCH(QString, strip);
        QFETCH(QString, named);
        pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("osx"));
        serve(QStringLiteral("1.3.0"), QStringLiteral("1.2.14"), HttpServerFixture::Mode::Stall);
        click(strip + "Button");
        QTRY_VERIFY(buttonText(strip == "fw" ? "firmware" : "application").startsWith("Download v"));
        click(strip + "Button");
        QTRY_VERIFY(shown(strip + "Progress"));

        sim->dropConnections();
        QTRY_COMPARE(shell->screenId(), 1);
        QQuickItem* notice = nullptr;
        QTRY_VERIFY((notice = shell->discoveryNotice()) != nullptr);
        QCOMPARE(notice->property("messageText").toString(), "Connection to Sorellan was lost!\n" + named);
        QVERIFY(!FirmwareUpdater::instance()->downloadInProgress());
        QVERIFY(!ApplicationUpdater::instance()->downloadInProgress());
        pressEscape();
        QTRY_VERIFY(!notice->isVisible());
        forgetExpectedWarnings();
    }

    void startupChecksStored()
    {
        for (const auto& [box, key] : { std::pair{ "fwStartupCheck", CHECK_FW_UPDATES_ONSTART },
                                        std::pair{ "appStartupCheck", CHECK_APP_UPDATES_ONSTART } }) {
            QVERIFY2(!pageItem(box)->property("checked").toBool(), box);
            click(box);
            QTRY_COMPARE(Persistency().value(key), QVariant(true));
            click(box);
            QTRY_COMPARE(Persistency().value(key), QVariant(false));
            QCOMPARE(Persistency().value(key).userType(), int(QMetaType::Bool));
        }
    }

    void masterPassword_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("sent"); // empty: nothing is sent
        QTest::newRow("blanks around") << "abc " << " abc" << "abc";
        QTest::newRow("no backslash") << "a\\b#" << "ab#" << "ab#";
        QTest::newRow("differ") << "a" << "b" << "";
    }

    void masterPassword()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, sent);
        // A person types while the processor's values keep arriving.
        int tick = 0;
        for (const auto& [field, text] : { std::pair{ "passwordFirstInput", first },
                                           std::pair{ "passwordSecondInput", second } }) {
            click(field);
            QTRY_VERIFY(pageItem(field)->hasActiveFocus());
            for (const QChar c : text) {
                sim->setValue(slotNamePath(30), QStringLiteral("Tick %1").arg(++tick % 3));
                QTest::keyClick(shell->view.get(), c.toLatin1(), Qt::NoModifier, 60);
            }
        }
        click("passwordApply");
        QQuickItem* confirm = pageItem("passwordDialog");
        if (sent.isEmpty()) {
            QTRY_VERIFY(shown("passwordMismatch"));
            QCOMPARE(pageItem("passwordMismatch")->property("text").toString(), QStringLiteral("Password does not match"));
            QVERIFY(!confirm->isVisible());
            return;
        }
        QTRY_VERIFY(confirm->isVisible());
        QVERIFY(!shown("passwordMismatch"));
        // It names the menus the password closes to the engineer, as the
        // Settings help does.
        QStringList lines = findItem(confirm, "dialogMessage")->property("text").toString().split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 10);
        lines = lines.mid(1, 8);
        for (QString& line : lines)
            line = line.trimmed();
        QCOMPARE(lines, (QStringList{ "Store / Recall", "Edit Settings", "Scene Builder", "Speaker Layout",
                                      "System Calibration", "FERRO Link Output", "Desktop Controller", "Settings" }));
        saveScreenshot(shell->view.get(), "settings_password");
        clickDialog(confirm, "dialogOkButton");
        const QString line = setLine(MasterPasswordSv + QStringLiteral("\\$"), sent);
        QVERIFY2(waitForLine(*sim, line), qPrintable(line));
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogTitle"), QStringLiteral("Password set successfully"));
        QCOMPARE(pageItem("passwordFirstInput")->property("text").toString(), QString());
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        sim->setValue(MasterPasswordSv, QStringLiteral("0"));
    }

    // Back up into a file, then restore it: the archive goes back unchanged,
    // the processor is told once to restart and the shell returns to discovery.
    void backupAndRestore()
    {
        sim->setValue(GeneratorSv, QStringLiteral("1"));
        QTRY_VERIFY(propertyOf(page, "backupButton", "enabled") == QVariant(false));
        sim->setValue(GeneratorSv, QStringLiteral("0"));
        QTRY_VERIFY(propertyOf(page, "backupButton", "enabled").toBool());

        dialogs->saveName = local.filePath(QStringLiteral("box"));
        click("backupButton");
        QQuickItem* progress = pageItem("backupDialog");
        QTRY_VERIFY(progress->isVisible());
        QCOMPARE(progress->property("headingText").toString(), QStringLiteral("Device Backup"));
        QVERIFY(waitDialogClosed(progress));
        // The window tells the end.
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialog()->property("headingText").toString(), QStringLiteral("Device Backup"));
        QCOMPARE(dialogText("dialogMessage"), QStringLiteral("Device Backup is complete."));
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        QVERIFY(!archive.isEmpty());
        QCOMPARE(readFile(local.filePath(QStringLiteral("box.back"))), archive);
        QTRY_VERIFY(!QFile::exists(ftp->path(QStringLiteral("backup.tar.zip"))));

        dialogs->openName = local.filePath(QStringLiteral("box.back"));
        click("restoreButton");
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialog()->property("headingText").toString(), QStringLiteral("Restore Device"));
        // The restore's progress may be up for a moment only: its showing is recorded.
        QStringList shown;
        QObject context; // The connections end with the case, also one that fails.
        const auto watch = connect(progress, &QQuickItem::visibleChanged, &context, [&] {
            if (progress->isVisible())
                shown << progress->property("headingText").toString();
        });
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(shown.contains(QStringLiteral("Device Restore")));
        disconnect(watch);
        QTRY_COMPARE(shell->screenId(), 1);
        QVERIFY(waitForLine(*sim, ShutdownSet));
        QCOMPARE(ftp->read(QStringLiteral("backup.tar.zip")), archive);
        QCOMPARE(countLines(*sim, ShutdownSet), 1);
    }

    // A backup whose server announces a shorter archive than it then
    // trickles ends at once, told in the window; no file is left.
    void backupTrickledPastItsAnnouncedLength()
    {
        QVERIFY(ftp->command("short RETR"));
        const auto clear = qScopeGuard([this] { ftp->command("clear"); });
        dialogs->saveName = local.filePath(QStringLiteral("short"));
        click("backupButton");
        QQuickItem* progress = pageItem("backupDialog");
        QTRY_VERIFY(progress->isVisible());
        QVERIFY(waitDialogClosed(progress));
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialog()->property("headingText").toString(), QStringLiteral("Device Backup"));
        QCOMPARE(dialogText("dialogMessage"),
                 QStringLiteral("File download failed: The server sent more than the 1 byte it announced."));
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
        QCOMPARE(QDir(local.path()).entryList({ QStringLiteral("short*") }, QDir::Files | QDir::Hidden), QStringList());
        forgetExpectedWarnings();
    }

    // The session is lost while the processor packs: the backup ends with a
    // message, and in the next session Backup works again.
    void backupAfterSessionLostWhilePacking()
    {
        QSignalSpy failed(Controller::instance()->deviceBackup(), &DeviceBackup::error);
        packer->setDropSessionWhilePacking(true);
        dialogs->saveName = local.filePath(QStringLiteral("lost"));
        click("backupButton");
        QTRY_COMPARE(shell->screenId(), 1);
        QTRY_COMPARE(failed.count(), 1);
        QCOMPARE(failed.at(0).at(0).toInt(), int(DeviceBackup::BackupError));
        QCOMPARE(failed.at(0).at(1).toString(), QStringLiteral("Error in connecting to device."));
        QVERIFY(!QFile::exists(local.filePath(QStringLiteral("lost.back"))));
        // The page and its progress are gone: the notice of the loss says it.
        QQuickItem* notice = nullptr;
        QTRY_VERIFY((notice = shell->discoveryNotice()) != nullptr);
        QCOMPARE(notice->property("messageText").toString(),
                 QStringLiteral("Connection to Sorellan was lost!\nDevice Backup was interrupted."));

        openPage();
        dialogs->saveName = local.filePath(QStringLiteral("again"));
        click("backupButton");
        QQuickItem* progress = pageItem("backupDialog");
        QTRY_VERIFY(progress->isVisible());
        QVERIFY(waitDialogClosed(progress));
        QCOMPARE(failed.count(), 1);
        QVERIFY(!archive.isEmpty());
        QCOMPARE(readFile(local.filePath(QStringLiteral("again.back"))), archive);
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogMessage"), QStringLiteral("Device Backup is complete."));
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
    }

    void applicationUpToDate()
    {
        pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("osx"));
        click("appButton");
        QTRY_VERIFY(shown("appUpToDate"));
        QCOMPARE(pageItem("appUpToDateText")->property("text").toString(), QStringLiteral("Your application is up to date."));
        QVERIFY(!shown("appButton"));
        QVERIFY(!shown("appBusy"));
        QVERIFY(!shown("appProgress"));
    }

    // Downloaded once, then offered from the cache: installed only after "Yes".
    void applicationInstalledFromCache()
    {
        serve(QStringLiteral("1.2.0"), QStringLiteral("1.2.14"));
        pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("osx"));
        click("appButton");
        QTRY_COMPARE(buttonText("application"), QStringLiteral("Download v1.2.14"));
        click("appButton");
        QTRY_COMPARE(buttonText("application"), QStringLiteral("Install v1.2.14"));

        // A fresh page offers the installer the engine holds.
        openPage();
        QCOMPARE(buttonText("application"), QStringLiteral("Install v1.2.14"));
        QVERIFY(shown("appButton"));
        // The engine started afresh, a check finds the installer in the cache.
        ApplicationUpdater::instance()->resetAll();
        openPage();
        pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("osx"));
        click("appButton");
        QTRY_COMPARE(int(ApplicationUpdater::instance()->updateState()), int(UpdateEngine::InstallUpdate));
        QTRY_COMPARE(buttonText("application"), QStringLiteral("Install v1.2.14"));
        QTRY_VERIFY(shown("appButton"));
        click("appButton");
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogMessage"),
                 QStringLiteral("Do you want to close the application and install the new version?"));
        QVERIFY(dialog()->property("showYes").toBool() && dialog()->property("showNo").toBool());
        QCOMPARE(launches, 0);
        clickDialog(dialog(), "dialogOkButton");
        QTRY_COMPARE(launches, 1);
        QTRY_COMPARE(quits, 1);
        QTest::qWait(200);
        QCOMPARE(launches, 1);
    }

    void applicationCancelShowsNoDialog()
    {
        serve(QStringLiteral("1.2.0"), QStringLiteral("1.2.14"), HttpServerFixture::Mode::Stall);
        pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("osx"));
        click("appButton");
        QTRY_COMPARE(buttonText("application"), QStringLiteral("Download v1.2.14"));
        click("appButton");
        QTRY_VERIFY(shown("appCancel"));
        click("appCancel");
        QTRY_COMPARE(buttonText("application"), QStringLiteral("Check for Updates"));
        QTRY_VERIFY(shown("appButton"));
        QTest::qWait(300);
        QVERIFY(!shown("appUpToDate"));
        QVERIFY(!dialogShown());
        forgetExpectedWarnings();
    }

    void applicationElsewhereFromTheAppStore()
    {
        serve(QStringLiteral("1.2.0"), QStringLiteral("1.2.14"));
        pageItem("applicationUpdaterStrip")->setProperty("platform", QStringLiteral("linux"));
        click("appButton");
        QTRY_VERIFY(dialogShown());
        QCOMPARE(dialogText("dialogMessage"),
                 QStringLiteral("A new version '1.2.14' is available on the App Store. Please update your application."));
        QCOMPARE(int(ApplicationUpdater::instance()->updateState()), int(UpdateEngine::CheckForUpdate));
        QCOMPARE(buttonText("application"), QStringLiteral("Check for Updates"));
        clickDialog(dialog(), "dialogOkButton");
        QTRY_VERIFY(!dialogShown());
    }
};

SORELLAN_TEST_MAIN(TestSettingsPage)
#include "tst_settingspage.moc"
