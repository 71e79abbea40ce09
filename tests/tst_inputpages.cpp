#include "controller.h"
#include "hintplace.h"
#include "pagetest.h"

#include <QQmlEngine>
#include <QScreen>
#include <QScopeGuard>
#include <QtTest>

using namespace testsupport;

namespace {

const QString IoSv = QStringLiteral("\\\\this\\Config\\IOManager\\SV\\%1");
const QString BassSv = QStringLiteral("\\\\this\\Config\\BassManager\\SV\\%1");
const QString AuxDelaySv = QStringLiteral("\\\\this\\Config\\TalentStrip_23_24\\SV\\Output_1_DelayTime");
const QString AvDelaySv = QStringLiteral("\\\\this\\Config\\FrameDelay\\SV\\FrameDelayTime");

QString sv(const QString& format, int input)
{
    return format.arg(input);
}


// The LFE boxes whose frame the window does not draw whole: each edge, at a
// quarter, half and three quarters of its length, has a light pixel within
// two pixels across it (the frame is light on every row colour, the box's
// face dark).
QStringList boxesWithoutWholeFrame(QQuickWindow* window, const QList<QQuickItem*>& boxes)
{
    const QImage picture = windowPicture(window).convertToFormat(QImage::Format_RGB32);
    const qreal ratio = window->devicePixelRatio();
    const auto light = [&](QPoint p) {
        if (!picture.rect().contains(p))
            return false;
        const QRgb c = picture.pixel(p);
        return qRed(c) >= 0x70 && qGreen(c) >= 0x70 && qBlue(c) >= 0x70;
    };
    const auto edgeShown = [&](QPointF from, QPointF to, QPoint across) {
        for (const qreal t : {0.25, 0.5, 0.75}) {
            const QPoint at = ((from + (to - from) * t) * ratio).toPoint();
            bool found = false;
            for (int d = -2; d <= 2 && !found; ++d)
                found = light(at + across * d);
            if (!found)
                return false;
        }
        return true;
    };
    QStringList unframed;
    for (QQuickItem* box : boxes) {
        const QRectF r = box->mapRectToScene(QRectF(0, 0, box->width(), box->height()));
        const QPoint down(0, 1), right(1, 0);
        if (!edgeShown(r.topLeft(), r.topRight(), down) || !edgeShown(r.bottomLeft(), r.bottomRight(), down)
            || !edgeShown(r.topLeft(), r.bottomLeft(), right) || !edgeShown(r.topRight(), r.bottomRight(), right))
            unframed << box->objectName();
    }
    return unframed;
}

// The pixels in area of the hint's face (undimmed, drawn over everything).
int hintFace(const QImage& picture, const QRect& area)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb c = image.pixel(x, y);
            count += qAbs(qRed(c) - 0xff) < 8 && qAbs(qGreen(c) - 0xf3) < 8 && qAbs(qBlue(c) - 0xc4) < 8;
        }
    }
    return count;
}

// What the window shows: its last frame as drawn (the software scene graph
// draws only what changed since the frame before).
QImage shown(QQuickWindow* window)
{
    QImage picture = window->grabWindow();
    if (picture.isNull() && window->screen())
        picture = window->screen()->grabWindow(window->winId()).toImage();
    return picture;
}

} // namespace

// The inputs and system setup pages in the real main window, driven like a
// user against the simulated processor.
class TestInputPages : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sim = startSimulator();
        sim->setValue(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 1), "Lead Vox");
        sim->setValue(sv(INPUT_GROUP_SV_PATH_FORMAT, 2), "5");
        sim->setValue(sv(INPUT_CONNECTOR_SV_PATH_FORMAT, 3), "60");
        sim->setValue(sv(INPUT_TRIM_SV_PATH_FORMAT, 4), "-2.5");
        sim->setValue(sv(INPUT_LFE_SV_PATH_FORMAT, 5), "1");
        openShell();
    }

    void cleanup()
    {
        item("cvViewLoader")->setProperty("source", QUrl());
        shell->call("viewTransition", {1});
        shell->call("deviceConnected", {false, 0});
        QTRY_VERIFY(!TCPClient::instance()->isConnected());
        QVERIFY2(shell->warnings->messages.isEmpty(), qPrintable(shell->warnings->text()));
    }

    void inputPageShowsTheProcessorsInputs_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::newRow("layout 3") << 3;
        QTest::newRow("layout 4") << 4;
    }
    void inputPageShowsTheProcessorsInputs()
    {
        QFETCH(int, configuration);
        const bool talkback = configuration == 4;
        open(configuration, "InputSetup.qml");
        QTRY_COMPARE(text("nameField0"), QStringLiteral("Lead Vox"));
        QTRY_COMPARE(text("connectorButton2"), QStringLiteral("Ferrolink - 12"));
        QTRY_COMPARE(text("connectorButton0"), QStringLiteral("Analog A - 1"));
        QTRY_COMPARE(text("connectorButton17"), QStringLiteral("Analog C - 2"));
        QTRY_COMPARE(text("trimField3"), QStringLiteral("-2.5"));
        QTRY_COMPARE(item("groupStrip1")->property("color").value<QColor>(), QColor("#9a4f38"));
        QTRY_VERIFY(item("groupCombo1"));
        QTRY_COMPARE(item("groupCombo1")->property("index").toInt(), 5);
        QTRY_VERIFY(item("lfeBox4")->property("checked").toBool());
        QVERIFY(!item("lfeBox3")->property("checked").toBool());

        // The talkback row shows only its label and does not open a menu.
        QTRY_COMPARE(text("connectorButton23"), talkback ? QStringLiteral("Talkback Mic") : QStringLiteral("Analog C - 8"));
        QCOMPARE(item("nameField23")->isVisible(), !talkback);
        QCOMPARE(item("levelText23")->isVisible(), !talkback);
        clickItem(shell->view.get(), item("connectorButton23"));
        QCOMPARE(item("sourceMenu23")->isVisible(), !talkback);
        if (!talkback)
            clickItem(shell->view.get(), item("sourceMenu23"));
        QTRY_VERIFY(!item("sourceMenu23")->isVisible());
        QTRY_COMPARE(text("levelText0"), QStringLiteral("-60 dBFS"));
        saveScreenshot(shell->view.get(), QStringLiteral("input_setup_layout%1").arg(configuration));
    }

    void userEditsReachTheProcessor()
    {
        open(4, "InputSetup.qml");
        QTRY_COMPARE(text("nameField0"), QStringLiteral("Lead Vox"));
        QWindow* window = shell->view.get();

        // Rename: a double quote cannot be typed.
        clickItem(window, item("nameField0"));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, "Pod\"ium");
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 1), "Podium")));
        QCOMPARE(sim->value(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 1)), QStringLiteral("Podium"));
        QTRY_COMPARE(text("nameField0"), QStringLiteral("Podium"));

        // Route input 1 to AES A channel 1, then to the bus.
        clickItem(window, item("connectorButton0"));
        QQuickItem* menu = item("sourceMenu0");
        QTRY_VERIFY(menu->isVisible());
        QVERIFY(item("connectorButton0")->property("checked").toBool());
        clickItem(window, findItem(menu, "menuEntry3"));
        QTRY_VERIFY(propertyOf(menu, "menuChannels", "visible").toBool());
        saveScreenshot(shell->view.get(), "input_setup_source_menu");
        clickItem(window, findItem(menu, "menuChannel0"));
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_CONNECTOR_SV_PATH_FORMAT, 1), "25")));
        QTRY_COMPARE(text("connectorButton0"), QStringLiteral("AES A - 1"));
        QVERIFY(menu->isVisible());
        clickItem(window, findItem(menu, "menuEntry6"));
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_CONNECTOR_SV_PATH_FORMAT, 1), "49")));
        QTRY_VERIFY(propertyOf(menu, "menuSpinBox", "visible").toBool());
        clickItem(window, findItem(menu, "spinUp"));
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_CONNECTOR_SV_PATH_FORMAT, 1), "50")));
        QTRY_COMPARE(text("connectorButton0"), QStringLiteral("Ferrolink - 2"));
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(40, 700));
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(!item("connectorButton0")->property("checked").toBool());
        // Escape closes it too.
        clickItem(window, item("connectorButton0"));
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QTRY_VERIFY(!menu->isVisible());
        QVERIFY(!item("connectorButton0")->property("checked").toBool());

        // Group 3 colours the row.
        clickItem(window, item("groupCombo0"));
        QTRY_VERIFY(item("comboRow3"));
        clickItem(window, item("comboRow3"));
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_GROUP_SV_PATH_FORMAT, 1), "3")));
        QTRY_COMPARE(item("groupStrip0")->property("color").value<QColor>(), QColor("#485e44"));

        // The LFE box follows the processor, not the click.
        clickItem(window, item("lfeBox0"));
        QVERIFY(!item("lfeBox0")->property("checked").toBool());
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_LFE_SV_PATH_FORMAT, 1), "1")));
        QTRY_VERIFY(item("lfeBox0")->property("checked").toBool());

        // A half-typed trim is never sent; a complete one is.
        settleAndClear(*sim);
        clickItem(window, item("trimField0"));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, "-");
        QTest::keyClick(window, Qt::Key_Return);
        clickItem(window, item("nameField1"));
        QTRY_COMPARE(text("trimField0"), QStringLiteral("0.0"));
        clickItem(window, item("trimField0"));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, "-6.5");
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_TRIM_SV_PATH_FORMAT, 1), "-6.5")));
        QTRY_COMPARE(text("trimField0"), QStringLiteral("-6.5"));
        for (const QString& l : sim->receivedLines())
            QVERIFY2(!l.startsWith(setLine(sv(INPUT_TRIM_SV_PATH_FORMAT, 1), "-")), qPrintable(l));
        QCOMPARE(countLines(*sim, setLine(sv(INPUT_TRIM_SV_PATH_FORMAT, 1), "-6.5")), 1);

        // A click on a part of the page that takes no focus ends a name edit.
        clickItem(window, item("nameField1"));
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, "Choir");
        clickItem(window, item("levelText2"));
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 2), "Choir")));
        QTRY_VERIFY(!item("nameField1")->hasActiveFocus());

        // The level follows the processor's meter.
        sim->setValue(sv(INPUT_LEVEL_SV_PATH_FORMAT, 3), "-12.0");
        QTRY_COMPARE(text("levelText2"), QStringLiteral("-12.0 dBFS"));
        sim->setValue(sv(INPUT_LEVEL_SV_PATH_FORMAT, 3), "-85.3");
        QTRY_COMPARE(text("levelText2"), QStringLiteral("-"));
        sim->setValue(sv(INPUT_LEVEL_SV_PATH_FORMAT, 3), "-80.5");
        QTRY_COMPARE(text("levelText2"), QStringLiteral("-80.5 dBFS"));
    }

    // A key every 200 ms while the levels keep arriving: the typed text stays
    // in the field and is what gets sent; names take what users type.
    void slowTypingSurvivesLevelUpdates()
    {
        open(3, "InputSetup.qml");
        QTRY_COMPARE(text("nameField6"), sim->value(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 7)));
        settleAndClear(*sim);
        const QString name = QStringLiteral("Bühne/1:?");
        typeSlowly("nameField6", name);
        QCOMPARE(text("nameField6"), name);
        typeSlowly("trimField6", QStringLiteral("-6"));
        QCOMPARE(text("trimField6"), QStringLiteral("-6"));
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 7), name)));
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(sv(INPUT_TRIM_SV_PATH_FORMAT, 7), "-6")));
        QTRY_COMPARE(text("trimField6"), QStringLiteral("-6.0"));
        QCOMPARE(countLines(*sim, setLine(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 7), name)), 1);
        for (const QString& l : sim->receivedLines()) {
            QVERIFY2(!l.startsWith(setLine(sv(INPUT_TRIM_SV_PATH_FORMAT, 7), "")), qPrintable(l));
            QVERIFY2(!l.contains(QLatin1String("\"Input 7\"")), qPrintable(l));
        }

        // Escape goes back to the processor's name and sends nothing.
        settleAndClear(*sim);
        typeSlowly("nameField6", QStringLiteral("xy"));
        QTest::keyClick(shell->view.get(), Qt::Key_Escape);
        QTRY_COMPARE(text("nameField6"), name);
        QTest::qWait(300);
        for (const QString& l : sim->receivedLines())
            QVERIFY2(!l.startsWith(QLatin1String("set")), qPrintable(l));
    }

    // The LFE box writes the other value than the processor's, by mouse or
    // Space, and twice in a row; the box shows the processor's value.
    // Each row's LFE box shows its whole frame, wherever its row falls
    // between the window's pixels.
    void lfeBoxesDrawTheirWholeFrame()
    {
        open(3, "InputSetup.qml");
        QList<QQuickItem*> boxes;
        QTRY_VERIFY(item("lfeBox23") && item("lfeBox23")->isVisible());
        for (int row = 0; row < 24; ++row)
            boxes << item(QStringLiteral("lfeBox%1").arg(row));
        QStringList unframed;
        QTRY_VERIFY2((unframed = boxesWithoutWholeFrame(shell->view.get(), boxes)).isEmpty(),
                     qPrintable(unframed.join(QLatin1String(", "))));
    }

    void lfeBoxWritesTheOtherValue_data()
    {
        QTest::addColumn<QString>("reported");
        QTest::addColumn<bool>("byKey");
        QTest::newRow("ticked, click") << "1" << false;
        QTest::newRow("empty, click") << "0" << false;
        QTest::newRow("ticked, space") << "1" << true;
        QTest::newRow("empty, space") << "0" << true;
    }
    void lfeBoxWritesTheOtherValue()
    {
        QFETCH(QString, reported);
        QFETCH(bool, byKey);
        const QString lfe = sv(INPUT_LFE_SV_PATH_FORMAT, 5);
        const QString other = reported == "1" ? "0" : "1";
        sim->setValue(lfe, reported);
        open(3, "InputSetup.qml");
        QQuickWindow* window = shell->view.get();
        QTRY_VERIFY(item("lfeBox4"));
        QQuickItem* box = item("lfeBox4");
        QTRY_COMPARE(box->property("checked").toBool(), reported == "1");
        const auto press = [&] {
            if (!byKey) {
                clickItem(window, box);
                return;
            }
            clickItem(window, item("nameField4"));
            QVERIFY(!item("lfeFocusMark4") || !item("lfeFocusMark4")->isVisible());
            QTest::keyClick(window, Qt::Key_Tab);
            QTRY_VERIFY(box->hasActiveFocus());
            // Marked as the Tab stop it is.
            QTRY_VERIFY(item("lfeFocusMark4") && item("lfeFocusMark4")->isVisible());
            saveScreenshot(window, "input_setup_lfe_focus");
            QTest::keyClick(window, Qt::Key_Space);
        };
        for (const QString& written : {other, reported}) {
            settleAndClear(*sim);
            press();
            QVERIFY2(waitForLine(*sim, setLine(lfe, written)), qPrintable(sim->receivedLines().join('\n')));
            QTRY_COMPARE(box->property("checked").toBool(), written == "1");
            QVERIFY(sessionRoundTrip());
            QCOMPARE(sim->receivedLines().filter(QRegularExpression("^set .*IsLFE")).size(), 1);
        }
        // A write the processor does not take leaves the box as it was; the
        // next click asks for the same again.
        sim->setKeepsValue(lfe, true);
        for (int i = 0; i < 2; ++i) {
            settleAndClear(*sim);
            press();
            QVERIFY(waitForLine(*sim, setLine(lfe, other)));
            QVERIFY(sessionRoundTrip());
            QCOMPARE(box->property("checked").toBool(), reported == "1");
        }
        sim->setKeepsValue(lfe, false);
        sim->setValue(lfe, "1");
    }

    // At 1024 x 768 a trim cut to its limit is told where it covers no
    // control of the rows around it (in two lines beside the field where one
    // line would), so the row's connector button still opens its menu while
    // the cut shows.
    void cutToldCoversNoControl()
    {
        open(4, "InputSetup.qml");
        QQuickWindow* window = shell->view.get();
        const QSize before = window->size();
        window->resize(1024, 768);
        const auto restore = qScopeGuard([&] { window->resize(before); });
        QTRY_VERIFY(item("trimField22") && item("trimField22")->isVisible() && item("connectorButton23"));
        // The pages are scaled to the window.
        QTRY_COMPARE(shell->root()->mapRectToScene(QRectF(0, 0, shell->root()->width(), shell->root()->height())).size(),
                     QSizeF(1024, 768));
        // Row 9 by Tab and by Enter, the first and the last rows.
        const QList<QPair<int, bool>> rows{{8, true}, {8, false}, {0, true}, {21, false}, {22, true}};
        for (const auto& [row, byTab] : rows) {
            const QString trim = QStringLiteral("trimField%1").arg(row);
            const QByteArray what = trim.toUtf8() + (byTab ? " by Tab" : " by Enter");
            clickItem(window, item(trim));
            QTRY_VERIFY(item(trim)->hasActiveFocus());
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            typeText(window, "1000");
            QTest::keyClick(window, byTab ? Qt::Key_Tab : Qt::Key_Return);
            QVERIFY2(waitForLine(*sim, setLine(sv(INPUT_TRIM_SV_PATH_FORMAT, row + 1), "12")), what);
            QQuickItem* hint = item(trim + "Hint");
            QTRY_VERIFY2(hint && hint->isVisible(), what);
            QCOMPARE(findItem(hint, trim + "HintText")->property("text").toString(),
                     QString::fromUtf8("Allowed: -120 to 12 \u2014 1000 was set to 12"));
            const QRectF told = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height()));
            QVERIFY2(QRectF(0, 0, 1024, 768).contains(told), what);
            saveScreenshot(window, QStringLiteral("input_trim_cut_told_row_%1").arg(row + 1));
            for (int other = 0; other < 24; ++other) {
                for (const char* control : {"connectorButton", "groupCombo", "nameField", "lfeBox", "trimField"}) {
                    QQuickItem* shown = item(QStringLiteral("%1%2").arg(control).arg(other));
                    if (!shown || !shown->isVisible() || shown == item(trim))
                        continue;
                    QVERIFY2(!told.intersects(shown->mapRectToScene(QRectF(0, 0, shown->width(), shown->height()))),
                             what + " covers " + shown->objectName().toUtf8());
                }
            }
            // The connector buttons around the field take their click while
            // the cut shows (it goes when the click ends the edit Tab began
            // in the next field).
            for (int other : {row, row + 1}) {
                QQuickItem* menu = item(QStringLiteral("sourceMenu%1").arg(other));
                if (!menu || other == 23)
                    continue;
                clickItem(window, item(QStringLiteral("connectorButton%1").arg(other)));
                QTRY_VERIFY2(menu->isVisible(), what);
                QVERIFY2(hint->isVisible() != byTab, what);
                QTest::keyClick(window, Qt::Key_Escape);
                QTRY_VERIFY(!menu->isVisible());
            }
        }
    }

    // A key typed while the hint shows looks at no item again while the
    // layout stays, also while the processor's values arrive: no look
    // during the keys walks the item tree.
    void hintKeysWalkOnlyOnce()
    {
        open(4, "InputSetup.qml");
        QQuickWindow* window = shell->view.get();
        auto* place = shell->view->engine()->singletonInstance<HintPlace*>(qmlTypeId("HintPlace", 1, 0, "HintPlace"));
        QVERIFY(place);
        QTRY_VERIFY(item("trimField8") && item("trimField8")->isVisible() && item("connectorButton23"));
        // The rows' group boxes load on their own time: the page is at rest
        // once every one has.
        QTRY_VERIFY_WITH_TIMEOUT(groupBoxesLoaded(24), WaitMs);
        clickItem(window, item("trimField8"));
        QTRY_VERIFY(item("trimField8")->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, "1a");
        QQuickItem* hint = item("trimField8Hint");
        QTRY_VERIFY(hint && hint->isVisible());
        QVERIFY(place->visited() > 100);
        // Every look that walks counts, not only the last one of a key.
        QSignalSpy walks(place, &HintPlace::walksChanged);
        QStringList walked;
        for (int key = 0; key < 8; ++key) {
            sim->setValue(sv(INPUT_TRIM_SV_PATH_FORMAT, 2), QString::number(-key));
            sim->setValue(sv(INPUT_CHANNELNAME_SV_PATH_FORMAT, 3), QStringLiteral("Name %1").arg(key));
            QTRY_COMPARE(text("trimField1"), QString::number(-key) + ".0");
            const int before = place->walks();
            QTest::keyClick(window, Qt::Key_A);
            QVERIFY(hint->isVisible());
            if (place->walks() != before)
                walked << QStringLiteral("key %1: %2 walks").arg(key).arg(place->walks() - before);
        }
        walked << QStringLiteral("%1 walks in all").arg(walks.count());
        QVERIFY2(walks.isEmpty(), qPrintable(walked.join(", ")));
        QCOMPARE(text("trimField8"), QStringLiteral("1aaaaaaaaa"));
        QTest::keyClick(window, Qt::Key_Escape);
    }

    // A modal box over the page ("Device busy ...") takes the keys before
    // the field being edited under it: Escape and typed keys leave the edit
    // as it was, and it goes on once the box has closed. The field's hint
    // lies under the box, and leaves nothing of itself once it has gone (at
    // a size that scales the page by no whole number).
    void aModalBoxIsOverTheFieldUnderIt()
    {
        open(4, "InputSetup.qml");
        QQuickWindow* window = shell->view.get();
        const QSize before = window->size();
        window->resize(900, 700);
        const auto restore = qScopeGuard([&] { window->resize(before); });
        QTRY_VERIFY(item("trimField8") && item("trimField8")->isVisible() && item("connectorButton23"));
        QTRY_VERIFY_WITH_TIMEOUT(groupBoxesLoaded(24), WaitMs);
        // The levels come after the page: it is at rest once they show.
        QTRY_VERIFY_WITH_TIMEOUT(levelsShown(23), WaitMs);
        QQuickItem* trim = item("trimField8");
        const QString value = trim->property("text").toString();
        settleAndClear(*sim);
        const QImage bare = shown(window);
        QVERIFY(!bare.isNull());
        clickItem(window, trim);
        QTRY_VERIFY(trim->hasActiveFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        typeText(window, "abc");
        QQuickItem* hint = item("trimField8Hint");
        QTRY_VERIFY(hint && hint->isVisible());
        const QRect hinted = hint->mapRectToScene(QRectF(0, 0, hint->width(), hint->height())).toAlignedRect();
        QVERIFY(hintFace(shown(window), hinted) > hinted.width() * hinted.height() / 4);

        sim->setValue(BusySv, "1");
        QQuickItem* busy = item("devBusy");
        QTRY_VERIFY(busy && busy->isVisible());
        QCOMPARE(hintFace(shown(window), hinted), 0);
        QTest::keyClick(window, Qt::Key_Escape);
        typeText(window, "1");
        QTest::keyClick(window, Qt::Key_Return);
        QCOMPARE(trim->property("text").toString(), QStringLiteral("abc"));
        QVERIFY(trim->hasActiveFocus());
        QVERIFY(hint->isVisible());

        sim->setValue(BusySv, "0");
        QTRY_VERIFY(!busy->isVisible());
        QTest::keyClick(window, Qt::Key_Escape);
        QCOMPARE(trim->property("text").toString(), value);
        QTRY_VERIFY(!hint->isVisible());
        QCOMPARE(shown(window).copy(hinted), bare.copy(hinted));
        // Nothing of the edit was sent.
        QVERIFY(sessionRoundTrip());
        QVERIFY2(sim->receivedLines().filter(QRegularExpression("^set .*Input_9_Gain")).isEmpty(),
                 qPrintable(sim->receivedLines().join('\n')));
    }

    void systemPageShowsTheProcessorsSettings_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::newRow("layout 3") << 3;
        QTest::newRow("layout 6") << 6;
    }
    void systemPageShowsTheProcessorsSettings()
    {
        QFETCH(int, configuration);
        open(configuration, "SessionSetup.qml");
        QTRY_COMPARE(comboText("sampleRate"), QStringLiteral("48000"));
        QTRY_COMPARE(comboText("bmFilterType"), QStringLiteral("Linkwitz-Riley 24 dB/oct"));
        QTRY_COMPARE(comboText("sensitivityC"), QStringLiteral("+4 dBu"));
        QTRY_COMPARE(text("bmCrossoverField"), QStringLiteral("80.0"));
        QTRY_COMPARE(text("lfeCrossoverField"), QStringLiteral("120.0"));
        QCOMPARE(item("auxAvDelay")->isVisible(), configuration % 2 == 0);
        QCOMPARE(item("clockLockState")->property("text").toString(), QStringLiteral("Locked"));
        saveScreenshot(shell->view.get(), QStringLiteral("system_setup_layout%1").arg(configuration));
    }

    void systemPageWritesExactLines()
    {
        open(4, "SessionSetup.qml");
        QWindow* window = shell->view.get();
        QTRY_COMPARE(text("bmCrossoverField"), QStringLiteral("80.0"));
        QTRY_COMPARE(comboText("sensitivityA"), QStringLiteral("+4 dBu"));

        // An enumerated setting is chosen by index on the float aspect.
        clickItem(window, item("sensitivityACombo"));
        QTRY_VERIFY(item("comboRow1"));
        clickItem(window, item("comboRow1"));
        QVERIFY(waitForLine(*sim, setLine(IoSv.arg("InputSensitivity_A\\f"), "1")));
        QTRY_COMPARE(comboText("sensitivityA"), QStringLiteral("-10 dBV"));

        // The sample rate is fixed while the clock comes from outside.
        sim->setValue(IoSv.arg("ClockSource"), "1");
        QTRY_VERIFY(!item("sampleRateCombo")->property("isSelectable").toBool());
        clickItem(window, item("sampleRateCombo"));
        QTest::qWait(100);
        QVERIFY(!item("sampleRateCombo")->property("listOpen").toBool());
        sim->setValue(IoSv.arg("ClockSource"), "0");
        QTRY_VERIFY(item("sampleRateCombo")->property("isSelectable").toBool());

        // Too low a crossover gives the lowest frequency; half-typed text is not sent.
        settleAndClear(*sim);
        typeInto("bmCrossoverField", "8");
        clickItem(window, item("lfeCrossoverField"));
        QVERIFY(waitForLine(*sim, setLine(BassSv.arg("CrossoverFrequency\\f"), "15.9")));
        QTRY_COMPARE(text("bmCrossoverField"), QStringLiteral("15.9"));
        typeInto("bmCrossoverField", "250");
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(BassSv.arg("CrossoverFrequency\\f"), "250")));
        typeInto("avDelayField", ".");
        clickItem(window, item("bmCrossoverField"));
        QTRY_COMPARE(text("avDelayField"), QStringLiteral("0.0"));
        // Out of the crossover field again: a field being edited keeps its text.
        QTest::keyClick(window, Qt::Key_Escape);

        // The fader at 75 % asks for 5 kHz with three significant digits.
        QQuickItem* law = findItem(item("bmCrossoverFader"), "sliderControlLaw");
        QVERIFY(law);
        QMetaObject::invokeMethod(law, "clickedValue", Q_ARG(QVariant, 75));
        QVERIFY(waitForLine(*sim, setLine(BassSv.arg("CrossoverFrequency\\f"), "5.00e+3")));
        QTRY_COMPARE(text("bmCrossoverField"), QStringLiteral("5000.0"));

        // Arrows bump the step aspect; a held arrow speeds up.
        clickItem(window, item("bmCrossoverUp"));
        QVERIFY(waitForLine(*sim, requestLine("bump", BassSv.arg("CrossoverFrequency\\step"), "+1")));
        clickItem(window, item("lfeCrossoverDown"));
        QVERIFY(waitForLine(*sim, requestLine("bump", BassSv.arg("LfeCrossoverFrequency\\step"), "-1")));
        settleAndClear(*sim);
        QVERIFY(holdAndTick(window, item("lfeCrossoverUp"), 2));
        QVERIFY(waitForLine(*sim, requestLine("bump", BassSv.arg("LfeCrossoverFrequency\\step"), "2")));
        QStringList bumps;
        for (const QString& l : sim->receivedLines()) {
            if (l.startsWith("bump "))
                bumps << l;
        }
        const QString step = BassSv.arg("LfeCrossoverFrequency\\step");
        QCOMPARE(bumps, (QStringList{ requestLine("bump", step, "1"), requestLine("bump", step, "2") }));

        // The aux delay is written in milliseconds and shown from seconds.
        typeInto("auxAvDelayField", "12.5");
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(AuxDelaySv + "\\$", "12.5ms")));
        QCOMPARE(sim->value(AuxDelaySv), QStringLiteral("0.0125"));
        QTRY_COMPARE(text("auxAvDelayField"), QStringLiteral("12.5"));
        typeInto("avDelayField", "40");
        QTest::keyClick(window, Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(AvDelaySv + "\\$", "40")));
        QTRY_COMPARE(text("avDelayField"), QStringLiteral("40.0"));
        for (const QString& l : sim->receivedLines())
            QVERIFY2(!l.startsWith(setLine(AvDelaySv + "\\$", ".")), qPrintable(l));
    }

private:
    // Logs in as the administrator in the given layout and shows a page.
    void open(int configuration, const char* page)
    {
        sim->setValue(ConfigurationSv, QString::number(configuration));
        settleAndClear(*sim);
        QVERIFY(shell->enter(2, DeviceAddress));
        QTRY_COMPARE(shell->screenId(), 2);
        QTRY_COMPARE(Controller::instance()->config(), configuration);
        QTRY_VERIFY(!item("bgLoading")->isVisible());
        item("cvViewLoader")->setProperty("source", QUrl(QStringLiteral("qrc:/qml/") + page));
        QTRY_VERIFY(item("cvViewLoader")->property("status").toInt() == 1);
    }

    // Every row's group box has loaded.
    bool groupBoxesLoaded(int rows) const
    {
        for (int row = 0; row < rows; ++row) {
            QQuickItem* loader = item(QStringLiteral("groupLoader%1").arg(row));
            if (!loader || loader->property("status").toInt() != 1)
                return false;
        }
        return true;
    }

    // Every row's level shows the processor's.
    bool levelsShown(int rows) const
    {
        for (int row = 0; row < rows; ++row) {
            QQuickItem* level = item(QStringLiteral("levelText%1").arg(row));
            if (!level || !level->property("text").toString().endsWith(QLatin1String("dBFS")))
                return false;
        }
        return true;
    }

    // Pop-ups live in the window's overlay, beside the main window item.
    QQuickItem* item(const QString& name) const { return findItem(shell->view->contentItem(), name); }

    QString text(const char* name) const
    {
        QQuickItem* found = item(name);
        if (!found)
            return QStringLiteral("<no %1>").arg(name);
        QQuickItem* label = findItem(found, "buttonText");
        return (label ? label : found)->property("text").toString();
    }

    QString comboText(const QString& setting) const
    {
        QQuickItem* combo = item(setting + "Combo");
        return combo ? findItem(combo, "comboText")->property("text").toString() : QString();
    }

    void typeInto(const char* field, const QString& typed)
    {
        clickItem(shell->view.get(), item(field));
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(shell->view.get(), typed);
    }

    // Clicks the field, selects all and types one key every 200 ms while the
    // processor's level of that row keeps changing.
    void typeSlowly(const char* field, const QString& typed)
    {
        clickItem(shell->view.get(), item(field));
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        int tick = 0;
        for (const QChar c : typed) {
            QTest::sendKeyEvent(QTest::Click, shell->view.get(), Qt::Key_unknown, QString(c), Qt::NoModifier);
            for (int i = 0; i < 4; ++i) {
                sim->setValue(sv(INPUT_LEVEL_SV_PATH_FORMAT, 7), QString::number(-20 - (tick++ % 7)) + ".0");
                QTest::qWait(50);
            }
        }
    }
};

QTEST_MAIN(TestInputPages)
#include "tst_inputpages.moc"
