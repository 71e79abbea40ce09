/*
 * Checks, with Qt Test, that the pages' texts, scales and panels stay inside their own areas.
 * TestPageLayout builds on PageTest. Each test opens a screen through open() or show(), or moves
 * between screens with show(). It then sets simulated values through sim, waits with QTRY macros
 * until the page shows them, and compares scene rectangles made by sceneRect() and textRect()
 * using inside(). init() sets the configuration before every test, and cleanup() puts back the
 * names the tests change before leaveAndCheck().
 */
#include "controller.h"
#include "pagetest.h"
#include "presetlines.h"

#include <QtTest>

using namespace testsupport;

namespace {

// Simulated paths that the tests overwrite and cleanup() sets back; the raw strings keep every
// backslash as written.
const QString ProcessorNameSv = QStringLiteral(R"(\\this\Node\AT\Instance_Name)");
const QString Scene4Sv = QStringLiteral(R"(\\this\Config\ScenePresets\SV\ScenePreset_4)");

QRectF sceneRect(QQuickItem* item)
{
    // Maps the item's whole local box into scene coordinates, with every ancestor's position and
    // scale applied, so items under different parents can be compared in one frame.
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The drawn part of a text: a word too long to wrap runs past its item.
QRectF textRect(QQuickItem* text)
{
    // In the text's own units, then in the window's (a window smaller than
    // the design draws the content scaled down).
    const qreal width = text->width();
    // contentWidth and contentHeight are the size of the laid-out text, which can be wider or
    // narrower than the item itself.
    const qreal w = text->property("contentWidth").toReal();
    const qreal h = text->property("contentHeight").toReal();
    const int align = text->property("horizontalAlignment").toInt();
    // Puts the drawn text where its alignment puts it. For width 100 and content 60, centred gives
    // x = 20, right gives 40, and anything else gives 0. For content 160, centred gives x = -30,
    // so text that overflows shows on both sides.
    const qreal x = align == Qt::AlignHCenter ? (width - w) / 2
                    : align == Qt::AlignRight ? width - w
                                              : 0;
    // The width is at least 1, so an empty text still gives a rectangle with some width at its
    // place.
    return text->mapRectToScene(QRectF(x, 0, qMax<qreal>(w, 1), h));
}

bool inside(const QRectF& inner, const QRectF& outer)
{
    // Widens outer by half a unit on each side, so rounding in mapped coordinates doesn't fail a
    // check. With outer (0,0 100x20), an inner right edge at 100.4 passes and one at 100.6 fails.
    return outer.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inner);
}

QString describe(const QRectF& r)
{
    // Used only for failure messages, giving for example "(10,5 80x20)".
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

} // namespace

// Texts, scales and margins of the pages at the smallest window: long names,
// long messages, slider scales and the master panel's tab.
class TestPageLayout : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Runs once before all tests; every test below relies on the shell, sim and warnings it
        // prepares.
        startPageTest();
    }

    void init()
    {
        // Before each test the configuration value is set to "3", and the simulator is settled and
        // cleared so no earlier change is still pending.
        sim->setValue(ConfigurationSv, "3");
        settleAndClear(*sim);
    }

    void cleanup()
    {
        // Sets back profile slot 1, the processor's name and scene 4's name, so the next test
        // starts from the same values whichever test changed them.
        sim->setValue(slotNamePath(1), "Session 1");
        sim->setValue(ProcessorNameSv, "Sorellan Lab");
        sim->setValue(Scene4Sv, "");
        // The wizard comes with the calibration pages; its missing file is expected here.
        shell->warnings->messages = shell->warnings->messages.filter(QRegularExpression("^((?!AutoEqStart).)*$"));
        // The filter above keeps only the messages that the lookahead pattern matches as a whole,
        // which are those with no "AutoEqStart" anywhere in them.
        leaveAndCheck();
    }

    // A profile name of any length stays in its pill, clear of the title, the
    // logo and the menu; the title stays whole beside a long name.
    void longNamesStayInTheBars_data()
    {
        // screen is passed to open(); length is the number of 'W's in the profile name.
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("length");
        // Only this row is longer than 100 characters, so only this row also requires the profile
        // text to be truncated.
        QTest::newRow("store/recall, 200 characters") << 3 << 200;
        QTest::newRow("desktop controllers, 36 characters") << 9 << 36;
        QTest::newRow("settings, 36 characters") << 10 << 36;
    }
    void longNamesStayInTheBars()
    {
        QFETCH(int, screen);
        QFETCH(int, length);
        // A run of wide letters with no spaces cannot wrap, so it tests the widest case.
        const QString name = QString(length, QLatin1Char('W'));
        sim->setValue(slotNamePath(1), name);
        QQuickItem* page = open(screen);
        QVERIFY(page);
        QQuickItem* profile = findItem(page, "profileText");
        // QTRY retries until the page has bound the new name. contains() is used because the shown
        // text may hold more than the name.
        QTRY_VERIFY(profile->property("text").toString().contains(name));
        QQuickItem* title = findItem(page, "screenNameText");
        QQuickItem* logo = findItem(page, "toolBarLogo");
        QQuickItem* status = findItem(page, "statusArea");
        QTRY_VERIFY(profile->width() > 0);
        // Invoked by name on the controller; invokeMethod returns false if no such invokable
        // exists. A version string is needed so the status area holds real text when it is
        // measured.
        QVERIFY(QMetaObject::invokeMethod(Controller::instance(), "setFwVersion", Q_ARG(QString, "1.2.0 (build 4711)")));
        QTRY_VERIFY(findItem(page, "firmwareVersionText")->property("contentWidth").toReal() > 0);
        saveScreenshot(shell->view.get(), QStringLiteral("long_profile_%1").arg(screen));

        const QRectF titleRect = textRect(title);
        // The title must be whole, not truncated, and must sit between the logo's right edge and
        // the status area's left edge.
        QVERIFY2(!title->property("truncated").toBool(), qPrintable(title->property("text").toString()));
        QVERIFY2(titleRect.left() >= sceneRect(logo).right(), qPrintable(describe(titleRect)));
        QVERIFY2(sceneRect(status).left() >= titleRect.right(), qPrintable(describe(sceneRect(status))));
        // The profile text, long or short, must lie within its pill.
        QVERIFY2(inside(textRect(profile), sceneRect(findItem(page, "profilePill"))), qPrintable(describe(textRect(profile))));
        QQuickItem* version = findItem(page, "firmwareVersionText");
        QVERIFY2(inside(textRect(version), sceneRect(status)),
                 qPrintable(version->property("text").toString() + describe(textRect(version)) + describe(sceneRect(status))));
        if (length > 100)
            QVERIFY(profile->property("truncated").toBool());
    }

    // A long name in a question and a long message stay inside their dialog
    // and the window.
    void dialogTextStaysInTheDialog()
    {
        // 200 letters with no spaces, so the name cannot wrap inside the dialog title.
        const QString name = QString(200, QLatin1Char('W'));
        sim->setValue(slotNamePath(1), name);
        QQuickItem* page = open(3);
        QVERIFY(page);
        QTRY_VERIFY(findItem(page, "deviceRow_name_0")->property("text").toString() == name);
        QQuickItem* dialog = findItem(page, "presetDialog");
        // The dialog must be hidden first, so the visibility checked below comes from the two
        // clicks.
        QTRY_VERIFY(!dialog->isVisible());
        // Selects row 0 and then asks to recall it, which opens the question with that row's name
        // in its title.
        clickItem(shell->view.get(), findItem(page, "deviceRow_0"));
        clickItem(shell->view.get(), findItem(page, "recallButton"));
        QTRY_VERIFY(dialog->isVisible());
        QTRY_VERIFY(dialog->property("titleText").toString().contains(name));
        QQuickItem* box = findItem(dialog, "dialogBox");
        // The view's own box, in the same scene coordinates as sceneRect().
        const QRectF window(0, 0, shell->view->width(), shell->view->height());
        saveScreenshot(shell->view.get(), "recall_long_name");
        QTRY_VERIFY2(inside(textRect(findItem(dialog, "dialogTitle")), sceneRect(box)), "title");
        QTRY_VERIFY2(inside(sceneRect(box), window), qPrintable(describe(sceneRect(box))));
        clickItem(shell->view.get(), findItem(dialog, "dialogCancelButton"));
        QTRY_VERIFY(!dialog->isVisible());

        // 10000 letters with no spaces put a single unbreakable word inside the message.
        const QString message = QStringLiteral("The name \"%1\" is too long.").arg(QString(10000, QLatin1Char('x')));
        // The dialog's function is called by name with seven QVariant arguments; its return value
        // is not checked.
        QMetaObject::invokeMethod(dialog, "present", Q_ARG(QVariant, "error"), Q_ARG(QVariant, ""),
                                  Q_ARG(QVariant, message), Q_ARG(QVariant, true), Q_ARG(QVariant, false),
                                  Q_ARG(QVariant, false), Q_ARG(QVariant, false));
        QTRY_VERIFY(dialog->isVisible());
        saveScreenshot(shell->view.get(), "long_message");
        // The message is laid out after the dialog shows.
        QTRY_VERIFY2(inside(textRect(findItem(dialog, "dialogMessage")), sceneRect(box)), "message");
        QTRY_VERIFY2(inside(sceneRect(box), window), qPrintable(describe(sceneRect(box))));
        // Closes the dialog directly so that no dialog stays open into cleanup().
        QMetaObject::invokeMethod(dialog, "forceClose");
    }

    // Long names end in "…" inside their own place: the processor's name on
    // the Settings page, clear of the master panel's tab, and a scene's name
    // in the Scene Builder's recall list.
    void longNamesAreElidedInPlace()
    {
        // 10 + 190 = 200 characters, and the 'W' run has no spaces.
        const QString processorName = QStringLiteral("Main hall ") + QString(190, QLatin1Char('W'));
        sim->setValue(ProcessorNameSv, processorName);
        const QString sceneName = QStringLiteral("Evening ") + QString(200, QLatin1Char('W'));
        sim->setValue(Scene4Sv, sceneName);

        QQuickItem* settings = open(10);
        QVERIFY(settings);
        QQuickItem* name = nullptr;
        // The assignment inside QTRY looks the item up again on every retry, until it exists and
        // shows the new name.
        QTRY_VERIFY((name = findItem(settings, "fwDeviceName")) && name->property("text") == processorName);
        QQuickItem* tab = shell->item("masterPanelTab");
        QTRY_VERIFY(tab->isVisible());
        saveScreenshot(shell->view.get(), "settings_long_processor_name");
        QTRY_VERIFY(name->property("truncated").toBool());
        const QRectF shown = textRect(name);
        // The elided text must end at or before the tab's left edge, and must also lie within the
        // updater strip.
        QVERIFY2(shown.right() <= sceneRect(tab).left(), qPrintable(describe(shown)));
        QVERIFY2(inside(shown, sceneRect(findItem(settings, "firmwareUpdaterStrip"))), qPrintable(describe(shown)));

        // show() stays in the session that open() entered, so the Settings page is left by moving
        // to screen 5.
        QQuickItem* scenes = show(5);
        QVERIFY(scenes);
        clickItem(shell->view.get(), findItem(scenes, "recallSceneButton"));
        QQuickItem* dialog = findItem(scenes, "sceneListDialog");
        QTRY_VERIFY(dialog->isVisible());
        QQuickItem* label = findItem(dialog, "sceneLabel_4");
        // Equal text together with truncated below shows that the full name is held but is drawn
        // cut short.
        QTRY_COMPARE(label->property("text").toString(), sceneName);
        saveScreenshot(shell->view.get(), "scene_recall_long_name");
        QTRY_VERIFY(label->property("truncated").toBool());
        QVERIFY2(inside(textRect(label), sceneRect(findItem(dialog, "sceneRow_4"))), qPrintable(describe(textRect(label))));
        clickItem(shell->view.get(), findItem(dialog, "sceneListCancel"));
        QTRY_VERIFY(!dialog->isVisible());
    }

    // The tuning popups and the generator sliders carry their scales, inside
    // their own area, with "-∞" at the level's -120 end.
    void slidersCarryTheirScales()
    {
        QQuickItem* host = open(7);
        QVERIFY(host);
        QQuickItem* tuning = nullptr;
        // The assignment inside QTRY retries until the tuning page exists; the next line waits for
        // its first row.
        QTRY_VERIFY((tuning = findItem(host, "systemTuningPage")));
        QTRY_VERIFY(findItem(tuning, "eqRow_0"));
        // The calibration button stays clear of the tuning row's labels.
        QQuickItem* limiterLabel = findItem(tuning, "limiterControlLabel");
        // Waits until the label is laid out, because a zero contentWidth would pass any bound.
        QTRY_VERIFY(limiterLabel->property("contentWidth").toReal() > 0);
        saveScreenshot(shell->view.get(), "system_calibration");
        QVERIFY2(textRect(limiterLabel).right() <= sceneRect(findItem(tuning, "autoCalibrationButton")).left(),
                 qPrintable(describe(textRect(limiterLabel))));
        const QList<QPair<QString, QStringList>> popups{
            {"levelControl", {" 0 -", "-10 -", "-20 -", "-30 -", "-40 -", "-50 -", "-70 -", "-\u221E -"}},
            {"delayControl", {"170 -", "145 -", "105 -", "70 -", "35 -", "0 -"}},
            {"limiterControl", {"0 -", "-10 -", "-20 -", "-30 -", "-50 -", "-60 -"}}};
        for (const auto& popup : popups) {
            // Clicking the field opens the popup, and its slider is then looked up by the same
            // prefix.
            clickItem(shell->view.get(), findItem(tuning, popup.first + "Field"));
            QQuickItem* slider = nullptr;
            QTRY_VERIFY((slider = findItem(tuning, popup.first + "Slider")));
            // Popup labels must stay inside the slider's parent item.
            checkScale(slider, popup.second, sceneRect(slider->parentItem()));
            if (popup.first == QLatin1String("levelControl"))
                saveScreenshot(shell->view.get(), "tuning_level_scale");
        }

        // The calibration warning goes on with "Continue".
        clickItem(shell->view.get(), findItem(tuning, "autoCalibrationButton"));
        QQuickItem* dialog = findItem(tuning, "autoCalibrationDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(findItem(dialog, "dialogOkButton")->property("uncheckedText").toString(), QStringLiteral("Continue"));
        QMetaObject::invokeMethod(dialog, "forceClose");

        // Setting the swipe's index directly brings up the generator page without a click.
        findItem(host, "systemTuningSwipe")->setProperty("currentIndex", 1);
        QQuickItem* generator = nullptr;
        QTRY_VERIFY((generator = findItem(host, "signalGeneratorPage")));
        const QList<QPair<QString, QStringList>> sliders{
            {"generatorLevel", {"0 -", "-5 -", "-10 -", "-15 -", "-25 -", "-35 -", "-60 -"}},
            {"generatorFrequency", {"20000 -", "10000 -", "5000 -", "1000 -", "100 -", "20 -"}},
            {"userCalibration", {"20 -", "16 -", "12 -", "8 -", "4 -", "0 -", "-4 -", "-8 -", "-12 -", "-16 -", "-20 -"}}};
        for (const auto& s : sliders) {
            QQuickItem* slider = nullptr;
            QTRY_VERIFY((slider = findItem(generator, s.first + "Slider")));
            // Generator labels must stay inside the item named after the slider, without its
            // "Slider" suffix.
            checkScale(slider, s.second, sceneRect(findItem(generator, s.first)));
        }

        // The muted note wraps beside the output list and moves nothing.
        QQuickItem* combo = findItem(generator, "signalTypeCombo");
        // Recorded before the note appears, so the exact comparison below shows the combo did not
        // move.
        const qreal comboY = sceneRect(combo).y();
        // Turning the generator on makes the label show the muted note.
        sim->setValue(R"(\\this\Config\SignalGenerator\SV\SignalGeneratorEnable)", "1");
        QQuickItem* label = findItem(generator, "signalTypeLabel");
        QTRY_VERIFY(label->property("text").toString().contains("All Inputs Muted"));
        saveScreenshot(shell->view.get(), "generator_muted_note");
        QVERIFY2(textRect(label).right() <= sceneRect(findItem(generator, "generatorOutputs")).left(),
                 qPrintable(describe(textRect(label))));
        // The note must end left of the output list and above the combo.
        QVERIFY2(textRect(label).bottom() <= sceneRect(combo).top(), qPrintable(describe(textRect(label))));
        QCOMPARE(sceneRect(combo).y(), comboY);

        // A 60-character output name ends in "…" before its button, inside the
        // list and clear of the SPL panel beside it.
        const QString namePath = QStringLiteral(R"(\\this\Config\IOManager\SV\Channel_1_Name)");
        // Stored so that the output name can be set back at the end of the test.
        const QString oldName = sim->value(namePath);
        const QString longName = QStringLiteral("Main Hall Left Array Upper Cabinet Long Throw 0123456789ABCD");
        // Guards the literal, which must be exactly 60 characters for the test to hold.
        QCOMPARE(longName.size(), 60);
        sim->setValue(namePath, longName);
        QQuickItem* name = nullptr;
        QTRY_VERIFY((name = findItem(generator, "generatorName_0"))
                    && name->property("text").toString() == longName);
        QQuickItem* mute = findItem(generator, "generatorMute_0");
        QTRY_VERIFY(mute->isVisible());
        // The name must be truncated, and its drawn right edge must stay before the mute button,
        // the list's edge and the SPL panel.
        QTRY_VERIFY(name->property("truncated").toBool());
        saveScreenshot(shell->view.get(), "generator_long_name");
        const QRectF list = sceneRect(findItem(generator, "generatorOutputs"));
        QVERIFY2(textRect(name).right() <= sceneRect(mute).left(), qPrintable(describe(textRect(name))));
        QVERIFY2(textRect(name).right() <= list.right(), qPrintable(describe(textRect(name))));
        QVERIFY2(textRect(name).right() <= sceneRect(findItem(generator, "splInstructions")).left(),
                 qPrintable(describe(textRect(name))));
        // Both simulated values are set back, so later tests see the earlier name and a disabled
        // generator.
        sim->setValue(namePath, oldName);
        sim->setValue(R"(\\this\Config\SignalGenerator\SV\SignalGeneratorEnable)", "0");
    }

    // The master panel's tab covers no page content (one session, page after
    // page from the menu's screens).
    void pagesLeaveRoomForThePanelTab()
    {
        // Enters only once here; each screen after that is reached with show(), inside the same
        // session.
        QVERIFY(shell->enter(2, DeviceAddress));
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(shell->waitForIdle());
        for (int screen : {3, 4, 5, 6, 7, 9, 10}) {
            QQuickItem* page = show(screen);
            QVERIFY2(page, qPrintable(QString::number(screen)));
            QQuickItem* tab = shell->item("masterPanelTab");
            QTRY_VERIFY(tab->isVisible());
            // The page's content area must end at or before the tab's left edge.
            const QRectF content = sceneRect(findItem(page, "pageContent"));
            QVERIFY2(content.right() <= sceneRect(tab).left(),
                     qPrintable(QStringLiteral("page %1: %2").arg(screen).arg(describe(content))));
        }
    }

private:
    // Enters as the administrator and opens the screen; its page once idle.
    QQuickItem* open(int screen)
    {
        // Returns null when entering fails. The results of the two waits are ignored, and the page
        // returned by show() decides what the caller sees.
        if (!shell->enter(2, DeviceAddress))
            return nullptr;
        (void)QTest::qWaitFor([this] { return shell->screenId() == 2; }, testsupport::WaitMs);
        (void)shell->waitForIdle();
        return show(screen);
    }

    // Moves to the screen in the session; its page once idle.
    QQuickItem* show(int screen)
    {
        // Asks the shell to move to the screen, then waits up to WaitMs for the page named
        // "page_<screen>". The result is null if that page never appears.
        shell->call("viewTransition", {screen});
        QQuickItem* page = nullptr;
        const QString name = QStringLiteral("page_%1").arg(screen);
        (void)QTest::qWaitFor([&] { return (page = shell->currentPage(name)) != nullptr; }, testsupport::WaitMs);
        (void)shell->waitForIdle();
        return page;
    }

    // The labels read the table from the top, each inside the area.
    void checkScale(QQuickItem* slider, const QStringList& labels, const QRectF& area)
    {
        // Label i is found by the object name "sliderLabel<i>" and must match labels[i], in order
        // from the top.
        for (int i = 0; i < labels.size(); ++i) {
            QQuickItem* label = nullptr;
            QTRY_VERIFY2((label = findItem(slider, QStringLiteral("sliderLabel%1").arg(i))), qPrintable(slider->objectName()));
            QCOMPARE(label->property("text").toString(), labels[i]);
            QVERIFY2(inside(textRect(label), area),
                     qPrintable(slider->objectName() + " " + labels[i] + " " + describe(textRect(label))));
        }
        // There must be no label past the last expected one, so the number of labels is exact as
        // well.
        QVERIFY(!findItem(slider, QStringLiteral("sliderLabel%1").arg(labels.size())));
    }
};

// Produces main() for the test class. The moc include below is needed because a Q_OBJECT class is
// declared in a .cpp file.
QTEST_MAIN(TestPageLayout)
#include "tst_pagelayout.moc"
