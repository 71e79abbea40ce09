/*
 * Drives the speaker-layout, initial-setup and edit-settings screens through the QML shell by
 * clicking and typing like a user, and checks both what the screens show and the set lines the
 * simulated processor receives. Each test pushes processor values into sim, enters with a role,
 * moves to a screen id and asserts on named items found in the item tree. init resets the
 * configuration, reconfiguration and busy values before every test, and tests that change other
 * processor values put them back at their end. expectSets and waitForLine compare the wire
 * traffic, and openOutputs waits for the outputs grid to stop sliding before anything clicks on
 * it.
 */
#include "controller.h"
#include "pagetest.h"

#include <QtTest>

using namespace testsupport;

namespace {

// Builds the expected set line for a row's bass-managed flag; strip numbers count from 1, so grid
// row 0 maps to Mono_Strip_1 and subBox_4_* maps to Mono_Strip_5.
QString flagLine(int strip, const char* value)
{
    return setLine(QStringLiteral("\\\\this\\Config\\Mono_Strip_%1\\SV\\IsBassManaged\\f").arg(strip), value);
}
// Builds the expected set line for one subwoofer send level. For example, sendLine(2, 1, "-3") is
// the Main_1 mix level on Sub_Strip_2, the second sub box of grid row 0.
QString sendLine(int sub, int main, const char* value)
{
    return setLine(QStringLiteral("\\\\this\\Config\\Sub_Strip_%1\\SV\\Main_%2_MixLevel\\f").arg(sub).arg(main), value);
}
} // namespace

// The speaker-layout, initial-setup and edit-settings pages driven like a user
// against the simulated processor.
class TestOutputPages : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startPageTest();
    }

    void init()
    {
        // Every test starts at configuration 2 with nothing reconfiguring or busy, so no test
        // depends on the order in which the tests run.
        sim->setValue(ConfigurationSv, "2");
        sim->setValue(ReconfigSv, "0");
        sim->setValue(BusySv, "0");
        // The busy state is reset on the shell as well, because the layout tests leave it at 1
        // after a change is sent.
        shell->root()->setProperty("appBusyState", 0);
        settleAndClear(*sim);
    }

    void cleanup()
    {
        leaveAndCheck();
    }

    void firstConnectionChoosesALayout_data()
    {
        QTest::addColumn<int>("role");
        QTest::newRow("administrator") << 2;
        QTest::newRow("engineer") << 1;
    }

    // Configuration 0 means no layout has been chosen yet, so entering lands on screen 15, the
    // initial-setup page, with nothing selected and both buttons disabled.
    void firstConnectionChoosesALayout()
    {
        QFETCH(int, role);
        sim->setValue(ConfigurationSv, "0");
        enter(role);
        QTRY_COMPARE(shell->screenId(), 15);
        QQuickItem* page = currentPage("page_15");
        QVERIFY(page);
        QQuickItem* apply = findItem(page, "applyChangesButton");
        QQuickItem* cancel = findItem(page, "cancelChangesButton");
        QVERIFY(!apply->isEnabled());
        QVERIFY(!cancel->isEnabled());
        QCOMPARE(findItem(page, "configurationList")->property("currentIndex").toInt(), -1);
        saveScreenshot(shell->view.get(), "initial_setup");

        // Picking a cell enables the buttons, and cancel clears the pick again. The second pick,
        // layoutCell_2, is the one that is sent, as configuration "2".
        click(findItem(page, "layoutCell_4"));
        QTRY_VERIFY(apply->isEnabled());
        QVERIFY(cancel->isEnabled());
        click(cancel);
        QTRY_VERIFY(!apply->isEnabled());
        click(findItem(page, "layoutCell_2"));
        QTRY_VERIFY(apply->isEnabled());
        click(apply);
        QQuickItem* dialog = findItem(page, "layoutConfirmDialog");
        QTRY_VERIFY(dialog->isVisible());
        saveScreenshot(shell->view.get(), "initial_setup_confirm");
        click(findItem(dialog, "dialogOkButton"));
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Node\SV\Configuration\f)", "2")));
        QVERIFY(!dialog->isVisible());
        // Busy is raised as soon as the request goes out, before the processor reports anything.
        QCOMPARE(shell->root()->property("appBusyState").toInt(), 1);

        // The processor reconfigures; the page moves on only at the end.
        sim->setValue(ReconfigSv, "1");
        QTRY_VERIFY(shell->item("reconfigDailog")->isVisible());
        sim->setValue(ConfigurationSv, "2");
        // The pause gives the shell time to react to the new configuration, so the check below
        // shows that the administrator stays on screen 15 while the reconfigure flag is still set.
        QTest::qWait(200);
        if (role == 2)
            QCOMPARE(shell->screenId(), 15);
        sim->setValue(ReconfigSv, "0");
        QTRY_COMPARE(shell->screenId(), 2);
        QCOMPARE(shell->root()->property("role").toInt(), role);
        QCOMPARE(shell->root()->property("config").toInt(), 2);
        QCOMPARE(Controller::instance()->config(), 2);

        if (role == 2) {
            // The edit-settings grid now follows the new layout.
            QQuickItem* rows = openOutputs();
            // Configuration 2 gives 24 rows in the edit-settings grid.
            QTRY_COMPARE(rows->property("count").toInt(), 24);
        }
    }

    // The layout set elsewhere (another client, or no flag seen around it)
    // moves the administrator on just as this page's own change does.
    void initialSetupFollowsALayoutSetElsewhere_data()
    {
        QTest::addColumn<bool>("withReconfiguration");
        QTest::newRow("another client reconfigures") << true;
        QTest::newRow("no flag seen") << false;
    }

    // With the flag, the page must hold on screen 15 until the reconfigure value drops back to 0.
    // Without it, the configuration change alone moves the page to screen 2.
    void initialSetupFollowsALayoutSetElsewhere()
    {
        QFETCH(bool, withReconfiguration);
        sim->setValue(ConfigurationSv, "0");
        enter(2);
        QTRY_COMPARE(shell->screenId(), 15);
        QVERIFY(currentPage("page_15"));
        if (withReconfiguration) {
            sim->setValue(ReconfigSv, "1");
            QTRY_VERIFY(shell->item("reconfigDailog")->isVisible());
        }
        sim->setValue(ConfigurationSv, "3");
        if (withReconfiguration) {
            QTest::qWait(300);
            QCOMPARE(shell->screenId(), 15);
            sim->setValue(ReconfigSv, "0");
        }
        QTRY_COMPARE(shell->screenId(), 2);
        QCOMPARE(shell->root()->property("role").toInt(), 2);
        QCOMPARE(shell->root()->property("config").toInt(), 3);
        QCOMPARE(Controller::instance()->config(), 3);
    }

    void layoutPageChangesTheLayout()
    {
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        waitForIdle();
        // Screen 6 is the speaker-layout page. The list index is the configuration minus one, so
        // configuration 2 shows index 1.
        shell->call("viewTransition", {6});
        QTRY_COMPARE(shell->screenId(), 6);
        QQuickItem* page = currentPage("page_6");
        QQuickItem* list = findItem(page, "configurationList");
        QQuickItem* apply = findItem(page, "applyChangesButton");
        QQuickItem* cancel = findItem(page, "cancelChangesButton");
        QQuickItem* dialog = findItem(page, "layoutConfirmDialog");
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        QVERIFY(!apply->isEnabled());
        QVERIFY(!cancel->isEnabled());
        saveScreenshot(shell->view.get(), "speaker_layout_config2");

        // Cancel and the dialog's Cancel both return to the current layout.
        click(findItem(page, "layoutCell_5"));
        QTRY_VERIFY(apply->isEnabled());
        click(cancel);
        // Cancel restores the index of the current layout and does not leave the picked cell
        // selected.
        QTRY_COMPARE(list->property("currentIndex").toInt(), 1);
        click(findItem(page, "layoutCell_5"));
        click(apply);
        QTRY_VERIFY(dialog->isVisible());
        // Modal: it dims the whole window, sits in its middle, and the menu
        // button under it opens nothing.
        QQuickItem* dim = findItem(dialog, "dialogDimLayer");
        // The dim layer, mapped to scene coordinates, must cover the whole view to within half a
        // pixel on every edge; the message prints its rectangle if it does not.
        const QRectF dimmed = dim->mapRectToScene(QRectF(0, 0, dim->width(), dim->height()));
        QVERIFY2(qAbs(dimmed.left()) < 0.5 && qAbs(dimmed.top()) < 0.5
                     && qAbs(dimmed.right() - shell->view->width()) < 0.5
                     && qAbs(dimmed.bottom() - shell->view->height()) < 0.5,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(dimmed.x()).arg(dimmed.y()).arg(dimmed.width()).arg(dimmed.height())));
        QQuickItem* box = findItem(dialog, "dialogBox");
        const QPointF middle = box->mapToScene(QPointF(box->width() / 2, box->height() / 2));
        // The dialog box centre must lie within 2 pixels of the view centre.
        QVERIFY(qAbs(middle.x() - shell->view->width() / 2.0) < 2 && qAbs(middle.y() - shell->view->height() / 2.0) < 2);
        QQuickItem* menuButton = findItem(page, "menuButton");
        // A raw mouse click at the button's scene position goes to whatever item is on top there,
        // so it exercises the dialog's blocking. The click helper is not used here.
        QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier,
                          menuButton->mapToScene(QPointF(menuButton->width() / 2, menuButton->height() / 2)).toPoint());
        QTest::qWait(200);
        QVERIFY(!findItem(page, "cvMenuBar")->isVisible());
        click(findItem(dialog, "dialogCancelButton"));
        QTRY_VERIFY(!dialog->isVisible());
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        // The dialog's Cancel must send nothing, so no Configuration line may have been received.
        QCOMPARE(sim->receivedLines().filter(QStringLiteral("Configuration\\f")), QStringList());

        click(findItem(page, "layoutCell_5"));
        click(apply);
        QTRY_VERIFY(dialog->isVisible());
        click(findItem(dialog, "dialogOkButton"));
        // layoutCell_5 sends configuration "5", which later shows as list index 4.
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Node\SV\Configuration\f)", "5")));
        QCOMPARE(shell->root()->property("appBusyState").toInt(), 1);

        // The processor's busy report during the change shows no busy dialog.
        sim->setValue(BusySv, "1");
        sim->setValue(ReconfigSv, "1");
        QTRY_VERIFY(shell->item("reconfigDailog")->isVisible());
        QTRY_VERIFY(!apply->isEnabled());
        sim->setValue(ReconfigSv, "0");
        sim->setValue(BusySv, "0");
        QTRY_COMPARE(shell->root()->property("appBusyState").toInt(), 0);
        QVERIFY(!shell->item("devBusy")->isVisible());
        // After reconfiguring, the layout page stays on screen 6 rather than moving to another
        // screen.
        QCOMPARE(shell->screenId(), 6);
        QTRY_COMPARE(shell->root()->property("config").toInt(), 5);
        QTRY_COMPARE(list->property("currentIndex").toInt(), 4);
        QVERIFY(!apply->isEnabled());
        QTRY_VERIFY(!shell->item("reconfigDailog")->isVisible());
        saveScreenshot(shell->view.get(), "speaker_layout_config5");

        // Another client changes the layout: the selection follows.
        sim->setValue(ConfigurationSv, "3");
        // A configuration of 3 pushed by the processor moves the selection to index 2, and the
        // selection is not counted as a pending change.
        QTRY_COMPARE(list->property("currentIndex").toInt(), 2);
        QVERIFY(!apply->isEnabled());

        QQuickItem* rows = openOutputs();
        // Configuration 3 has 21 rows, and row 0 has a fourth sub box, subBox_0_3.
        QTRY_COMPARE(rows->property("count").toInt(), 21);
        QCOMPARE(findItem(pageItem(), "outputConfigurationTitle")->property("text").toString(),
                 QStringLiteral("Configuration 3"));
        QTRY_VERIFY(findItem(rows, "subBox_0_3"));
        QQuickItem* biAmp = nullptr;
        QQuickItem* fullRange = nullptr;
        QTRY_VERIFY((biAmp = findItem(rows, "outputRow_0")) && (fullRange = findItem(rows, "outputRow_3")));
        // Row 0 is a bi-amp output and takes two full-range row heights, compared here against row
        // 3.
        QTRY_COMPARE(biAmp->height(), 2 * fullRange->height());
    }

    void gridEditsReachTheProcessor()
    {
        // Row i reads OutputGroup_{i+1}, so these values preset rows 1 and 2: 13 is expected to
        // show as "--", and 4 as "4" with a tinted row colour.
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_2)", "13");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_3)", "4");
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        QQuickItem* rows = openOutputs();
        QTRY_COMPARE(rows->property("count").toInt(), 24);
        QQuickItem* name = nullptr;
        QTRY_VERIFY((name = findItem(rows, "speakerName_0")));
        QTRY_COMPARE(name->property("text").toString(), QStringLiteral("Out 1"));
        // Configuration 2 has no tuning combo on its last row, while configuration 1 has one (see
        // fourSubwooferSends).
        QTRY_VERIFY(findItem(rows, "tuningCombo_23") == nullptr);
        QTRY_VERIFY(findItem(findItem(rows, "groupCombo_1"), "comboText"));
        QTRY_COMPARE(propertyOf(findItem(rows, "groupCombo_1"), "comboText", "text").toString(), QStringLiteral("--"));
        QTRY_VERIFY(findItem(findItem(rows, "groupCombo_2"), "comboText"));
        QTRY_COMPARE(propertyOf(findItem(rows, "groupCombo_2"), "comboText", "text").toString(), QStringLiteral("4"));
        QTRY_COMPARE(propertyOf(rows, "outputRow_2", "color").value<QColor>(), QColor("#4f4f53"));
        QTRY_COMPARE(propertyOf(rows, "outputRow_1", "color").value<QColor>(), QColor(Qt::transparent));
        // Aux rows show label and connector only; sub rows have no sends.
        QTRY_COMPARE(propertyOf(rows, "speakerConfiguration_22", "text").toString(), QStringLiteral("Aux Left"));
        // Rows 20 and up are sub and aux rows; row 20 keeps a master box aligned with the same
        // column as row 0.
        QTRY_COMPARE(propertyOf(rows, "speakerName_22", "visible"), QVariant(false));
        QTRY_COMPARE(propertyOf(rows, "masterBox_23", "visible"), QVariant(false));
        QTRY_COMPARE(propertyOf(rows, "subBox_20_0", "visible"), QVariant(false));
        QTRY_COMPARE(propertyOf(rows, "masterBox_20", "visible"), QVariant(true));
        QTRY_COMPARE(propertyOf(rows, "masterBox_20", "x"), propertyOf(rows, "masterBox_0", "x"));
        saveScreenshot(shell->view.get(), "edit_settings_outputs_config2");
        // The sim is cleared so that later waits see only the lines caused by the edits below.
        settleAndClear(*sim);

        // Rename; a double quote never gets into the field.
        click(name);
        QTRY_VERIFY(name->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        // Ctrl+A selects the old name so typing replaces it. The quote is dropped, so the name is
        // sent as "Front L". Text names use the \$ suffix and numbers use \f.
        typeText(shell->view.get(), QStringLiteral("Front \"L"));
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\IOManager\SV\Channel_1_Name\$)", "Front L")));
        QVERIFY(!name->hasActiveFocus());
        QTRY_COMPARE(name->property("text").toString(), QStringLiteral("Front L"));

        // Leaving the field sends the name as well.
        QQuickItem* second = findItem(rows, "speakerName_1");
        click(second);
        QTRY_VERIFY(second->hasActiveFocus());
        QTest::keyClick(shell->view.get(), Qt::Key_A, Qt::ControlModifier);
        typeText(shell->view.get(), QStringLiteral("Centre"));
        // Clicking elsewhere takes focus away from the field, and losing focus alone must send
        // "Centre" for Channel_2.
        click(findItem(rows, "outputRow_5"));
        click(findItem(rows, "speakerName_2"));
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\IOManager\SV\Channel_2_Name\$)", "Centre")));

        // Group and tuning through their lists.
        click(findItem(rows, "groupCombo_0"));
        QQuickItem* entry = nullptr;
        // The combo's list is looked up from the view's content item rather than from the rows,
        // and it must close once an entry is picked.
        QTRY_VERIFY((entry = findItem(shell->view->contentItem(), "comboRow3")));
        click(entry);
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\IOManager\SV\OutputGroup_1\$)", "3")));
        // Group 3 on row 0 changes the row colour to that group's tint.
        QTRY_COMPARE(propertyOf(rows, "outputRow_0", "color").value<QColor>(), QColor("#504d4b"));
        QTRY_VERIFY(!findItem(shell->view->contentItem(), "comboRow3"));
        click(findItem(rows, "tuningCombo_0"));
        QTRY_VERIFY((entry = findItem(shell->view->contentItem(), "comboRow2")));
        click(entry);
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning\f)", "2")));

        // The master-volume box asks for the opposite of what it shows.
        QQuickItem* master = findItem(rows, "masterBox_0");
        QTRY_VERIFY(master->property("checked").toBool());
        click(master);
        // The box was checked, so the click sends 0 and the box then follows the value sent; the
        // second click sends 1.
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\BassManager\SV\Channel_1_MasterLevelEnable\f)", "0")));
        QTRY_VERIFY(!master->property("checked").toBool());
        click(master);
        QVERIFY(waitForLine(*sim, setLine(R"(\\this\Config\BassManager\SV\Channel_1_MasterLevelEnable\f)", "1")));
        QTRY_VERIFY(master->property("checked").toBool());

        // Bass management: the flag before the sends when a box is on, after them when none is.
        QQuickItem* sub1 = findItem(rows, "subBox_0_0");
        QQuickItem* sub2 = findItem(rows, "subBox_0_1");
        QVERIFY(!sub1->property("checked").toBool());
        // With one box on it gets 0 and the other send gets -120. With both on each gets -3.
        // Turning the last box off sends the sends first and the flag "0" last.
        expectSets([&] { click(sub1); }, { flagLine(1, "1"), sendLine(1, 1, "0"), sendLine(2, 1, "-120") });
        QTRY_VERIFY(sub1->property("checked").toBool());
        QVERIFY(!sub2->property("checked").toBool());
        expectSets([&] { click(sub2); }, { flagLine(1, "1"), sendLine(1, 1, "-3"), sendLine(2, 1, "-3") });
        QTRY_VERIFY(sub2->property("checked").toBool());
        saveScreenshot(shell->view.get(), "edit_settings_outputs_bass");
        expectSets([&] { click(sub1); }, { flagLine(1, "1"), sendLine(1, 1, "-120"), sendLine(2, 1, "0") });
        QTRY_VERIFY(!sub1->property("checked").toBool());
        expectSets([&] { click(sub2); }, { sendLine(1, 1, "-120"), sendLine(2, 1, "-120"), flagLine(1, "0") });
        QTRY_VERIFY(!sub2->property("checked").toBool());

        // Puts back every processor value this test changed, since init resets only the
        // configuration, reconfigure and busy values.
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_1)", "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_2)", "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\OutputGroup_3)", "0");
        sim->setValue(R"(\\this\Config\IOManager\SV\Channel_1_Name)", "Out 1");
        sim->setValue(R"(\\this\Config\IOManager\SV\Channel_2_Name)", "Out 2");
        sim->setValue(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)", "0");
    }

    // Configuration 1 gives row 4 four sub boxes, which feed Main_5 on Sub_Strip_1 to 4.
    void fourSubwooferSends()
    {
        sim->setValue(ConfigurationSv, "1");
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        QQuickItem* rows = openOutputs();
        QTRY_COMPARE(rows->property("count").toInt(), 24);
        QQuickItem* box = nullptr;
        QTRY_VERIFY((box = findItem(rows, "subBox_4_3")));
        QTRY_VERIFY(findItem(rows, "tuningCombo_23"));
        saveScreenshot(shell->view.get(), "edit_settings_outputs_config1");
        // Row i of this table is the traffic after box i is turned on, with i+1 boxes on. The
        // shared send level falls as boxes are added: 0, -3, -6 and then -12 dB. Boxes still off
        // get -120.
        const QList<QStringList> expected = {
            { flagLine(5, "1"), sendLine(1, 5, "0"), sendLine(2, 5, "-120"), sendLine(3, 5, "-120"), sendLine(4, 5, "-120") },
            { flagLine(5, "1"), sendLine(1, 5, "-3"), sendLine(2, 5, "-3"), sendLine(3, 5, "-120"), sendLine(4, 5, "-120") },
            { flagLine(5, "1"), sendLine(1, 5, "-6"), sendLine(2, 5, "-6"), sendLine(3, 5, "-6"), sendLine(4, 5, "-120") },
            { flagLine(5, "1"), sendLine(1, 5, "-12"), sendLine(2, 5, "-12"), sendLine(3, 5, "-12"), sendLine(4, 5, "-12") },
        };
        for (int i = 0; i < 4; ++i) {
            QQuickItem* b = nullptr;
            QTRY_VERIFY((b = findItem(rows, QStringLiteral("subBox_4_%1").arg(i))) != nullptr);
            expectSets([&] { click(b); }, expected.at(i));
            QTRY_VERIFY(b->property("checked").toBool());
        }
        // Puts the sends and the flag back so later tests see row 4 unmanaged.
        for (int i = 1; i <= 4; ++i)
            sim->setValue(QStringLiteral("\\\\this\\Config\\Sub_Strip_%1\\SV\\Main_5_MixLevel").arg(i), "-120");
        sim->setValue(R"(\\this\Config\Mono_Strip_5\SV\IsBassManaged)", "0");
    }

    void unconfiguredProcessorShowsNoGrid()
    {
        sim->setValue(ConfigurationSv, "0");
        enter(2);
        QTRY_COMPARE(shell->screenId(), 15);
        shell->call("viewTransition", {4});
        QTRY_COMPARE(shell->screenId(), 4);
        waitForIdle();
        // Index 1 of the edit-settings page is outputs; with configuration 0 it shows the title
        // but neither a grid nor the spinner.
        pageItem()->setProperty("currentIndex", 1);
        QQuickItem* title = nullptr;
        QTRY_VERIFY((title = findItem(pageItem(), "outputConfigurationTitle")));
        QCOMPARE(title->property("text").toString(), QStringLiteral("Configuration 0"));
        QVERIFY(!findItem(pageItem(), "outputGrid"));
        QVERIFY(!findItem(pageItem(), "outputSpinner")->isVisible());
    }

    void editSettingsPages_data()
    {
        QTest::addColumn<int>("configuration");
        QTest::newRow("configuration 4") << 4;
        QTest::newRow("configuration 5") << 5;
    }

    // Configurations 4 and 5 check every page of edit settings and their output row counts, 21 and
    // 14.
    void editSettingsPages()
    {
        QFETCH(int, configuration);
        sim->setValue(ConfigurationSv, QString::number(configuration));
        enter(2);
        QTRY_COMPARE(shell->screenId(), 2);
        shell->call("viewTransition", {4});
        QTRY_COMPARE(shell->screenId(), 4);
        waitForIdle();
        QQuickItem* page = pageItem();
        const QStringList subtitles = { "Inputs", "Outputs", "User EQ", "Utility" };
        for (int i = 0; i < 4; ++i) {
            page->setProperty("currentIndex", i);
            QTRY_COMPARE(propertyOf(page, "screenNameText", "text").toString(),
                         QStringLiteral("Edit Settings\n ") + subtitles.at(i));
            // The page has slid in and rests in the view.
            QQuickItem* swipe = findItem(page, "editSettingsSwipe");
            QQuickItem* slot = nullptr;
            // A page counts as at rest once its slot has loaded a page and its left edge is within
            // half a pixel of the swipe view's left edge.
            QTRY_VERIFY((slot = findItem(page, QStringLiteral("editSettingsPage_%1").arg(i)))
                        && slot->property("page").value<QQuickItem*>()
                        && qAbs(slot->mapToScene(QPointF(0, 0)).x() - swipe->mapToScene(QPointF(0, 0)).x()) < 0.5);
            saveScreenshot(shell->view.get(), QStringLiteral("edit_settings_%1_config%2").arg(i).arg(configuration));
        }
        // The arrow keys do not turn the page; the dots do.
        QTest::keyClick(shell->view.get(), Qt::Key_Left);
        QCOMPARE(page->property("currentIndex").toInt(), 3);
        click(findItem(page, "pageDot_1"));
        QTRY_COMPARE(page->property("currentIndex").toInt(), 1);
        QQuickItem* rows = findItem(page, "outputRows");
        QTRY_VERIFY(rows);
        QTRY_COMPARE(rows->property("count").toInt(), configuration == 4 ? 21 : 14);
        // The help picture follows the page.
        click(findItem(page, "helpButton"));
        QQuickItem* help = findItem(page, "helpPicture");
        QTRY_VERIFY(help->isVisible());
        // With the outputs page showing, the help picture source names the outputs help image.
        QVERIFY(help->property("source").toString().endsWith("edit_settings_outputs_help.png"));
        saveScreenshot(shell->view.get(), QStringLiteral("edit_settings_help_config%1").arg(configuration));
        click(findItem(page, "helpButton"));
        QTRY_VERIFY(!help->isVisible());
    }

private:
    // A failed check in these helpers returns only from the helper; the test function keeps
    // running with the failure recorded.
    void enter(int role) { QVERIFY(shell->enter(role, DeviceAddress)); }
    QQuickItem* currentPage(const char* name) const { return shell->currentPage(QLatin1String(name)); }
    // The current screen is the item inside the cvViewLoader, read fresh on every call because the
    // loader replaces it when the screen changes.
    QQuickItem* pageItem() const { return shell->item("cvViewLoader")->property("item").value<QQuickItem*>(); }
    void waitForIdle() { QVERIFY(shell->waitForIdle()); }

    void click(QQuickItem* item)
    {
        QVERIFY(item);
        clickItem(shell->view.get(), item);
    }

    // Opens edit settings on its outputs page and returns the grid's list.
    QQuickItem* openOutputs()
    {
        shell->call("viewTransition", {4});
        // viewTransition is expected to have switched the screen by the time call returns; if it
        // has not, the caller gets null.
        if (shell->screenId() != 4)
            return nullptr;
        waitForIdle();
        QQuickItem* page = pageItem();
        // Index 1 is the outputs page. The rows list may be created only after the switch, so it
        // is polled for; if it never appears, rows stays null.
        page->setProperty("currentIndex", 1);
        QQuickItem* rows = nullptr;
        (void)QTest::qWaitFor([&] { return (rows = findItem(page, "outputRows")) != nullptr; }, testsupport::WaitMs);
        // The swipe view slides the page in; clicks wait until it rests.
        qreal last = -1;
        (void)QTest::qWaitFor([&] {
            // The rows count as still only when their scene x is between 0 and 100 and matches the
            // previous sample. Samples are taken 50 ms apart, and the first one always fails
            // because last starts at -1; for example, samples 340, 120, 0, 0 settle on the fourth.
            const qreal x = rows ? rows->mapToScene(QPointF(0, 0)).x() : -1;
            // Adding 1 to both values lets qFuzzyCompare work when x is 0, because it cannot
            // compare against exactly zero.
            const bool still = x >= 0 && x < 100 && qFuzzyCompare(x + 1, last + 1);
            last = x;
            QTest::qWait(50);
            return still;
        }, testsupport::WaitMs);
        return rows;
    }

    // Runs action and checks the set lines it puts on the wire, in order.
    template<typename Action>
    void expectSets(Action action, const QStringList& lines)
    {
        // Clearing first leaves only the action's own lines. The wait stops at the last expected
        // line, and the extra 50 ms lets any stray later set line arrive, so extra, missing or
        // reordered set lines all fail the exact compare.
        settleAndClear(*sim);
        action();
        QVERIFY(waitForLine(*sim, lines.last()));
        QTest::qWait(50);
        QCOMPARE(sim->receivedLines().filter(QRegularExpression("^set ")), lines);
    }

};

QTEST_MAIN(TestOutputPages)
#include "tst_outputpages.moc"
