#include "controller.h"
#include "pagetest.h"
#include "testsplit.h"
#include "toggleprobe.h"

#include <QtTest>

using namespace testsupport;

namespace {
const QString GeneratorEnableSv = QStringLiteral(R"(\\this\Config\SignalGenerator\SV\SignalGeneratorEnable)");
} // namespace

// Every on/off control of a processor value, page by page, against a
// processor that takes a write, refuses it (keeps its value and answers with
// it) or ignores it (keeps its value and answers nothing): the control draws
// the processor's value, never the click's, and a press asks for the other
// value than the processor's, again and again while the processor keeps it.
class TestToggles : public PageTest
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startPageTest();
    }

    void cleanup()
    {
        sim->setValue(GeneratorEnableSv, "0");
        leaveAndCheck();
    }

    // The master panel over a page and on the controls page, the tool bar's
    // mute and the controls page's rows.
    void masterToggleDrawsTheProcessorsValue_data()
    {
        toggles({{"panel", "muteButton"},
                 {"panel", "dimButton"},
                 {"panel", "bassMgmtButton"},
                 {"controls", "muteButton"},
                 {"controls", "dimButton"},
                 {"controls", "bassMgmtButton"},
                 {"controls", "muteAllButton"},
                 {"controls", "muteButton3"},
                 {"controls", "soloButton3"}});
    }
    void masterToggleDrawsTheProcessorsValue() { pressAgainstRefusals(); }

    // The setup, EQ, calibration and FERRO Link pages.
    void pageToggleDrawsTheProcessorsValue_data()
    {
        toggles({{"inputs", "lfeBox4"},
                 {"outputs", "masterBox_0"},
                 {"outputs", "subBox_0_0"},
                 {"userEq", "bypassEqButton"},
                 {"userEq", "bypassAllButton"},
                 {"userEq", "eqRowMute_0"},
                 {"userEq", "eqRowSolo_0"},
                 {"roomEq", "bypassEqButton"},
                 {"roomEq", "polarityButton"},
                 {"roomEq", "eqRowMute_0"},
                 {"generator", "generatorMute_0"},
                 {"ferro", "ferroState_0_0"},
                 {"ferro", "ferroState_0_1"},
                 {"ferro", "ferroState_3_0"}});
    }
    void pageToggleDrawsTheProcessorsValue() { pressAgainstRefusals(); }

private:
    // Each control on its page, against a write refused and one ignored.
    static void toggles(const QList<QPair<const char*, const char*>>& list)
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("control");
        QTest::addColumn<bool>("ignored");
        for (const auto& [page, control] : list) {
            QTest::addRow("%s %s, refused", page, control) << page << control << false;
            QTest::addRow("%s %s, ignored", page, control) << page << control << true;
        }
    }

    void pressAgainstRefusals()
    {
        QFETCH(QString, page);
        QFETCH(QString, control);
        QFETCH(bool, ignored);
        QVERIFY2(openPage(page), qPrintable(page));
        ToggleProbe probe(shell->view.get(), *sim, [this, control] { return item(control); }, control,
                          [] { return sessionRoundTrip(); });
        probe.check(ignored);
    }

    // The item shown by that name (a closed panel keeps its own, hidden).
    QQuickItem* item(const QString& name) const { return visualItem(shell->view->contentItem(), name, true); }

    bool arrives(const char* what, const std::function<bool()>& condition) const
    {
        if (QTest::qWaitFor(condition, WaitMs))
            return true;
        QWARN(qPrintable(QStringLiteral("%1 did not come").arg(QLatin1String(what))));
        return false;
    }

    bool click(const QString& name)
    {
        return clickItem(shell->view.get(), [this, name] { return item(name); }, name);
    }

    // Logs in with the controls page in layout 3, then opens the page.
    bool openPage(const QString& page)
    {
        sim->setValue(ConfigurationSv, "3");
        if (page == QLatin1String("generator"))
            sim->setValue(GeneratorEnableSv, "1");
        settleAndClear(*sim);
        if (!shell->enter(2, DeviceAddress))
            return false;
        if (!arrives("the controls page", [this] {
                return shell->screenId() == 2 && Controller::instance()->config() == 3 && shell->waitForIdle(0);
            }))
            return false;
        const auto screen = [this](int id, const char* name) {
            shell->call("viewTransition", {id});
            return arrives(name, [this, name] {
                return shell->currentPage(QLatin1String(name)) && shell->waitForIdle(0);
            });
        };
        if (page == QLatin1String("controls"))
            return true;
        if (page == QLatin1String("panel"))
            return screen(6, "page_6") && openPanel();
        if (page == QLatin1String("inputs"))
            return screen(4, "page_4");
        if (page == QLatin1String("outputs"))
            return screen(4, "page_4") && click(QStringLiteral("pageDot_1"));
        if (page == QLatin1String("userEq"))
            return screen(4, "page_4") && click(QStringLiteral("pageDot_2")) && channelShown();
        if (page == QLatin1String("roomEq"))
            return screen(7, "page_7") && channelShown();
        if (page == QLatin1String("generator"))
            return screen(7, "page_7") && click(QStringLiteral("systemTuningDot_1"));
        if (page == QLatin1String("ferro"))
            return screen(8, "page_8");
        return false;
    }

    // A click on the half of the panel's tab that peeks in from the edge.
    bool openPanel()
    {
        QQuickItem* tab = nullptr;
        if (!arrives("the master panel's tab, uncovered", [&] {
                return (tab = item(QStringLiteral("masterPanelTab"))) && !coveringItem(shell->view.get(), tab);
            }))
            return false;
        const QPoint inside = tab->mapToScene(QPointF(tab->width() / 4, tab->height() / 2)).toPoint();
        QTest::mouseClick(shell->view.get(), Qt::LeftButton, Qt::NoModifier, inside);
        return arrives("the master panel", [this] { return item(QStringLiteral("masterPanelContent")) != nullptr; });
    }

    // An EQ page's first channel is loaded ("Loading channel" takes every click).
    bool channelShown()
    {
        return arrives("the EQ page's first channel", [this] {
            QQuickItem* notice = findItem(shell->view->contentItem(), QStringLiteral("eqNotification"));
            return notice && item(QStringLiteral("eqRow_0")) && waitDialogClosed(notice, 0);
        });
    }
};

SORELLAN_TEST_MAIN(TestToggles)
#include "tst_toggles.moc"
