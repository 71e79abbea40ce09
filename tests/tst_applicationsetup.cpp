/*
 * Starts the application shell offscreen once and checks what start-up leaves behind: user paths
 * and stored settings, the window's minimum size and context objects, the QML modules and their
 * enum values, the splash giving way to the discovery page, and every page loading without QML
 * warnings. The shell is built in initTestCase and shared by every function. QtTest runs the
 * functions in declaration order, so splashThenDiscovery sees the first screen before the page
 * loop switches screens.
 */
#include "base/constants.h"
#include "quicktestsupport.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QScreen>
#include <QtTest>

using namespace testsupport;

// The start-up code that main() runs, offscreen in a private namespace.
class TestApplicationSetup : public QObject
{
    Q_OBJECT
private slots:
    // Stored before the shell exists so that start-up runs against it. userPathAndSettings then
    // proves the defaults did not overwrite it.
    void initTestCase()
    {
        // A stored "false" must survive the start-up defaults.
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, false);
        shell = std::make_unique<Shell>();
        QVERIFY(shell->root());
    }

    void userPathAndSettings()
    {
        QVERIFY(!USER_PATH.isEmpty());
        QVERIFY(QFileInfo(USER_PATH + "/LOG").isDir());
        QCOMPARE(LOG_PATH, USER_PATH + "/LOG");
        QVERIFY(USER_PATH.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        const QVariant app = Persistency().value(CHECK_APP_UPDATES_ONSTART);
        // Both the bool and its text form are accepted, since the stored value may come back as
        // either.
        QVERIFY(app == QVariant(false) || app.toString() == "false");
        const QVariant fw = Persistency().value(CHECK_FW_UPDATES_ONSTART);
        QVERIFY(fw == QVariant(true) || fw.toString() == "true");
    }

    void windowAndContext()
    {
        // The test screen (800 x 600) is smaller than the pages' layout: the
        // smallest window is the layout scaled down to fit it with its frame
        // (tst_windowfit covers more).
        QCOMPARE(shell->view->screen()->availableGeometry().size(), QSize(800, 600));
        const QSize minimum = shell->view->minimumSize();
        const QMargins frame = shell->view->frameMargins();
        QVERIFY2(minimum.width() + frame.left() + frame.right() <= 800
                     && minimum.height() + frame.top() + frame.bottom() <= 600 && minimum.height() >= 590,
                 qPrintable(QStringLiteral("%1x%2").arg(minimum.width()).arg(minimum.height())));
        // The minimum keeps about 4:3, within 4 units of the cross products. For example, 787x590
        // gives 2361 against 2360, a gap of 1.
        QVERIFY(qAbs(minimum.width() * 3 - minimum.height() * 4) <= 4);
        QCOMPARE(shell->view->resizeMode(), QQuickView::SizeRootObjectToView);
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Ostrel"));
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral(" Velmor Sorellan"));
        QQmlContext* context = shell->view->rootContext();
        for (const char* name :
             {"ctrl", "clipboard", "desktopController", "connectedController", "deviceBackup", "remoteConnectionWatchdog",
              "clientConnectionWatchdog", "applicationUpdater", "firmwareUpdater", "dcfirmwareUpdater", "Persistency"})
            QVERIFY2(context->contextProperty(name).value<QObject*>(), name);
        QCOMPARE(context->contextProperty("appVersion").toString(), QStringLiteral("1.2.13"));
        const QScreen* screen = QGuiApplication::primaryScreen();
        // The factor is relative to 96 dpi, so a screen reporting 192 physical dpi gives 2.0.
        QCOMPARE(context->contextProperty("screenDpiX").toDouble(), screen->physicalDotsPerInchX() / 96.0);
        QCOMPARE(context->contextProperty("screenDpiY").toDouble(), screen->physicalDotsPerInchY() / 96.0);
    }

    void everyModuleImports()
    {
        QQmlComponent probe(shell->view->engine());
        probe.setData(R"QML(
import QtQuick 2.12
import SVController 1.0
import ControlLaw 1.0
import ApplicationUpdater 1.0
import FirmwareUpdater 1.0
import DCFirmwareUpdater 1.0
import Sorellan24.sceeenid 1.0
import Sorellan24.appstate 1.0
import Sorellan24.roletype 1.0
QtObject {
    property int initialSetup: ScreenIds.initialSetup
    property int admin: RoleType.admin
    property int readingConfig: AppState.readingConfig
    property int downloadUpdate: ApplicationUpdater.DownloadUpdate
    property int installUpdate: ApplicationUpdater.InstallUpdate
}
)QML",
                      QUrl("qrc:/probe.qml"));
        // The probe is created in the root context so it resolves the same registered modules as
        // the pages. errorString names the import that failed.
        QScopedPointer<QObject> object(probe.create(shell->view->rootContext()));
        QVERIFY2(object, qPrintable(probe.errorString()));
        // These are the enum values the QML pages use as screen ids, roles and states. A
        // renumbered enum fails here.
        QCOMPARE(object->property("initialSetup").toInt(), 15);
        QCOMPARE(object->property("admin").toInt(), 2);
        QCOMPARE(object->property("readingConfig").toInt(), 1);
        QCOMPARE(object->property("downloadUpdate").toInt(), 2);
        QCOMPARE(object->property("installUpdate").toInt(), 3);
    }

    void splashThenDiscovery()
    {
        QQuickItem* splash = shell->item("splash");
        QVERIFY(splash);
        // The splash hides on its own timing, so the test polls instead of checking once.
        QTRY_VERIFY(!splash->isVisible());
        QTRY_COMPARE(shell->screenId(), 1);
        QVERIFY(shell->item("page_1"));
        saveScreenshot(shell->view.get(), "discovery");
    }

    void everyPageLoadsWithoutWarnings()
    {
        // Screen 15 is the initialSetup id checked above. The list ends at 1 so the shell is left
        // on the discovery page.
        const QList<int> ids{2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 1};
        for (int id : ids) {
            shell->call("viewTransition", {id});
            QCOMPARE(shell->screenId(), id);
            // screenId changes at once, but the page item may load later, so only its presence is
            // polled.
            QTRY_VERIFY2(shell->item(QStringLiteral("page_%1").arg(id)), qPrintable(QString::number(id)));
            saveScreenshot(shell->view.get(), QStringLiteral("page_%1").arg(id));
        }
        // Warnings from all transitions are checked together at the end, so text() reports every
        // one, not just the first.
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

private:
    std::unique_ptr<Shell> shell;
};

QTEST_MAIN(TestApplicationSetup)
#include "tst_applicationsetup.moc"
