/*
 * Drives the bus output page as a user would, against the simulated processor that PageTest
 * provides as sim, and checks both what the page shows and the exact set lines the processor
 * receives. Each case opens the page in a chosen configuration through open, which writes the
 * configuration to the simulator, enters the device, switches to page_8 and waits for the full row
 * list. Items are found by object name: in a name such as ferroState_3_1 the first number is the
 * row and the second the column, column 1 being the second output of a bi-amp row. All cases share
 * the simulator, so cleanup leaves the page and puts every one of the 24 outputs back to address
 * equal to its number and state off.
 */
#include "base/constants.h"
#include "controller.h"
#include "model/outputconfiguration.h"
#include "pagetest.h"

#include <QtTest>

using namespace testsupport;

namespace {

// The key the simulator stores an output's address under: the set path with the output filled in
// and its last two characters cut off.
QString addressSv(int output)
{
    return OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(output).chopped(2);
}
// Same shape as addressSv, for the output's on/off state.
QString stateSv(int output)
{
    return OUTPUT_FERRO_LINK_ENABLE_SV_PATH_FORMAT.arg(output).chopped(2);
}
// The exact line the simulator logs when the page sets an output's address; unlike the simulator
// key, it uses the full formatted path.
QString addressLine(int output, int value)
{
    return setLine(OUTPUT_FERRO_LINK_ONRAMP_ADDRESS_SV_PATH_FORMAT.arg(output), QString::number(value));
}
QString stateLine(int output, int value)
{
    return setLine(OUTPUT_FERRO_LINK_ENABLE_SV_PATH_FORMAT.arg(output), QString::number(value));
}
} // namespace

// The bus output page driven like a user against the simulated processor.
class TestFerroLinkPage : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startPageTest();
    }

    // Runs after every case, so each case starts from the same outputs whatever the one before
    // changed.
    void cleanup()
    {
        leaveAndCheck();
        // Output n gets address n and state 0; routesAnOutputLikeAUser relies on this, for example
        // in expecting output 2 to go from 0 to 1 on its first click.
        for (int output = 1; output <= 24; ++output) {
            sim->setValue(addressSv(output), QString::number(output));
            sim->setValue(stateSv(output), "0");
        }
    }

    // One row per configuration, 1 to 6, so each layout is checked on its own.
    void pageShowsTheLayout_data()
    {
        QTest::addColumn<int>("configuration");
        for (int c = 1; c <= 6; ++c)
            QTest::addRow("configuration %d", c) << c;
    }

    void pageShowsTheLayout()
    {
        QFETCH(int, configuration);
        // Output 2 is switched on before the page opens, so the page must show a state it read
        // while loading.
        sim->setValue(stateSv(2), "1");
        QQuickItem* page = open(configuration);
        QVERIFY(page);
        QQuickItem* rows = findItem(page, "ferroLinkRows");
        // Row counts indexed by configuration; index 0 only pads the list because configurations
        // start at 1. Configuration 5, for example, gives 14 rows. open uses the same table.
        const int count = (QList<int>{ 0, 24, 24, 21, 21, 14, 14 }).at(configuration);
        QCOMPARE(rows->property("count").toInt(), count);
        // QTRY because the speaker names can fill in after the rows already exist.
        QTRY_COMPARE(text("ferroSpeakerName_0"), QStringLiteral("Out 1"));
        // First, middle and last row: for 21 rows these are rows 0, 10 and 20, each compared with
        // the label OutputConfiguration::row gives.
        for (int r : { 0, count / 2, count - 1 })
            QCOMPARE(text("ferroSpeakerConfiguration_" + QString::number(r)), OutputConfiguration::row(configuration, r).label);
        // The rows fill the table: 24 lines in every layout.
        QQuickItem* last = findItem(page, "ferroLinkRow_" + QString::number(count - 1));
        QVERIFY(last);
        // The bottom of the last row must sit within 1 pixel of the list's height; QTRY because
        // the layout may still be settling.
        QTRY_VERIFY(qAbs(last->y() + last->height() - rows->height()) < 1.0);

        // Output 2 is on: the first row's second button on a bi-amp layout.
        const bool biAmp = configuration > 2;
        // Configurations above 2 count as bi-amp here, so output 2 is row 0, column 1 there and
        // row 1, column 0 otherwise.
        QTRY_COMPARE(buttonText(biAmp ? "ferroState_0_1" : "ferroState_1_0"), QStringLiteral("On"));
        QTRY_COMPARE(buttonText("ferroState_0_0"), QStringLiteral("Off"));
        // The second address field must exist and be visible exactly when the layout is bi-amp.
        QTRY_VERIFY(findItem(page, "ferroAddress_0_1") && findItem(page, "ferroAddress_0_1")->isVisible() == biAmp);
        // After cleanup, output 1 holds address 1 and output 2 address 2.
        QTRY_COMPARE(fieldText("ferroAddress_0_0"), QStringLiteral("1"));
        if (biAmp)
            QCOMPARE(fieldText("ferroAddress_0_1"), QStringLiteral("2"));
        // Screenshots are kept only for configurations 1 and 4.
        if (configuration == 1 || configuration == 4)
            saveScreenshot(shell->view.get(), QStringLiteral("ferrolink_config%1").arg(configuration));
    }

    void routesAnOutputLikeAUser()
    {
        // Outputs 8 and 1 start at 0, the unassigned value, so the page has unassigned values to
        // show and keep.
        sim->setValue(addressSv(8), "0");
        sim->setValue(addressSv(1), "0");
        QQuickItem* page = open(4);
        QVERIFY(page);
        // In layout 4, row r from 3 on is output r + 4, as the expected lines show: row 3 is
        // output 7, row 4 is 8, row 5 is 9 and row 20 is 24.
        QTRY_COMPARE(fieldText("ferroAddress_4_0"), QStringLiteral("0"));
        QTRY_COMPARE(fieldText("ferroAddress_0_0"), QStringLiteral("0"));

        // Full Range 1 is output 7: type a channel and press Enter.
        expectSets([&] { retype("ferroAddress_3_0", "17", Qt::Key_Return); }, { addressLine(7, 17) });
        QTRY_COMPARE(fieldText("ferroAddress_3_0"), QStringLiteral("17"));

        // Visiting fields without typing sends nothing, and an unassigned output stays unassigned.
        settleAndClear(*sim);
        // Focus moves between fields and Return is pressed without typing; after 200 ms the log
        // must hold no set line, and the field must still show 0.
        click("ferroAddress_4_0");
        click("ferroAddress_5_0");
        click("ferroAddress_4_0");
        QTest::keyClick(shell->view.get(), Qt::Key_Return);
        QTest::qWait(200);
        QCOMPARE(sets(), QStringList());
        QCOMPARE(fieldText("ferroAddress_4_0"), QStringLiteral("0"));

        // A cleared field sends channel 1 when the cursor leaves it.
        expectSets([&] {
            // Key_unknown makes retype press no final key, so the empty value is sent only when
            // focus moves to row 6's field.
            retype("ferroAddress_5_0", "", Qt::Key_unknown);
            click("ferroAddress_6_0");
        }, { addressLine(9, 1) });

        // Bi-amp 1: typing into the second field sends both outputs, the
        // untouched first one as the processor reported it.
        expectSets([&] { retype("ferroAddress_0_1", "42", Qt::Key_Enter); }, { addressLine(1, 0), addressLine(2, 42) });
        // The first field of the pair must keep output 1's reported 0 after the second is set.
        QTRY_COMPARE(fieldText("ferroAddress_0_1"), QStringLiteral("42"));
        QCOMPARE(fieldText("ferroAddress_0_0"), QStringLiteral("0"));

        // Switching on and off follows the processor.
        expectSets([&] { click("ferroState_3_0"); }, { stateLine(7, 1) });
        QTRY_COMPARE(buttonText("ferroState_3_0"), QStringLiteral("On"));
        expectSets([&] { click("ferroState_3_0"); }, { stateLine(7, 0) });
        QTRY_COMPARE(buttonText("ferroState_3_0"), QStringLiteral("Off"));
        // A bi-amp button sends its own output inverted with the other's state.
        expectSets([&] { click("ferroState_0_1"); }, { stateLine(1, 0), stateLine(2, 1) });
        QTRY_COMPARE(buttonText("ferroState_0_1"), QStringLiteral("On"));
        // Output 1 is still 0 and output 2 is now 1, so column 0's button sends output 1 as 1 and
        // repeats output 2's 1.
        expectSets([&] { click("ferroState_0_0"); }, { stateLine(1, 1), stateLine(2, 1) });
        QTRY_COMPARE(buttonText("ferroState_0_0"), QStringLiteral("On"));
        // The aux pair has its own outputs.
        expectSets([&] { click("ferroState_20_0"); }, { stateLine(24, 1) });
        // Row 20 of layout 4 is output 24.
        QTRY_COMPARE(buttonText("ferroState_20_0"), QStringLiteral("On"));
    }

private:
    // Enters in a layout and opens the page.
    QQuickItem* open(int configuration)
    {
        // The configuration is written before entering, so the controller reads the new layout
        // when the device is entered.
        sim->setValue(ConfigurationSv, QString::number(configuration));
        settleAndClear(*sim);
        // Any failed step returns null, and the caller's QVERIFY(page) reports it.
        if (!shell->enter(2, DeviceAddress))
            return nullptr;
        // Waits until the controller has taken the configuration, so the page is built for the
        // right layout.
        if (!QTest::qWaitFor([&] { return Controller::instance()->config() == configuration; }, testsupport::WaitMs))
            return nullptr;
        shell->waitForIdle();
        // Switches the shell to page 8, then waits until page_8 is the current page.
        shell->call("viewTransition", { 8 });
        if (!QTest::qWaitFor([&] { return shell->currentPage(QStringLiteral("page_8")) != nullptr; }, testsupport::WaitMs))
            return nullptr;
        shell->waitForIdle();
        QQuickItem* page = shell->currentPage(QStringLiteral("page_8"));
        // Same table as in pageShowsTheLayout; for configuration 3, 21 rows and a last state
        // button ferroState_20_0.
        const int count = (QList<int>{ 0, 24, 24, 21, 21, 14, 14 }).at(configuration);
        (void)QTest::qWaitFor([&] {
            // The result of this wait is ignored: a page that never reaches the count is still
            // returned, and the caller's own checks report the mismatch.
            QQuickItem* rows = findItem(page, "ferroLinkRows");
            return rows && rows->property("count").toInt() == count
                && findItem(page, "ferroState_" + QString::number(count - 1) + "_0");
        }, testsupport::WaitMs);
        return page;
    }

    // Looks the page up again on every call, so a rebuilt page is found anew; null while page_8 is
    // not current.
    QQuickItem* pageItem(const QString& name) const
    {
        QQuickItem* page = shell->currentPage(QStringLiteral("page_8"));
        return page ? findItem(page, name) : nullptr;
    }
    QString text(const QString& name) const
    {
        QQuickItem* item = pageItem(name);
        return item ? item->property("text").toString() : QString();
    }
    QString fieldText(const QString& name) const
    {
        QQuickItem* item = pageItem(name);
        // A field keeps its text on the object held in its input property, not on the item itself.
        return item ? item->property("input").value<QObject*>()->property("text").toString() : QString();
    }
    QString buttonText(const QString& name) const
    {
        QQuickItem* item = pageItem(name);
        // A button's caption is read from its child item named buttonText.
        QQuickItem* label = item ? findItem(item, "buttonText") : nullptr;
        return label ? label->property("text").toString() : QString();
    }
    void click(const QString& name)
    {
        QQuickItem* item = nullptr;
        // Waits up to WaitMs for the item to appear before clicking; a failure message names the
        // item.
        QVERIFY2(QTest::qWaitFor([&] { return (item = pageItem(name)) != nullptr; }, testsupport::WaitMs), qPrintable(name));
        clickItem(shell->view.get(), item);
    }
    // Clicks into a field, deletes what it shows and types text, then the key.
    void retype(const QString& name, const QString& typed, Qt::Key key)
    {
        click(name);
        // End, then three backspaces, clears a value of up to three characters before the new text
        // is typed.
        QTest::keyClick(shell->view.get(), Qt::Key_End);
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(shell->view.get(), Qt::Key_Backspace);
        typeText(shell->view.get(), typed);
        // Key_unknown means no final key is pressed.
        if (key != Qt::Key_unknown)
            QTest::keyClick(shell->view.get(), key);
    }
    // Keeps only lines starting with "set ", so other traffic to the simulator does not count.
    QStringList sets() const { return sim->receivedLines().filter(QRegularExpression("^set ")); }

    template<typename Action>
    void expectSets(Action action, const QStringList& lines)
    {
        // The log is cleared first, so only lines caused by the action are compared.
        settleAndClear(*sim);
        action();
        // Waits for the last expected line; on failure the message lists the set lines that did
        // come.
        QVERIFY2(waitForLine(*sim, lines.last()), qPrintable(sets().join('\n')));
        // An extra 100 ms lets any later, unexpected line arrive before the exact, ordered
        // comparison.
        QTest::qWait(100);
        QCOMPARE(sets(), lines);
    }

};

// QTEST_MAIN with a GUI application, which the Qt Quick page needs.
QTEST_MAIN(TestFerroLinkPage)
#include "tst_ferrolinkpage.moc"
