#include "communication/devicediscovery.h"
#include "model/devicediscoveredlistmodel.h"
#include "pagetest.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QScreen>
#include <QtTest>

using namespace testsupport;

// The main window on screens of every size: the pages draw their 1024 x 768
// design times the screen's scale; the window stays inside the screen's
// available area and the content is scaled down only as far as the window
// lacks room, so every control can still be reached, and a larger scale never
// draws smaller text.
//
// The offscreen platform's screen is 800 x 600 pixels at 100 dpi; QT_SCALE_FACTOR,
// which is read once at start, makes it smaller (above 1) or larger (below 1)
// in device-independent pixels. So each screen runs in a child process of this
// program with its own factor.

namespace {
const char* ChildVariable = "SORELLAN_WINDOWFIT_SCREEN";
// Where a child writes what it measured: the drawn height of a text and the
// content's scale.
const char* ReportVariable = "SORELLAN_WINDOWFIT_REPORT";

QRectF sceneRect(QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

QString describe(const QRectF& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The drawn height of a text's line, in device pixels.
qreal drawnTextHeight(QQuickWindow* window, QQuickItem* text)
{
    const qreal line = text->property("contentHeight").toReal();
    return text->mapRectToScene(QRectF(0, 0, 1, line)).height() * window->devicePixelRatio();
}

// Whether two colours differ by at most tolerance in each channel.
bool near(QColor a, QColor b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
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
    // What a screen's available area and the pages' layout (device-independent
    // pixels) give.
    void sizesOnScreens_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSizeF>("layout");
        QTest::addColumn<QSize>("minimum");
        QTest::addColumn<QSize>("opening");
        QTest::addColumn<qreal>("scale");
        const QSizeF design(1024, 768);
        QTest::newRow("1280x800 at 150 %, 96 dpi") << QSize(853, 533) << design << QSize(711, 533) << QSize(853, 533)
                                                   << 533.0 / 768;
        QTest::newRow("1366x768 at 125 %, 96 dpi") << QSize(1092, 614) << design << QSize(819, 614)
                                                   << QSize(1024, 614) << 614.0 / 768;
        QTest::newRow("1280x800, 96 dpi") << QSize(1280, 800) << design << QSize(1024, 768) << QSize(1024, 768) << 1.0;
        QTest::newRow("narrow, 1000x900") << QSize(1000, 900) << design << QSize(1000, 750) << QSize(1000, 768)
                                          << 1000.0 / 1024;
        QTest::newRow("large, 2560x1400") << QSize(2560, 1400) << design << QSize(1024, 768) << QSize(1024, 768)
                                          << 1.0;
        // The pages drawn larger than the design: fitted as drawn.
        QTest::newRow("1280x800, 100 dpi") << QSize(1280, 770) << QSizeF(1024 * 100 / 96.0, 800) << QSize(1024, 768)
                                           << QSize(1067, 770) << 770.0 / 800;
        QTest::newRow("1920x1080, 144 dpi") << QSize(1920, 1040) << QSizeF(1536, 1152) << QSize(1024, 768)
                                            << QSize(1536, 1040) << 1040.0 / 1152;
        QTest::newRow("2560x1440, 144 dpi") << QSize(2560, 1400) << QSizeF(1536, 1152) << QSize(1024, 768)
                                            << QSize(1536, 1152) << 1.0;
        // Smaller than the design (a 72 dpi screen): the layout's own size,
        // in a window no smaller than the design where the area holds it.
        QTest::newRow("1024x768, 72 dpi") << QSize(1024, 740) << QSizeF(768, 576) << QSize(987, 740)
                                          << QSize(768, 576) << 1.0;
    }
    void sizesOnScreens()
    {
        QFETCH(QSize, available);
        QFETCH(QSizeF, layout);
        QFETCH(QSize, minimum);
        QFETCH(QSize, opening);
        QFETCH(qreal, scale);
        QCOMPARE(ApplicationSetup::minimumWindowSize(available), minimum);
        QCOMPARE(ApplicationSetup::openingWindowSize(available, layout), opening);
        QCOMPARE(ApplicationSetup::contentScale(QSizeF(opening), layout), scale);
        // The smallest window shows the whole layout inside the area.
        QVERIFY(ApplicationSetup::contentScale(QSizeF(minimum), layout) * layout.width() <= minimum.width() + 0.5);
        QVERIFY(ApplicationSetup::contentScale(QSizeF(minimum), layout) * layout.height() <= minimum.height() + 0.5);
    }

    // The discovery page on each screen: the window inside the area, and the
    // Connect button, Manual Entry and the help button on screen and working.
    void controlsReachable_data()
    {
        QTest::addColumn<QString>("factor");
        // The 800 x 600 screen at this factor is as high, in device-independent
        // pixels, as the named screen's.
        QTest::newRow("1280x800 at 150 %") << QStringLiteral("1.125");
        QTest::newRow("1366x768 at 125 %") << QStringLiteral("0.9765625");
        QTest::newRow("QT_SCALE_FACTOR=1.5") << QStringLiteral("1.5");
        // Room for the whole layout.
        QTest::newRow("QT_SCALE_FACTOR=0.5") << QStringLiteral("0.5");
    }
    void controlsReachable()
    {
        QFETCH(QString, factor);
        QVERIFY(measure(factor));
    }

    // On one screen, the text a larger scale draws is never smaller, in device
    // pixels: it grows with the scale while the window has room for the
    // layout, and stays as large once the screen bounds it.
    void largerScaleNeverDrawsSmallerText()
    {
        // From a screen with room for the whole layout (1600 x 1200 at 0.5)
        // to ones that bound it (at 1 and above).
        const QStringList factors = { "0.5", "0.7", "1.0", "1.125", "1.5" };
        for (const QString& factor : factors)
            QVERIFY2(measure(factor), qPrintable(factor));
        for (int i = 1; i < factors.size(); ++i) {
            const Measure& smaller = measured[factors[i - 1]];
            const Measure& larger = measured[factors[i]];
            const QString pair = QStringLiteral("%1 at %2 (scale %3), %4 at %5 (scale %6)")
                                     .arg(smaller.textHeight).arg(factors[i - 1]).arg(smaller.contentScale)
                                     .arg(larger.textHeight).arg(factors[i]).arg(larger.contentScale);
            qInfo("text height %s", qPrintable(pair));
            if (larger.contentScale == 1.0) {
                // The window holds the layout: the person's scale shows whole.
                QVERIFY2(qAbs(larger.textHeight / smaller.textHeight - factors[i].toDouble() / factors[i - 1].toDouble())
                             < 0.01,
                         qPrintable(pair));
            } else {
                // The screen bounds the layout: a window's size rounded to whole
                // device-independent pixels costs a fraction of a pixel.
                QVERIFY2(larger.textHeight >= smaller.textHeight - 0.1, qPrintable(pair));
            }
        }
        // Where the screen bounds the layout, the text is as large as the
        // screen allows at every scale.
        QVERIFY(measured["1.0"].contentScale < 1.0);
    }

private:
    struct Measure
    {
        qreal textHeight = 0;
        qreal contentScale = 0;
    };
    QMap<QString, Measure> measured;

    // Runs the child on the screen at that factor, once, and reads what it measured.
    bool measure(const QString& factor)
    {
        if (measured.contains(factor))
            return true;
        QTemporaryDir folder;
        const QString report = folder.path() + QStringLiteral("/report");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), factor);
        env.insert(QString::fromLatin1(ChildVariable), QStringLiteral("factor_%1").arg(factor));
        env.insert(QString::fromLatin1(ReportVariable), report);
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        // The child is a page test of its own, whose waits have the long bound.
        if (!child.waitForStarted(WaitMs) || !child.waitForFinished(10 * WaitMs))
            return false;
        if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
            return false;
        QFile file(report);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        const QStringList values = QString::fromLatin1(file.readAll()).split(QLatin1Char(' '));
        if (values.size() != 2)
            return false;
        measured[factor] = Measure{ values[0].toDouble(), values[1].toDouble() };
        return true;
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
        QVERIFY2(available.contains(view->frameGeometry()), qPrintable(describe(view->frameGeometry())));
        QVERIFY(view->minimumWidth() <= available.width());
        QVERIFY(view->minimumHeight() <= available.height());
        // The pages keep at least the size they draw their design at, scaled
        // down to the window only as far as it lacks room for that.
        const QSizeF layout = ApplicationSetup::layoutSize(view->rootContext());
        QQuickItem* root = shell->root();
        QTRY_VERIFY2(qAbs(drawnScale(root) * root->width() - view->width()) < 0.5
                         && qAbs(drawnScale(root) * root->height() - view->height()) < 0.5,
                     qPrintable(describe(sceneRect(root))));
        QVERIFY(root->width() >= layout.width() - 0.5 && root->height() >= layout.height() - 0.5);
        if (layout.width() <= view->width() + 0.5 && layout.height() <= view->height() + 0.5)
            QCOMPARE(drawnScale(root), 1.0);
        else
            QVERIFY2(qMin(root->width() - layout.width(), root->height() - layout.height()) < 0.5,
                     qPrintable(describe(QRectF(QPointF(), root->size()))));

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
        // What the parent compares between scales: the "Device Name" heading.
        QQuickItem* heading = findItem(page, QStringLiteral("heading_0"));
        QVERIFY(heading);
        QCOMPARE(heading->property("text").toString(), QStringLiteral("Device Name"));
        report(drawnTextHeight(view, heading), drawnScale(root));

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

        // The help picture opens over the whole page, in a window as wide as a
        // 1280 x 800 screen's (wider than the screen here: the size is played),
        // and closes.
        const QSize opened = view->size();
        view->resize(qRound(opened.height() * 1.6), opened.height());
        QTRY_VERIFY(qAbs(drawnScale(root) * root->width() - view->width()) < 0.5);
        QQuickItem* help = findItem(page, QStringLiteral("helpPicture"));
        QVERIFY(clickItem(view, shell->item(QStringLiteral("helpButton"))));
        QTRY_VERIFY(help->isVisible());
        QVERIFY(shell->waitForIdle());
        saveScreenshot(view, QStringLiteral("small_screen_help_") + shot);
        helpCoversWindow(help);
        QVERIFY(clickItem(view, shell->item(QStringLiteral("helpButton"))));
        QTRY_VERIFY(!help->isVisible());
        view->resize(opened);
        QTRY_VERIFY(qAbs(drawnScale(root) * root->width() - view->width()) < 0.5);

        // Manual Entry opens its dialog, which fits the window and closes.
        QVERIFY(clickItem(view, findItem(page, QStringLiteral("manualEntryButton"))));
        QQuickItem* entry = page->findChild<QQuickItem*>(QStringLiteral("manualEntryDialog"));
        QTRY_VERIFY(entry->isVisible());
        QQuickItem* box = findItem(entry, QStringLiteral("dialogBox"));
        QVERIFY2(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(box)), qPrintable(describe(sceneRect(box))));
        saveScreenshot(view, QStringLiteral("small_screen_manual_entry_") + shot);
        // The longest words of a refused paste are shown whole, inside it.
        QQuickItem* field = findItem(entry, QStringLiteral("dialogTextField"));
        QTRY_VERIFY(field->hasActiveFocus());
        entry->setProperty("userInput", DeviceAddress);
        QTest::keyClick(view, Qt::Key_End);
        QGuiApplication::clipboard()->setText(QStringLiteral("10.77.0.6"));
        QTest::keyClick(view, Qt::Key_V, Qt::ControlModifier);
        QQuickItem* error = findItem(entry, QStringLiteral("dialogError"));
        QTRY_VERIFY(error->isVisible());
        QVERIFY(error->property("text").toString().endsWith(QLatin1String("select that text to paste over it")));
        QVERIFY(!error->property("truncated").toBool());
        QVERIFY(error->property("contentWidth").toReal() <= error->width() + 0.5);
        QVERIFY2(sceneRect(box).adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(error)),
                 qPrintable(describe(sceneRect(error))));
        QVERIFY2(window.adjusted(-0.5, -0.5, 0.5, 0.5).contains(sceneRect(box)), qPrintable(describe(sceneRect(box))));
        QVERIFY(shell->waitForIdle());
        saveScreenshot(view, QStringLiteral("small_screen_manual_entry_refused_") + shot);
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

    // The window follows the available area of the screen it is on through
    // one connection, however often it changes screens (the one offscreen
    // screen is announced again).
    void oneConnectionToTheScreensArea()
    {
        QQuickView* view = shell->view.get();
        QScreen* screen = view->screen();
        for (int i = 0; i < 2; ++i)
            QVERIFY(QMetaObject::invokeMethod(view, "screenChanged", Qt::DirectConnection, Q_ARG(QScreen*, screen)));
        // Each follow of the area gives the window its smallest size; put
        // back each time, every follow shows.
        const QSize minimum = view->minimumSize();
        int follows = 0;
        const auto counter = connect(view, &QWindow::minimumWidthChanged, this, [view, &follows](int width) {
            if (width == 1)
                return;
            ++follows;
            view->setMinimumWidth(1);
        });
        view->setMinimumWidth(1);
        QVERIFY(QMetaObject::invokeMethod(screen, "availableGeometryChanged", Qt::DirectConnection,
                                          Q_ARG(QRect, screen->availableGeometry())));
        disconnect(counter);
        view->setMinimumSize(minimum);
        QtWarnings::forget(OffscreenDialogWarning);
        QCOMPARE(follows, 1);
    }

    void cleanupTestCase()
    {
        leaveAndCheck();
    }

private:
    // How much the page is scaled where it is drawn.
    static qreal drawnScale(QQuickItem* root) { return root->mapRectToScene(QRectF(0, 0, 100, 100)).width() / 100; }

    // The help's shade is drawn from edge to edge of the window below the
    // status bar, as the picture's own ground.
    void helpCoversWindow(QQuickItem* help)
    {
        QQuickWindow* window = help->window();
        const QRectF covered = sceneRect(help);
        QVERIFY2(covered.left() <= 0.5 && covered.right() >= window->width() - 0.5
                     && covered.bottom() >= window->height() - 0.5,
                 qPrintable(describe(covered)));
        const QImage picture = windowPicture(window);
        QVERIFY(!picture.isNull());
        const qreal ratio = picture.width() / qreal(window->width());
        auto pixel = [&](const QPointF& at) { return QColor(picture.pixel((at * ratio).toPoint())); };
        // The picture's ground, at the top of the centred picture.
        const QColor ground = pixel(QPointF(covered.center().x(), covered.top() + 6));
        for (qreal y : { 0.2, 0.5, 0.8 }) {
            const qreal at = covered.top() + covered.height() * y;
            for (const QPointF& edge : { QPointF(1, at), QPointF(window->width() - 2, at) })
                QVERIFY2(near(pixel(edge), ground, 4), qPrintable(QStringLiteral("%1 at (%2,%3), ground %4")
                                                                      .arg(pixel(edge).name())
                                                                      .arg(edge.x())
                                                                      .arg(edge.y())
                                                                      .arg(ground.name())));
        }
    }

    // Tells the parent process what was measured.
    static void report(qreal textHeight, qreal contentScale)
    {
        const QString path = qEnvironmentVariable(ReportVariable);
        if (path.isEmpty())
            return;
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("%1 %2").arg(textHeight, 0, 'g', 12).arg(contentScale, 0, 'g', 12).toLatin1());
    }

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
