#include "communication/devicediscovery.h"
#include "model/devicediscoveredlistmodel.h"
#include "pagetest.h"

#include <QProcess>
#include <QScreen>
#include <QtTest>

using namespace testsupport;

// The main window on screens smaller than the pages' design (1024 x 768): the
// window stays inside the screen's available area and the content is scaled
// down, so every control can still be reached.
//
// The offscreen platform's screen is 800 x 600 pixels; QT_SCALE_FACTOR, which
// is read once at start, makes it smaller in device-independent pixels. So each
// screen runs in a child process of this program with its own factor.

namespace {
const char* ChildVariable = "SORELLAN_WINDOWFIT_SCREEN";

QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QString describe(const QRectF& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Whether the window's picture shows something light (an icon, a label) in the
// rectangle: the control is drawn where it takes clicks.
bool drawsLightIn(QQuickWindow* window, const QRectF& area)
{
    const QImage picture = windowPicture(window);
    if (picture.isNull())
        return false;
    const qreal ratio = picture.width() / qreal(window->width());
    const QRect pixels = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & picture.rect();
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (QColor(picture.pixel(x, y)).lightness() > 200)
                return true;
        }
    }
    return false;
}
} // namespace

class TestWindowFit : public QObject
{
    Q_OBJECT
private slots:
    // What a screen's available area (device-independent pixels) gives.
    void sizesOnScreens_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("opening");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("1280x800 at 150 %") << QSize(853, 533) << QSize(711, 533) << QSize(853, 533) << 533.0 / 768;
        QTest::newRow("1366x768 at 125 %") << QSize(1092, 614) << QSize(819, 614) << QSize(1024, 614) << 614.0 / 768;
        QTest::newRow("1280x800") << QSize(1280, 800) << QSize(1024, 768) << QSize(1024, 768) << 1.0;
        QTest::newRow("narrow, 1000x900") << QSize(1000, 900) << QSize(1000, 750) << QSize(1000, 768) << 1000.0 / 1024;
        QTest::newRow("large, 2560x1400") << QSize(2560, 1400) << QSize(1024, 768) << QSize(1024, 768) << 1.0;
    }
    void sizesOnScreens()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, minimum);
        QFETCH(QSize, opening);
        QFETCH(qreal, scale);
        QCOMPARE(ApplicationSetup::minimumWindowSize(available), minimum);
        QCOMPARE(ApplicationSetup::openingWindowSize(available), opening);
        QCOMPARE(ApplicationSetup::contentScale(QSizeF(opening)), scale);
        // The smallest window shows the whole design inside the area.
        QVERIFY(ApplicationSetup::contentScale(QSizeF(minimum)) * 1024 <= minimum.width() + 0.5);
        QVERIFY(ApplicationSetup::contentScale(QSizeF(minimum)) * 768 <= minimum.height() + 0.5);
    }

    // The discovery page on each screen: the window inside the area, and the
    // Connect button, Manual Entry and the help button on screen and working.
    void controlsReachable_data()
    {
        QTest::addColumn<QString>("factor");
        // The 800 x 600 screen at this factor is as high, in device-independent
        // pixels, as the named screen's: the height limits the scale there.
        QTest::newRow("1280x800 at 150 %") << QStringLiteral("1.125");
        QTest::newRow("1366x768 at 125 %") << QStringLiteral("0.9765625");
        QTest::newRow("QT_SCALE_FACTOR=1.5") << QStringLiteral("1.5");
    }
    void controlsReachable()
    {
        QFETCH(QString, factor);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
        env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("factor_%1").arg(factor));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted(WaitMs));
        // The child is a page test of its own, whose waits have the long bound.
        QVERIFY(child.waitForFinished(10 * WaitMs));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }
};

// Runs in the child, on the screen its QT_SCALE_FACTOR gives.
class TestWindowFitScreen : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        device = startBroadcastingDevice(DeviceAddress, TARGET_HARDWARE_CLASS_NAME, QStringLiteral("Room A"),
                                         QStringLiteral("10"));
        device->setValue(R"(\\this\Node\SV\MasterPassword)", "0");
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, false);
        Persistency().setValue(CHECK_FW_UPDATES_ONSTART, false);
        // As main() opens it: no size given by the test.
        shell = std::make_unique<Shell>(false);
        QVERIFY(fireTimer(shell->root()->findChild<QObject*>(QStringLiteral("splashTimer"))));
        QTRY_COMPARE(shell->screenId(), 1);
    }

    void everyControlIsReachable()
    {
        QQuickView* view = shell->view.get();
        const QRect available = view->screen()->availableGeometry();
        const QString shot = qEnvironmentVariable(ChildVariable);
        qInfo("screen %dx%d available, window %dx%d, minimum %dx%d", available.width(), available.height(),
              view->width(), view->height(), view->minimumWidth(), view->minimumHeight());
        // The screen is smaller than the design here.
        QVERIFY(available.height() < 768);
        QVERIFY2(available.contains(view->frameGeometry()), qPrintable(describe(view->frameGeometry())));
        QVERIFY(view->minimumWidth() <= available.width());
        QVERIFY(view->minimumHeight() <= available.height());
        // The pages keep at least their design size, scaled down.
        QTRY_VERIFY(shell->root()->width() >= 1024 - 0.5 && shell->root()->height() >= 768 - 0.5);

        QQuickItem* page = nullptr;
        QTRY_VERIFY((page = shell->currentPage(QStringLiteral("page_1"))));
        auto* list = page->findChild<DeviceDiscoveredListModel*>(QStringLiteral("searchListModel"));
        QVERIFY(list);
        list->discovery()->setScanWindow(300);
        list->startScanning();
        const QString row = QStringLiteral("deviceRow_") + DeviceAddress;
        QTRY_VERIFY(findItem(findItem(page, row), QStringLiteral("connectButton")));
        QVERIFY(shell->waitForIdle());
        saveScreenshot(view, QStringLiteral("small_screen_discovery_") + shot);

        // Each control lies wholly inside the window.
        const QRectF window(QPointF(0, 0), QSizeF(view->size()));
        for (QQuickItem* control : { findItem(findItem(page, row), QStringLiteral("connectButton")),
                                     findItem(page, QStringLiteral("manualEntryButton")),
                                     shell->item(QStringLiteral("helpButton")) }) {
            QVERIFY(control);
            QVERIFY2(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(control)),
                     qPrintable(control->objectName() + describe(sceneRect(control))));
        }
        // The help icon and the Manual Entry label are drawn there too.
        for (QQuickItem* control : { shell->item(QStringLiteral("helpButton")),
                                     findItem(page, QStringLiteral("manualEntryButton")) })
            QVERIFY2(drawsLightIn(view, sceneRect(control)), qPrintable(control->objectName()));

        // The help picture opens and closes.
        QQuickItem* help = findItem(page, QStringLiteral("helpPicture"));
        QVERIFY(clickItem(view, shell->item(QStringLiteral("helpButton"))));
        QTRY_VERIFY(help->isVisible());
        QVERIFY(clickItem(view, shell->item(QStringLiteral("helpButton"))));
        QTRY_VERIFY(!help->isVisible());

        // Manual Entry opens its dialog, which fits the window and closes.
        QVERIFY(clickItem(view, findItem(page, QStringLiteral("manualEntryButton"))));
        QQuickItem* entry = page->findChild<QQuickItem*>(QStringLiteral("manualEntryDialog"));
        QTRY_VERIFY(entry->isVisible());
        QQuickItem* box = findItem(entry, QStringLiteral("dialogBox"));
        QVERIFY2(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(box)), qPrintable(describe(sceneRect(box))));
        saveScreenshot(view, QStringLiteral("small_screen_manual_entry_") + shot);
        QVERIFY(clickItem(view, findItem(entry, QStringLiteral("dialogCancelButton"))));
        QTRY_VERIFY(!entry->isVisible());

        // Connect enters the processor.
        QVERIFY(clickItem(
            view, [&] { return findItem(findItem(shell->currentPage(QStringLiteral("page_1")), row), QStringLiteral("connectButton")); },
            QStringLiteral("connectButton")));
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(shell->waitForIdle());
        saveScreenshot(view, QStringLiteral("small_screen_controls_") + shot);
    }

    void cleanupTestCase()
    {
        leaveAndCheck();
    }

private:
    std::unique_ptr<DeviceSimulator> device;
};

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QTEST_SET_MAIN_SOURCE_PATH
    if (qEnvironmentVariableIsSet(ChildVariable)) {
        TestWindowFitScreen screen;
        return QTest::qExec(&screen, argc, argv);
    }
    TestWindowFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowfit.moc"
