/*
 * Shows PEQGraphItem on a QML page inside a window and checks its drawing, its handles and its
 * writes against the simulated processor. The other tests drive the item directly for room and
 * target curves, limits and the room-string frequency table. The simulator holds band 1 at 1 kHz
 * +6 dB and band 4 at 5 kHz −9 dB for every test. Pixel checks rely on the page's #212121
 * background and the band colours. The vertical scale is 20 dB per half height, so on the
 * 400-pixel page 1 dB is 10 pixels, and x follows the plotter's 20 Hz to 22 kHz log scale.
 */
#include "applicationsetup.h"
#include "peq/peqcurveplotter.h"
#include "peq/peqgraphitem.h"
#include "qmlregistration.h"
#include "quicktestsupport.h"
#include "sessionfixture.h"

#include <QPainter>
#include <QQmlComponent>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QtTest>

#include <cmath>

using namespace testsupport;

namespace {

const QString Channel1 = QStringLiteral(R"(\this\Config\UserEQ\SV\Channel_1)");

// A page as the EQ pages build it: the graph with one handle per band over it.
const QByteArray GraphPage = R"(
import QtQuick 2.12
import PEQGraphItem 1.0
import "qrc:/qml/components"

Rectangle {
    id: page
    width: 800
    height: 400
    color: "#212121"
    property var colours: ["#b7d77e", "#3867fa", "#fb5f2c", "#fcc23d", "#64b84b", "#fff88f", "#1fb5ac", "#e241b5"]

    PEQGraphItem {
        id: graph
        objectName: "graph"
        anchors.fill: parent
        poPath: "\\this\\Config\\UserEQ\\SV\\Channel_1"
        bandCount: 8
        bandColors: page.colours
        showRoomCurve: true
        roomCurveString: ""
        targetCurveString: ""
        finalResultantVisible: true
        Component.onCompleted: componentCompleted()
    }

    Repeater {
        model: 8
        TouchControlPoint {
            objectName: "handle" + index
            readonly property point at: index < graph.controlPoints.length ? graph.controlPoints[index] : Qt.point(0, 0)
            width: 24
            height: 24
            radius: 12
            border.color: page.colours[index]
            border.width: 2
            touchPointID: index
            touchPointColor: page.colours[index]
            labelText: "Band " + (index + 1)
            x: at.x - width / 2
            y: graph.height / 2 - at.y - height / 2
            dragMinX: -width / 2
            dragMaxX: graph.width - width / 2
            dragMinY: -height / 2
            dragMaxY: graph.height - height / 2
            onTouchPointPositionChanged: graph.setControlPoint(touchPointID, positionX, positionY, 0)
        }
    }
}
)";

// Names one band value of channel 1, the block the QML page binds through poPath.
QString bandSv(int band, const QString& name)
{
    return Channel1 + QStringLiteral("_Band_%1_%2").arg(band).arg(name);
}

QImage grab(QQuickItem* item)
{
    // grabToImage returns null when the item cannot be grabbed; otherwise the image arrives
    // asynchronously. A null QImage is returned if it is still missing after WaitMs.
    auto result = item->grabToImage();
    if (!result || !QTest::qWaitFor([&] { return !result->image().isNull(); }, testsupport::WaitMs))
        return QImage();
    return result->image();
}

bool isBackground(QRgb c)
{
    // True within 5 of 0x21 on every channel, which matches the page's #212121 colour.
    return qAbs(qRed(c) - 0x21) < 6 && qAbs(qGreen(c) - 0x21) < 6 && qAbs(qBlue(c) - 0x21) < 6;
}

} // namespace

// The graph item on a page of its own, against the simulated processor.
class TestPEQGraphItem : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Resources and QML types are registered before any component is created. The band values
        // are set in the simulator before the session connects and stay the same for all tests.
        ApplicationSetup::initResources();
        registerQmlTypes();
        sim = startSimulator();
        sim->setValue(bandSv(1, QStringLiteral("Frequency")), QStringLiteral("1000"));
        sim->setValue(bandSv(1, QStringLiteral("Gain")), QStringLiteral("6"));
        sim->setValue(bandSv(1, QStringLiteral("Q")), QStringLiteral("1"));
        sim->setValue(bandSv(1, QStringLiteral("Type")), QStringLiteral("0"));
        sim->setValue(bandSv(4, QStringLiteral("Frequency")), QStringLiteral("5000"));
        sim->setValue(bandSv(4, QStringLiteral("Gain")), QStringLiteral("-9"));
        sim->setValue(bandSv(4, QStringLiteral("Q")), QStringLiteral("2"));
        QVERIFY(connectSession());
    }

    void pageShowsCurvesAndHandles();
    void roomAndTargetCurves();
    void limitsAndShortColourLists();
    void frequencyTableOfRoomStrings();

private:
    std::unique_ptr<DeviceSimulator> sim;
};

void TestPEQGraphItem::pageShowsCurvesAndHandles()
{
    QQmlEngine engine;
    // Collects the engine's warnings; the checks below require that none appeared.
    QmlWarnings warnings(&engine);
    QQmlComponent component(&engine);
    component.setData(GraphPage, QUrl(QStringLiteral("qrc:/tests/GraphPage.qml")));
    std::unique_ptr<QQuickItem> root(qobject_cast<QQuickItem*>(component.create()));
    QVERIFY2(root, qPrintable(component.errorString()));
    auto* graph = root->findChild<PEQGraphItem*>(QStringLiteral("graph"));
    QVERIFY(graph);
    QSignalSpy plotted(graph, &PEQGraphItem::curvePlotted);
    QQuickWindow window;
    window.resize(800, 400);
    // Parenting the root item to the window's content item renders it once the window is shown.
    root->setParentItem(window.contentItem());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QVERIFY(plotted.wait(testsupport::WaitMs));

    // One control point per band, where the band's frequency and gain put it
    // (a value arriving after the settle time plots once more).
    const double w = graph->width(), h = graph->height();
    // Expected place of band 1: x is trunc(800 · ln 50 / ln 1100) = 446, and y is trunc(0.15 ·
    // 400) = 60, which is +6 dB at 10 pixels per dB above the middle.
    const QPointF band1(std::trunc(w * std::log(50.0) / std::log(1100.0)), std::trunc(0.15 * h));
    QTRY_COMPARE(graph->controlPoints().value(0).toPointF(), band1);
    // Band 4's −9 dB gives trunc(−9 · 200 / 20) = −90.
    QTRY_COMPARE(graph->controlPoints().value(3).toPointF().y(), std::trunc(-9 * (h / 2) / 20));
    const QVariantList points = graph->controlPoints();
    QCOMPARE(points.size(), 8);
    QVERIFY2(warnings.messages.isEmpty(), qPrintable(warnings.text()));
    auto* handle = findItem(root.get(), QStringLiteral("handle0"));
    QVERIFY(handle);
    // The QML centres each handle on its point with y flipped, so band 1's centre sits at 200 − 60
    // = 140 in item coordinates.
    QCOMPARE(handle->x() + handle->width() / 2, band1.x());
    QCOMPARE(handle->y() + handle->height() / 2, h / 2 - band1.y());

    // The band curves: 6 dB is 60 px above the middle at 1 kHz.
    const float x1k = graph->plotter()->xForFreq(1000);
    // Curves are keyed by whole pixel, so the x of 1 kHz is rounded before the lookup.
    QVERIFY(std::fabs(graph->curves()[0].value(std::round(x1k)) - 60.0f) < 1.0f);
    const QImage image = grab(root.get());
    QVERIFY(!image.isNull());
    saveScreenshot(&window, QStringLiteral("peqgraph"));
    const int cx = int(std::round(x1k));
    // 30 pixels above the middle lies inside the 60-pixel boost, which is filled in band 1's
    // #b7d77e, where green exceeds blue. 30 pixels below the middle stays background.
    const QRgb inBoost = image.pixel(cx, int(h / 2) - 30);
    QVERIFY2(!isBackground(inBoost) && qGreen(inBoost) > qBlue(inBoost), qPrintable(QString::number(inBoost, 16)));
    QVERIFY(isBackground(image.pixel(cx, int(h / 2) + 30)));
    // The cut of band 4 is filled in its colour below the middle.
    const int x5k = int(std::round(graph->plotter()->xForFreq(5000)));
    // Band 4's −90 pixel cut covers 25 pixels below the middle, and its colour #fcc23d has more
    // red than green.
    const QRgb inCut = image.pixel(x5k, int(h / 2) + 25);
    QVERIFY2(!isBackground(inCut) && qRed(inCut) > qGreen(inCut), qPrintable(QString::number(inCut, 16)));
    // The white summed curve runs along the middle where every band is flat.
    auto whiteNear = [&](int x, int y) {
        // Checks five rows around y, so a line one or two pixels off still passes.
        for (int dy = -2; dy <= 2; ++dy) {
            const QRgb c = image.pixel(x, y + dy);
            if (qRed(c) > 0xd0 && qGreen(c) > 0xd0 && qBlue(c) > 0xd0)
                return true;
        }
        return false;
    };
    // x 60 is about 34 Hz, far below both bands, where the sum lies on the middle. At 600 Hz the
    // check uses the last curve's own value instead.
    QVERIFY(whiteNear(60, int(h / 2)));
    const int x600 = int(std::round(graph->plotter()->xForFreq(600)));
    QVERIFY(whiteNear(x600, int(std::round(h / 2 - graph->curves().last().value(float(x600))))));

    // Dragging the handle writes frequency and gain; the handle then sits
    // where the processor's values put it.
    settleAndClear(*sim);
    // The drag goes through the handle's inner wrapper item. The press starts at its centre and
    // moves in ten steps of 20 ms to (600, 100).
    auto* wrapper = qobject_cast<QQuickItem*>(handle->findChild<QObject*>(QStringLiteral("touchPointWrapper")));
    QVERIFY(wrapper);
    const QPoint from = wrapper->mapToScene(QPointF(wrapper->width() / 2, wrapper->height() / 2)).toPoint();
    const QPoint to(600, 100);
    QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, from);
    for (int i = 1; i <= 10; ++i) {
        QTest::mouseMove(&window, from + (to - from) * i / 10);
        QTest::qWait(20);
    }
    // The wait gives the handle time to show its balloon while still pressed.
    QTest::qWait(450);
    auto* balloon = qobject_cast<QQuickItem*>(handle->findChild<QObject*>(QStringLiteral("touchPointBalloon")));
    QVERIFY(balloon);
    QTRY_VERIFY(balloon->isVisible());
    saveScreenshot(&window, QStringLiteral("peqgraph-dragging"));
    QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier, to);
    // Frequency and gain of the wrapper's centre, in the 200 ms rhythm.
    const QString freqPrefix = QStringLiteral(R"(set "\\this\Config\UserEQ\SV\Channel_1_Band_1_Frequency\f" ")");
    const QString gainPrefix = QStringLiteral(R"(set "\\this\Config\UserEQ\SV\Channel_1_Band_1_Gain\f" ")");
    // Waits for a gain line; frequency and gain are written in pairs, so their counts must match.
    QVERIFY(QTest::qWaitFor([&] { return !sim->receivedLines().filter(gainPrefix).isEmpty(); }, testsupport::WaitMs));
    const QStringList freqLines = sim->receivedLines().filter(freqPrefix);
    const QStringList gainLines = sim->receivedLines().filter(gainPrefix);
    QVERIFY(!freqLines.isEmpty());
    QCOMPARE(freqLines.size(), gainLines.size());
    const double f = freqLines.last().mid(freqPrefix.size()).chopped(1).toDouble();
    const double g = gainLines.last().mid(gainPrefix.size()).chopped(1).toDouble();
    // Scene x 600 is about 20 · 1100^0.75 ≈ 3.8 kHz, and y 100 is 100 pixels above the middle,
    // which is +10 dB.
    QVERIFY2(f > 2500 && f < 4000 && std::fabs(g - 10) < 1, qPrintable(freqLines.last() + gainLines.last()));
    // The handle settles where the processor's new values put it.
    const double settledX = std::trunc(w * std::log(float(f) / 20.0) / std::log(1100.0));
    const double settledY = h / 2 - std::trunc(float(g) * (h / 2 / 20));
    QVERIFY2(QTest::qWaitFor([&] { return std::fabs(handle->x() + handle->width() / 2 - settledX) <= 1.0; }, testsupport::WaitMs),
             qPrintable(QString::number(handle->x())));
    QTRY_VERIFY(std::fabs(handle->y() + handle->height() / 2 - settledY) <= 1.0);
    saveScreenshot(&window, QStringLiteral("peqgraph-dragged"));
    QVERIFY2(warnings.messages.isEmpty(), qPrintable(warnings.text()));
}

void TestPEQGraphItem::roomAndTargetCurves()
{
    // The item is used without a window: size, path and band count are set by hand, and
    // componentCompleted is called as the page's Component.onCompleted does.
    PEQGraphItem item;
    item.setSize(QSizeF(800, 400));
    item.setPoPath(Channel1);
    item.setBandCount(8);
    QSignalSpy plotted(&item, &PEQGraphItem::curvePlotted);
    item.componentCompleted();
    QVERIFY(plotted.wait(testsupport::WaitMs));

    // Builds a room or target string of count space-separated values; 624 values draw nothing,
    // while 625 are drawn.
    auto values = [](int count, const QString& v) { return QVector<QString>(count, v).toList().join(QLatin1Char(' ')); };
    const QString flat624 = values(624, QStringLiteral("0"));
    const QString lifted625 = values(625, QStringLiteral("10"));
    const QString target625 = values(625, QStringLiteral("-10"));
    auto paint = [&] {
        // The item paints onto a black image through a QPainter, so every non-black pixel comes
        // from the item itself.
        QImage image(800, 400, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        item.paint(&painter);
        return image;
    };
    const int x = int(item.plotter()->xForFreq(200));
    // With 400 pixels for ±20 dB, +10 dB is y 100 and −10 dB is y 300.
    const int roomY = 400 * (20 - 10) / 40;   // +10 dB
    const int targetY = 400 * (20 + 10) / 40; // -10 dB

    item.setShowRoomCurve(true);
    item.setFinalResultantVisible(true);
    item.setRoomCurveString(flat624);
    QImage image = paint();
    QCOMPARE(image.pixel(x, 150), qRgb(0, 0, 0)); // too short: no room, no resultant

    item.setRoomCurveString(lifted625);
    image = paint();
    QVERIFY(qGreen(image.pixel(x, roomY)) > 0x60);     // the resultant (green) on the room line
    QVERIFY(qRed(image.pixel(x, roomY + 20)) > 0x60);   // the grey room fill below it
    // Hiding the room curve removes its fill as well; the target is then drawn in gold at −10 dB.
    item.setShowRoomCurve(false);
    item.setTargetCurveString(target625);
    image = paint();
    const QRgb gold = image.pixel(x, targetY);
    QVERIFY2(qRed(gold) > 0xa0 && qBlue(gold) < 0x60, qPrintable(QString::number(gold, 16)));
    QCOMPARE(image.pixel(x, roomY + 20), qRgb(0, 0, 0));
}

void TestPEQGraphItem::limitsAndShortColourLists()
{
    PEQGraphItem item;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("band count 30")));
    // 30 is clamped to MaxBands with a warning; the count is then set back to 8.
    item.setBandCount(30);
    QCOMPARE(item.bandCount(), int(PEQGraphItem::MaxBands));
    item.setBandCount(8);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("2 band colours for 8 bands")));
    // Two colours for eight bands are accepted with a warning.
    item.setBandColors(QStringList{QStringLiteral("#ff0000"), QStringLiteral("#00ff00")});
    item.setSize(QSizeF(400, 200));
    item.setPoPath(Channel1);
    QSignalSpy plotted(&item, &PEQGraphItem::curvePlotted);
    item.componentCompleted();
    QVERIFY(plotted.wait(testsupport::WaitMs));
    QImage image(400, 200, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    item.paint(&painter); // band 4's cut has no colour of its own: drawn in the fallback
    const int x5k = int(std::round(item.plotter()->xForFreq(5000)));
    // On 200 pixels, 1 dB is 5 pixels, so band 4's −9 dB cut reaches 45 pixels below the middle,
    // and y 112 lies inside it.
    QVERIFY(qRed(image.pixel(x5k, 100 + 12)) > 0x30);

    // Writing the same path emits nothing; a graph without a size writes nothing.
    QSignalSpy path(&item, &PEQGraphItem::poPathChanged);
    item.setPoPath(Channel1);
    QCOMPARE(path.count(), 0);
    // With a zero size, setControlPoint writes no set line.
    item.setSize(QSizeF(0, 0));
    settleAndClear(*sim);
    item.setControlPoint(0, 10, 10, 0);
    QTest::qWait(100);
    QCOMPARE(sim->receivedLines().filter(QStringLiteral("set ")).size(), 0);
}

void TestPEQGraphItem::frequencyTableOfRoomStrings()
{
    // hatsFreq is a table of HatsCount frequencies. The anchors pin known entries; for example,
    // index 95 is 10 Hz, 143 is 20 Hz and 415 is 1000 Hz.
    const float* hats = PEQGraphItem::hatsFreq();
    const QList<QPair<int, float>> anchors = {{0, 0.0f},      {77, 7.7f},      {94, 9.9f},    {95, 10.0f},
                                              {143, 20.0f},   {150, 22.1f},    {191, 40.0f},  {383, 630.0f},
                                              {415, 1000.0f}, {416, 1015.0f},  {623, 20000.0f}, {671, 40000.0f}};
    for (const auto& a : anchors)
        QVERIFY2(std::fabs(hats[a.first] - a.second) <= a.second * 1e-6f,
                 qPrintable(QStringLiteral("%1: %2").arg(a.first).arg(hats[a.first])));
    // 48 steps per octave from 10 Hz on, each within 1 % of an even step.
    for (int i = 96; i < PEQGraphItem::HatsCount; ++i) {
        QVERIFY(hats[i] > hats[i - 1]);
        if ((i - 95) % 8 != 0) {
            const int k = (i - 95) / 8;
            const float a = hats[95 + 8 * k], b = hats[95 + 8 * (k + 1)];
            const float even = a + (b - a) * float((i - 95) % 8) / 8.0f;
            QVERIFY(std::fabs(hats[i] - even) < even * 0.01f);
        }
    }
    // Index 191 is 48 steps past 143, one octave, so its frequency is twice as high.
    QVERIFY(std::fabs(hats[143 + 48] / hats[143] - 2.0f) < 0.01f);
}

// The test class is declared in this file, so its moc output is included at the end.
QTEST_MAIN(TestPEQGraphItem)
#include "tst_peqgraphitem.moc"
