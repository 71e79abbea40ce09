// Opening the scene builder against the simulated processor: the time from the
// page switch to every mix cell showing its value. The baseline, measured in the
// same run, binds the same paths with bare bindings in C++ and waits for every
// value: the wire and registry cost without the page. Runs in the private
// network namespace (tools/netns-run), like the tests.

#include "controller/basecontroller.h"
#include "controller.h"
#include "model/outputconfiguration.h"
#include "pagemain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <vector>

namespace {

// Handles events as they come and checks after each wake-up; never sleeps
// while events are pending. The timer bounds the wait when nothing happens.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    QTimer wake;
    wake.start(5);
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

QStringList mixPaths(int configuration)
{
    QStringList paths;
    const int rows = OutputConfiguration::rowCount(configuration);
    for (int r = 0; r < rows; ++r) {
        const QString strip = OutputConfiguration::stripName(configuration, r);
        for (int input = 1; input <= 24; ++input) {
            const int n = OutputConfiguration::row(configuration, r).numberInKind;
            paths << (strip.isEmpty()
                          ? QStringLiteral(R"(\this\Config\TalentStrip_23_24\SV\Output_%1_Input_%2_MixerGain)").arg(n).arg(input)
                          : QStringLiteral(R"(\this\Config\%1\SV\Input_%2_MixLevel)").arg(strip).arg(input));
        }
    }
    return paths;
}

void BM_SceneBuilderReady(benchmark::State& state)
{
    const int configuration = int(state.range(0));
    g_sim->setValue(R"(\\this\Node\SV\Configuration)", QString::number(configuration));
    if (!g_shell->enter(2, testsupport::DeviceAddress) || !waitFor([] { return g_shell->screenId() == 2; })) {
        state.SkipWithError("no connection");
        return;
    }
    double pageSeconds = 0;
    int cells = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        g_shell->call("viewTransition", {5});
        QQuickItem* page = nullptr;
        const bool ready = waitFor([&] {
            page = g_shell->currentPage(QStringLiteral("page_5"));
            return page && page->property("cellCount").toInt() > 0
                && page->property("reportedCells").toInt() >= page->property("cellCount").toInt();
        });
        const qint64 elapsed = clock.nsecsElapsed();
        if (!ready) {
            state.SkipWithError("cells never all reported");
            return;
        }
        cells = page->property("cellCount").toInt();
        pageSeconds += double(elapsed) / 1e9;
        state.SetIterationTime(double(elapsed) / 1e9);
        g_shell->call("viewTransition", {2});
        waitFor([] { return g_shell->screenId() == 2; });
        QTest::qWait(50);
    }

    // Bare bindings on the same paths.
    double bareSeconds = 0;
    const QStringList paths = mixPaths(configuration);
    for (int run = 0; run < int(state.iterations()); ++run) {
        QElapsedTimer clock;
        clock.start();
        std::vector<std::unique_ptr<BaseController>> bindings;
        int reported = 0;
        for (const QString& path : paths) {
            bindings.push_back(std::make_unique<BaseController>());
            QObject::connect(bindings.back().get(), &BaseController::svFloatValueChanged, [&reported] { ++reported; });
            bindings.back()->setSvPath(path);
        }
        waitFor([&] { return reported >= paths.size(); });
        bareSeconds += double(clock.nsecsElapsed()) / 1e9;
        bindings.clear();
        QTest::qWait(50);
    }
    g_shell->leave();

    state.counters["cells"] = cells;
    state.counters["page_ms"] = pageSeconds * 1e3 / double(state.iterations());
    state.counters["bare_bindings_ms"] = bareSeconds * 1e3 / double(state.iterations());
    state.counters["x_baseline"] = pageSeconds / bareSeconds;
}

} // namespace

BENCHMARK(BM_SceneBuilderReady)->ArgName("configuration")->Arg(1)->Arg(6)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

SORELLAN_PAGE_BENCHMARK_MAIN()
