// The cost of a key in the window against the simulated processor: a key
// typed in the master gain field while its text is no number (the hint under
// the field is placed again at every key) against a key that keeps the text a
// number inside the limits, on the Inputs page (the window's largest item
// tree); and Tab between the System Calibration fields against a typed key in
// the same fields; and a paste of 20 000 digits into the master gain field
// against a letter typed there. x_* is the key's time / the baseline's in the
// same run.
// Runs in the private network namespace (tools/netns-run), like the tests.

#include "controller.h"
#include "hintplace.h"
#include "pagemain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QQmlEngine>

#include <memory>

namespace {

constexpr int Keys = 20;

QWindow* window()
{
    return g_shell->view.get();
}

// Seconds for keys key presses.
double keysSeconds(Qt::Key key, int keys, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < keys; ++i)
        QTest::keyClick(window(), key, modifiers);
    return double(clock.nsecsElapsed()) / 1e9;
}

// Seconds for one key press and what it leaves for the event loop (a
// paste's words are told from there).
double keyAndAfterSeconds(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(window(), key, modifiers);
    QCoreApplication::processEvents();
    return double(clock.nsecsElapsed()) / 1e9;
}

// Opens screen and waits until its page is shown and idle.
bool openScreen(int screen)
{
    if (g_shell->screenId() < 2
        && (!g_shell->enter(2, testsupport::DeviceAddress)
            || !QTest::qWaitFor([] { return g_shell->screenId() == 2; }, testsupport::WaitMs)))
        return false;
    g_shell->call("viewTransition", {screen});
    return QTest::qWaitFor([screen] { return g_shell->currentPage(QStringLiteral("page_%1").arg(screen)) != nullptr; },
                           testsupport::WaitMs)
        && g_shell->waitForIdle();
}

// A field with the focus and its text selected.
QQuickItem* focusField(const QString& name)
{
    QQuickItem* field = nullptr;
    if (!QTest::qWaitFor([&] { return (field = g_shell->item(name)) && field->isVisible(); }, testsupport::WaitMs))
        return nullptr;
    testsupport::clickItem(window(), field);
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, testsupport::WaitMs))
        return nullptr;
    return field;
}

void BM_NumberFieldKey(benchmark::State& state)
{
    if (!openScreen(4)) {
        state.SkipWithError("no Inputs page");
        return;
    }
    testsupport::clickItem(window(), g_shell->item(QStringLiteral("masterPanelTab")));
    QQuickItem* field = focusField(QStringLiteral("masterGainField"));
    if (!field) {
        state.SkipWithError("no master gain field");
        return;
    }
    double inside = 0, noNumber = 0;
    for (auto _ : state) {
        // "-1.5555...": a number inside the limits at every key.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        testsupport::typeText(window(), QStringLiteral("-1."));
        const double in = keysSeconds(Qt::Key_5, Keys);
        // "-1.aaa...": no number at every key, the hint held under the field.
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        testsupport::typeText(window(), QStringLiteral("-1."));
        const double no = keysSeconds(Qt::Key_A, Keys);
        inside += in;
        noNumber += no;
        state.SetIterationTime(no);
    }
    QTest::keyClick(window(), Qt::Key_Escape);
    const double n = double(state.iterations()) * Keys;
    state.counters["us_key_in_limits"] = inside / n * 1e6;
    state.counters["us_key_no_number"] = noNumber / n * 1e6;
    state.counters["x_in_limits"] = noNumber / inside;
    // The items the hint's last look for fields near it went through.
    auto* place = g_shell->view->engine()->singletonInstance<HintPlace*>(qmlTypeId("HintPlace", 1, 0, "HintPlace"));
    state.counters["items_visited"] = place ? place->visited() : -1;
}

// The same no-number keys with every look walking the window's items anew
// (the hint's placement before it kept its last look while the layout stays):
// today's cost against that one, side by side in one run.
void BM_NumberFieldKeyEveryLookWalks(benchmark::State& state)
{
    auto* place = g_shell->view->engine()->singletonInstance<HintPlace*>(qmlTypeId("HintPlace", 1, 0, "HintPlace"));
    if (!place) {
        state.SkipWithError("no HintPlace");
        return;
    }
    place->setReuse(false);
    BM_NumberFieldKey(state);
    place->setReuse(true);
}

// A paste of 20 000 digits into the master gain field (it takes 32, past
// the maximum, and tells the rest refused under the field) against a letter
// typed over the text (no number: told under the field as well): a long
// paste costs what a key does.
void BM_NumberFieldLongPaste(benchmark::State& state)
{
    if (!openScreen(4)) {
        state.SkipWithError("no Inputs page");
        return;
    }
    QQuickItem* gain = g_shell->item(QStringLiteral("masterGainField"));
    if (!gain || !gain->isVisible())
        testsupport::clickItem(window(), g_shell->item(QStringLiteral("masterPanelTab")));
    if (!focusField(QStringLiteral("masterGainField"))) {
        state.SkipWithError("no master gain field");
        return;
    }
    QGuiApplication::clipboard()->setText(QString(20000, QLatin1Char('1')));
    double pastes = 0, keys = 0;
    // A number with no hint, selected to be typed over.
    const auto fresh = [] {
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window(), Qt::Key_1);
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
    };
    for (auto _ : state) {
        fresh();
        const double key = keyAndAfterSeconds(Qt::Key_X);
        fresh();
        const double paste = keyAndAfterSeconds(Qt::Key_V, Qt::ControlModifier);
        keys += key;
        pastes += paste;
        state.SetIterationTime(paste);
    }
    QTest::keyClick(window(), Qt::Key_Escape);
    const double n = double(state.iterations());
    state.counters["us_paste"] = pastes / n * 1e6;
    state.counters["us_key"] = keys / n * 1e6;
    state.counters["x_key"] = pastes / keys;
}

void BM_TabBetweenFields(benchmark::State& state)
{
    if (!openScreen(7)) {
        state.SkipWithError("no System Calibration page");
        return;
    }
    const QStringList names{QStringLiteral("levelControlField"), QStringLiteral("delayControlField")};
    double tabs = 0, typed = 0;
    for (auto _ : state) {
        // Level to Delay and on; the baseline: a key typed in the first field.
        if (!focusField(names.first())) {
            state.SkipWithError("no tuning field");
            return;
        }
        QTest::keyClick(window(), Qt::Key_A, Qt::ControlModifier);
        const double key = keysSeconds(Qt::Key_0, 1);
        QTest::keyClick(window(), Qt::Key_Escape);
        (void)focusField(names.first());
        const double tab = keysSeconds(Qt::Key_Tab, 2);
        QTest::keyClick(window(), Qt::Key_Escape);
        typed += key * 2;
        tabs += tab;
        state.SetIterationTime(tab);
    }
    const double n = double(state.iterations()) * 2;
    state.counters["us_tab"] = tabs / n * 1e6;
    state.counters["us_typed_key"] = typed / n * 1e6;
    state.counters["x_typed_key"] = tabs / typed;
}

} // namespace

BENCHMARK(BM_NumberFieldKey)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberFieldKeyEveryLookWalks)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberFieldLongPaste)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabBetweenFields)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

SORELLAN_PAGE_BENCHMARK_MAIN()
