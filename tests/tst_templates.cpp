/*
 * Checks that the page template, loaded into the running window, shows and follows a value set on
 * the simulated processor, and that the skeleton list model builds its rows for a configuration,
 * reads a name from the session and writes a changed name back. Cleanup runs leaveAndCheck after
 * each case, so each case opens its own session.
 */
#include "controller.h"
#include "pagetest.h"
#include "skeletonlistmodel.h"

#include <QtTest>

using namespace testsupport;

namespace {
const QString TargetSplSv = QStringLiteral("\\\\this\\Config\\BassManager\\SV\\TargetSPL");
const QString NameSv = QStringLiteral("\\\\this\\Config\\IOManager\\SV\\Channel_1_Name");
} // namespace

// The page template and the model skeleton stay valid: the template loads in
// the real window without a warning and shows its value; the skeleton binds,
// follows and writes.
class TestTemplates : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startPageTest();
    }

    void cleanup()
    {
        leaveAndCheck();
    }

    void pageTemplateShowsItsValue()
    {
        // Set before entering, so the page finds the value already there when it loads.
        sim->setValue(TargetSplSv, "72");
        QVERIFY(shell->enter(2, DeviceAddress));
        QTRY_COMPARE(shell->screenId(), 2);
        QVERIFY(shell->waitForIdle());
        shell->item("cvViewLoader")->setProperty("source", QUrl(QStringLiteral("qrc:/qml/templates/PageTemplate.qml")));
        QQuickItem* page = nullptr;
        QTRY_VERIFY((page = shell->currentPage("page_template")));
        QQuickItem* value = findItem(page, "templateValue");
        // The plain "72" from the processor is drawn with one decimal and its unit.
        QTRY_COMPARE(value->property("text").toString(), QStringLiteral("72.0 dB"));
        sim->setValue(TargetSplSv, "75.5");
        QTRY_COMPARE(value->property("text").toString(), QStringLiteral("75.5 dB"));
        saveScreenshot(shell->view.get(), "page_template");
    }

    void modelSkeletonBindsFollowsAndWrites()
    {
        sim->setValue(NameSv, "Front Left");
        QVERIFY(connectSession());
        SkeletonListModel model;
        QCOMPARE(model.rowCount(), 0);
        model.setConfiguration(4);
        // Configuration 4 gives 21 rows; until a configuration is set, there are none.
        QCOMPARE(model.rowCount(), 21);
        QCOMPARE(model.data(model.index(20), SkeletonListModel::Label).toString(), QStringLiteral("Aux Right"));
        QTRY_COMPARE(model.data(model.index(0), SkeletonListModel::Name).toString(), QStringLiteral("Front Left"));

        // Clears the received lines, so the count below holds only the writes made by these two
        // calls.
        settleAndClear(*sim);
        model.setName(0, QStringLiteral("Left"));
        model.setName(20, QStringLiteral("Aux"));
        QVERIFY(waitForLine(*sim, setLine(NameSv + "\\$", "Left")));
        QTRY_COMPARE(model.data(model.index(0), SkeletonListModel::Name).toString(), QStringLiteral("Left"));
        // Of the two renames, exactly one set line must reach the processor.
        QCOMPARE(sim->receivedLines().filter(QStringLiteral("set \"")).size(), 1);
        // Puts the simulated name back for later cases.
        sim->setValue(NameSv, "Front Left");
    }

};

QTEST_MAIN(TestTemplates)
#include "tst_templates.moc"
