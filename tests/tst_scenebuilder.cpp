/*
 * Drives the scene builder page (screen 5) like a user against the simulated processor, through
 * the PageTest shell. open() writes the configuration into the simulator, enters the session,
 * waits for the Controller to report that configuration, then moves to page 5 and waits for its
 * content loader. The cases cover the grid layout of all six configurations, LFE disabling,
 * editing a mix level in the popup, and storing, recalling and cancelling in the scene list. init
 * resets the busy state and clears the recorded lines, so setLines shows only one case's writes;
 * cleanup leaves the session. QtTest runs the cases in declaration order, which is why
 * namedStartingState, which changes the simulator's table for good, comes last.
 */
#include "controller.h"
#include "pagetest.h"
#include "svdefaults_session.h"

#include <QtTest>

using namespace testsupport;

namespace {
// Prefix of the scene preset values. Each doubled backslash is one backslash in the string, so key
// names and store or recall commands are appended directly to it.
const QString Scenes = QStringLiteral("\\\\this\\Config\\ScenePresets\\SV\\");

} // namespace

// The scene builder driven like a user against the simulated processor.
class TestSceneBuilder : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        sim = startSimulator();
        openShell();
    }

    void init()
    {
        // The store case leaves appBusyState at 1, so both the processor's busy value and the
        // page's state go back to idle before each case.
        sim->setValue(BusySv, "0");
        shell->root()->setProperty("appBusyState", 0);
        settleAndClear(*sim);
    }

    void cleanup()
    {
        // Each case leaves the session, and open() enters it again.
        leaveAndCheck();
    }

    void gridShowsTheLayout_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("rows");
        // Each configuration has 24 columns, so cells = rows × 24: 24×24 = 576, 21×24 = 504, 14×24
        // = 336. Configurations come in pairs of equal size.
        const int cells[] = { 576, 576, 504, 504, 336, 336 };
        const int rows[] = { 24, 24, 21, 21, 14, 14 };
        for (int c = 1; c <= 6; ++c)
            QTest::addRow("configuration %d", c) << c << cells[c - 1] << rows[c - 1];
    }

    void gridShowsTheLayout()
    {
        QFETCH(int, configuration);
        QFETCH(int, cells);
        QFETCH(int, rows);
        // In even configurations column 23 is the talkback mic, and the last two rows behave as
        // aux rows.
        const bool even = configuration % 2 == 0;
        // An input group, an output group and a non-default gain are set before opening; all three
        // are restored at the end of the case so the next data row starts from defaults.
        sim->setValue(QStringLiteral("\\\\this\\Config\\IOManager\\SV\\InputGroup_2"), "3");
        sim->setValue(QStringLiteral("\\\\this\\Config\\IOManager\\SV\\OutputGroup_1"), "4");
        sim->setValue(QStringLiteral("\\\\this\\Config\\TalentStrip_23_24\\SV\\Output_2_Input_5_MixerGain"), "-119.6");
        QQuickItem* page = open(configuration);
        QVERIFY(page);
        QCOMPARE(page->property("cellCount").toInt(), cells);
        // The page reports as many cells as it declares, which shows every cell has been built.
        QTRY_COMPARE(page->property("reportedCells").toInt(), cells);

        // Headings run from 0 to rows-1; for example configuration 3 has sceneRowHeading_20 and no
        // sceneRowHeading_21.
        QVERIFY(findItem(page, QStringLiteral("sceneRowHeading_%1").arg(rows - 1)));
        QVERIFY(!findItem(page, QStringLiteral("sceneRowHeading_%1").arg(rows)));
        QTRY_COMPARE(propertyOf(page, "sceneRowName_0", "text").toString(), QStringLiteral("Out 1"));
        QTRY_COMPARE(propertyOf(page, "sceneColumnName_0", "text").toString(), QStringLiteral("Input 1"));
        QCOMPARE(findItem(page, "sceneColumnName_23")->property("text").toString(),
                 even ? QStringLiteral("Talkback Mic.") : QStringLiteral("Input 24"));
        // In configuration 6, row 12 is the left aux output, and the first heading is twice as
        // tall as heading 10.
        if (configuration == 6) {
            QCOMPARE(findItem(page, "sceneRowName_12")->property("text").toString(), QStringLiteral("Aux Left"));
            QCOMPARE(findItem(page, "sceneRowHeading_0")->property("height").toDouble(),
                     2 * findItem(page, "sceneRowHeading_10")->property("height").toDouble());
        }

        // Strip n mixes input n at 0 dB; -120 shows nothing.
        QQuickItem* first = findItem(page, "sceneCell_0");
        // Cell 0 (strip 1, input 1) is at 0 dB and shows "0.0"; cell 1 sits at -120 and shows an
        // empty string.
        QCOMPARE(first->property("levelText").toString(), QStringLiteral("0.0"));
        QCOMPARE(findItem(page, "sceneCell_1")->property("levelText").toString(), QString());
        // Input groups colour their column; output groups their row heading.
        QTRY_COMPARE(propertyOf(page, "sceneCell_1", "color").value<QColor>(), QColor("#404642"));
        QTRY_COMPARE(propertyOf(page, "sceneCell_0", "color").value<QColor>(), QColor("#423c45"));
        QTRY_COMPARE(propertyOf(page, "sceneRowHeading_0", "color").value<QColor>(), QColor("#4f4f53"));

        // Talkback column: invalid on strip rows of the even layouts.
        for (int row = 0; row < rows; ++row) {
            // Index row × 24 + 23 is the talkback column. In configuration 2 (24 rows), rows 0 to
            // 21 are INVALID and rows 22 and 23 are ENABLED; in odd configurations every row is
            // ENABLED.
            QQuickItem* cell = findItem(page, QStringLiteral("sceneCell_%1").arg(row * 24 + 23));
            const bool aux = even && row >= rows - 2;
            QCOMPARE(cell->property("cellState").toString(), even && !aux ? QStringLiteral("INVALID") : QStringLiteral("ENABLED"));
        }
        if (even) {
            // Last row, column 4 (input 5), shows the -119.6 gain set above; for configuration 4
            // that is cell 20 × 24 + 4 = 484.
            QQuickItem* aux = findItem(page, QStringLiteral("sceneCell_%1").arg((rows - 1) * 24 + 4));
            QCOMPARE(aux->property("levelText").toString(), QStringLiteral("-119.6"));
        }
        if (configuration == 1 || configuration == 6)
            saveScreenshot(shell->view.get(), QStringLiteral("scene_builder_config%1").arg(configuration));

        sim->setValue(QStringLiteral("\\\\this\\Config\\IOManager\\SV\\InputGroup_2"), "0");
        sim->setValue(QStringLiteral("\\\\this\\Config\\IOManager\\SV\\OutputGroup_1"), "0");
        sim->setValue(QStringLiteral("\\\\this\\Config\\TalentStrip_23_24\\SV\\Output_2_Input_5_MixerGain"), "-120");
    }

    void lfeModeDisablesSubCells()
    {
        // With input 3 marked as LFE, rows 20 to 23 are DISABLED in every column except column 2
        // (input 3); row 0 stays ENABLED, which cell 3 confirms.
        sim->setValue(QStringLiteral("\\\\this\\Config\\BassManager\\SV\\Input_3_IsLFE"), "1");
        QQuickItem* page = open(1);
        QVERIFY(page);
        for (int row = 20; row < 24; ++row) {
            for (int col = 0; col < 24; ++col) {
                QQuickItem* cell = findItem(page, QStringLiteral("sceneCell_%1").arg(row * 24 + col));
                QTRY_COMPARE(cell->property("cellState").toString(),
                             col == 2 ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"));
            }
        }
        QCOMPARE(findItem(page, "sceneCell_3")->property("cellState").toString(), QStringLiteral("ENABLED"));
        // A click on a disabled cell opens nothing.
        click(findItem(page, QStringLiteral("sceneCell_%1").arg(20 * 24 + 5)));
        QTest::qWait(50);
        QVERIFY(!findItem(page, "mixPopup")->isVisible());
        sim->setValue(QStringLiteral("\\\\this\\Config\\BassManager\\SV\\Input_3_IsLFE"), "0");
    }

    void mixCellWritesItsLevel()
    {
        QQuickItem* page = open(3);
        QVERIFY(page);
        // Row 4 is Mono_Strip_2 after three bi-amp strips; column 3 is input 3.
        QQuickItem* cell = findItem(page, QStringLiteral("sceneCell_%1").arg(4 * 24 + 2));
        click(cell);
        QQuickItem* popup = findItem(page, "mixPopup");
        QTRY_VERIFY(popup->isVisible());
        QQuickItem* field = findItem(popup, "sliderTextField");
        QVERIFY(field);
        // Lines are cleared only after the popup has shown the current -120.0, so the edit below
        // is the only write counted.
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("-120.0"));
        settleAndClear(*sim);
        // The level typed into the popup's field.
        field->forceActiveFocus();
        // The field is emptied through its property before typing. Return sends the text as typed
        // ("-6"), with \f marking the value kind in the path, and the cell then shows it formatted
        // as -6.0.
        field->setProperty("text", "");
        typeText(shell->view.get(), "-6");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        const QString line = QStringLiteral("set \"\\\\this\\Config\\Mono_Strip_2\\SV\\Input_3_MixLevel\\f\" \"-6\"");
        QVERIFY(waitForLine(*sim, line));
        QCOMPARE(setLines(*sim), QStringList{ line });
        QTRY_COMPARE(cell->property("levelText").toString(), QStringLiteral("-6.0"));
        // A click elsewhere in the popup ends the edit as Enter does.
        field->forceActiveFocus();
        // Ctrl+A selects the old text so "-3" replaces it; a click at (2, 2) inside the popup
        // commits the edit, drops focus and leaves the popup open.
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(shell->view.get(), "-3");
        QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier, popup->mapToScene(QPointF(2, 2)).toPoint());
        QVERIFY(waitForLine(*sim, QStringLiteral("set \"\\\\this\\Config\\Mono_Strip_2\\SV\\Input_3_MixLevel\\f\" \"-3\"")));
        QTRY_VERIFY(!field->hasActiveFocus());
        QVERIFY(popup->isVisible());
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("-3.0"));

        // Escape closes the popup as every pop-up closes, during an edit too:
        // the field goes back first and sends nothing.
        settleAndClear(*sim);
        // Two passes, the first with an edit under way and the second without. Escape must close
        // the popup both times and take focus from the field; after the round trip no set line may
        // appear, and reopening shows -3.0, not the typed -4.
        for (const bool editing : {true, false}) {
            if (!popup->isVisible())
                click(cell);
            QTRY_VERIFY(popup->isVisible());
            if (editing) {
                clickItem(shell->view.get(), field);
                QTRY_VERIFY(field->hasActiveFocus());
                QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
                typeText(shell->view.get(), "-4");
            }
            QTest::keyClick(shell->view.get(), Qt::Key_Escape);
            QTRY_VERIFY(!popup->isVisible());
            QVERIFY(!field->hasActiveFocus());
        }
        QVERIFY(sessionRoundTrip());
        QCOMPARE(setLines(*sim), QStringList());
        click(cell);
        QTRY_VERIFY(popup->isVisible());
        QTRY_COMPARE(field->property("text").toString(), QStringLiteral("-3.0"));

        // A level past the lowest shows the range and what becomes of it while
        // it stands, and sends the lowest.
        clickItem(shell->view.get(), field);
        QTRY_VERIFY(field->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        // -150 lies below the allowed range of -120 to 0. The field keeps the typed text while the
        // hint explains the range, and Return sends the lowest value, -120.
        typeText(shell->view.get(), "-150");
        QCOMPARE(field->property("text").toString(), QStringLiteral("-150"));
        QQuickItem* hint = findItem(shell->view->contentItem(), "sliderTextFieldHintText");
        QTRY_VERIFY(hint && hint->isVisible());
        QCOMPARE(hint->property("text").toString(), QString::fromUtf8("Allowed: -120 to 0 — -150 is set to -120"));
        saveScreenshot(shell->view.get(), QStringLiteral("scene_mix_level_hint"));
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        const QString lowest = QStringLiteral("set \"\\\\this\\Config\\Mono_Strip_2\\SV\\Input_3_MixLevel\\f\" \"-120\"");
        QVERIFY(waitForLine(*sim, lowest));
        QCOMPARE(setLines(*sim), QStringList{ lowest });

        // A click on the backdrop closes the popup.
        QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 700));
        QTRY_VERIFY(!popup->isVisible());
        sim->setValue(QStringLiteral("\\\\this\\Config\\Mono_Strip_2\\SV\\Input_3_MixLevel"), "-120");
    }

    void storeUnderANewName()
    {
        QQuickItem* page = open(3);
        QVERIFY(page);
        // The scene names must have arrived before the dialog opens.
        QTRY_VERIFY(!page->property("sceneNames").toStringList().value(0).isEmpty());
        click(findItem(page, "storeSceneButton"));
        QQuickItem* dialog = findItem(page, "sceneListDialog");
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(findItem(dialog, "sceneListTitle")->property("text").toString(), QStringLiteral("Store Scene"));
        // selectedRow is zero-based: name field 7 selects row 6, while names and commands use slot
        // 7.
        QCOMPARE(dialog->property("selectedRow").toInt(), 0);

        settleAndClear(*sim);
        click(findItem(dialog, "sceneNameField_7"));
        QCOMPARE(dialog->property("selectedRow").toInt(), 6);
        // A name takes what users type: "/", ":", "?" and "é" too.
        typeText(shell->view.get(), "Night/1:?");
        // "é" is sent as a key event carrying its text.
        QTest::sendKeyEvent(QTest::Click, shell->view.get(), Qt::Key_unknown, QStringLiteral("é"), Qt::NoModifier);
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        click(findItem(dialog, "sceneListOk"));
        // The name is written to ScenePreset_7 (the \$ suffix marks a text value), then
        // StoreScenePreset 7 follows; the exact list checks both the order and that nothing else
        // is sent.
        const QStringList expected = {
            QStringLiteral("set \"%1ScenePreset_7\\$\" \"Night/1:?é\"").arg(Scenes),
            QStringLiteral("set \"%1StoreScenePreset\\f\" \"7\"").arg(Scenes),
        };
        QVERIFY(waitForLine(*sim, expected.last()));
        QCOMPARE(setLines(*sim), expected);
        QCOMPARE(shell->root()->property("appBusyState").toInt(), 1);
        QTRY_VERIFY(!dialog->isVisible());
        QTRY_COMPARE(page->property("sceneNames").toStringList().value(6), QStringLiteral("Night/1:?é"));

        // Recall writes the chosen slot only.
        shell->root()->setProperty("appBusyState", 0);
        settleAndClear(*sim);
        click(findItem(page, "recallSceneButton"));
        QTRY_VERIFY(dialog->isVisible());
        // A slot never named keeps "Scene Name".
        QCOMPARE(findItem(dialog, "sceneLabel_7")->property("text").toString(), QStringLiteral("Night/1:?é"));
        QCOMPARE(findItem(dialog, "sceneLabel_9")->property("text").toString(), QStringLiteral("Scene Name"));
        // Recall sends the slot number of the row clicked, here 2, and nothing else.
        click(findItem(dialog, "sceneRow_2"));
        click(findItem(dialog, "sceneListOk"));
        const QString recall = QStringLiteral("set \"%1RecallScenePreset\\f\" \"2\"").arg(Scenes);
        QVERIFY(waitForLine(*sim, recall));
        QCOMPARE(setLines(*sim), QStringList{ recall });

        // A name typed and then cancelled is gone when the dialog opens again.
        shell->root()->setProperty("appBusyState", 0);
        QTRY_VERIFY(!dialog->isVisible());
        click(findItem(page, "storeSceneButton"));
        QTRY_VERIFY(dialog->isVisible());
        QQuickItem* field = findItem(dialog, "sceneNameField_7");
        click(field);
        typeText(shell->view.get(), "Tmp");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        // The typed name is held only in pendingNames until OK; Cancel discards it, so the field
        // shows the stored name again on reopening.
        QVERIFY(dialog->property("pendingNames").toStringList().value(6).contains(QStringLiteral("Tmp")));
        click(findItem(dialog, "sceneListCancel"));
        QTRY_VERIFY(!dialog->isVisible());
        click(findItem(page, "storeSceneButton"));
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(field->property("text").toString(), QStringLiteral("Night/1:?é"));
        saveScreenshot(shell->view.get(), QStringLiteral("scene_store_dialog"));
        settleAndClear(*sim);
        // Selecting slot 7 without changing its name makes OK send only the store command, with no
        // name line.
        click(field);
        click(findItem(dialog, "sceneListOk"));
        const QString store = QStringLiteral("set \"%1StoreScenePreset\\f\" \"7\"").arg(Scenes);
        QVERIFY(waitForLine(*sim, store));
        QCOMPARE(setLines(*sim), QStringList{ store });
        // Slot 7's name is emptied again.
        sim->setValue(Scenes + QStringLiteral("ScenePreset_7"), "");
    }

    // Escape closes the scene list as Cancel does, in both modes.
    void escapeClosesTheSceneList()
    {
        QQuickItem* page = open(3);
        QVERIFY(page);
        QQuickItem* dialog = findItem(page, "sceneListDialog");
        QVERIFY(dialog);
        // In recall mode a row is selected, in store mode a name is typed; in both, Escape must
        // close the list, and nothing may be sent, checked after a round trip.
        for (const char* button : {"recallSceneButton", "storeSceneButton"}) {
            settleAndClear(*sim);
            click(findItem(page, button));
            QTRY_VERIFY(dialog->isVisible());
            if (qstrcmp(button, "storeSceneButton") == 0) {
                click(findItem(dialog, "sceneNameField_3"));
                typeText(shell->view.get(), "X");
            } else {
                click(findItem(dialog, "sceneRow_2"));
            }
            QTest::keyClick(shell->view.get(), Qt::Key_Escape);
            QTRY_VERIFY(!dialog->isVisible());
            QVERIFY(sessionRoundTrip());
            QCOMPARE(setLines(*sim), QStringList());
        }
    }

    // The simulator program's starting state, as the demo shows it: names,
    // group colours and levels, and the profile in the status bar. Last, as
    // it changes the simulator's table for good.
    void namedStartingState()
    {
        addDemoState(sim->svTable());
        QQuickItem* page = open(3);
        QVERIFY(page);
        QTRY_COMPARE(page->property("reportedCells").toInt(), page->property("cellCount").toInt());
        QTRY_COMPARE(propertyOf(page, "sceneColumnName_0", "text").toString(), QStringLiteral("Kick"));
        QTRY_COMPARE(propertyOf(page, "profileText", "text").toString(), QStringLiteral("Profile: Sunday Service"));
        QTRY_COMPARE(propertyOf(page, "sceneText", "text").toString(), QStringLiteral("Scene: Band"));
        // Grouped inputs colour their columns; ungrouped ones keep the plain colour.
        const QColor grouped = findItem(page, "sceneCell_1")->property("color").value<QColor>();
        // A grouped column gets a colour other than white and other than #423c45, the ungrouped
        // colour that cell 18 keeps below.
        QVERIFY(grouped != QColor("white") && grouped != QColor("#423c45"));
        QTRY_COMPARE(propertyOf(page, "sceneCell_18", "color").value<QColor>(), QColor("#423c45"));
        QCOMPARE(findItem(page, "sceneCell_8")->property("levelText").toString(), QStringLiteral("-6.0"));
        saveScreenshot(shell->view.get(), QStringLiteral("scene_builder_demo"));
    }

private:
    QQuickItem* open(int configuration)
    {
        // Every step of open() returns nullptr on failure or timeout, so callers fail on
        // QVERIFY(page) rather than using a half-opened page.
        sim->setValue(ConfigurationSv, QString::number(configuration));
        if (!shell->enter(2, DeviceAddress))
            return nullptr;
        // Waiting for the Controller to report the new configuration ensures the page is built for
        // that configuration.
        if (!QTest::qWaitFor([this, configuration] { return Controller::instance()->config() == configuration; }, testsupport::WaitMs))
            return nullptr;
        shell->call("viewTransition", {5});
        if (!shell->waitForIdle())
            return nullptr;
        QQuickItem* page = shell->item("cvViewLoader")->property("item").value<QQuickItem*>();
        // The loader's item must be page 5 itself.
        if (!page || page->objectName() != "page_5")
            return nullptr;
        QQuickItem* loader = findItem(page, "sceneContentLoader");
        if (!QTest::qWaitFor([loader] { return loader->isVisible(); }, testsupport::WaitMs))
            return nullptr;
        return page;
    }

    // A QVERIFY failure here returns only from this helper; the case is still marked failed.
    void click(QQuickItem* item)
    {
        QVERIFY(item);
        clickItem(shell->view.get(), item);
    }

};

QTEST_MAIN(TestSceneBuilder)
#include "tst_scenebuilder.moc"
