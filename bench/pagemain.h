/*
 * Shared main for benchmarks that drive the window offscreen against a simulated processor. The
 * macro's main initialises curl first, selects the offscreen platform and the software Quick
 * backend before the QApplication is built, turns off both update checks in persistency, then
 * starts the simulator and the shell. It waits up to 5 s for screen 1; that result is discarded,
 * so the benchmarks run either way. Benchmarks reach both objects through g_sim and g_shell. After
 * the run the shell is reset before the simulator, the reverse of their creation.
 */
#pragma once

#include "communication/curlglobal.h"
#include "controller.h"
#include "quicktestsupport.h"
#include "sessionfixture.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <memory>

// The simulated processor and the window a page benchmark drives; main starts
// them before the benchmarks run and ends them after.
namespace pagebench {
// Being inline, there is one instance across every translation unit. It stays empty outside the
// span in which main runs the benchmarks.
inline std::unique_ptr<DeviceSimulator> g_sim;
// This is filled after g_sim and reset before it.
inline std::unique_ptr<testsupport::Shell> g_shell;
} // namespace pagebench

using pagebench::g_shell;
using pagebench::g_sim;

// The main of a benchmark program that drives the window offscreen against the
// simulated processor, from its first screen.
#define SORELLAN_PAGE_BENCHMARK_MAIN()                                                                                 \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        initialiseCurl(); /* before any thread starts */                                                               \
        qputenv("QT_QPA_PLATFORM", "offscreen");                                                                       \
        qputenv("QT_QUICK_BACKEND", "software");                                                                       \
        QApplication app(argc, argv);                                                                                  \
        Persistency().setValue(CHECK_APP_UPDATES_ONSTART, false);                                                      \
        Persistency().setValue(CHECK_FW_UPDATES_ONSTART, false);                                                       \
        g_sim = testsupport::startSimulator();                                                                         \
        g_shell = std::make_unique<testsupport::Shell>();                                                              \
        (void)QTest::qWaitFor([] { return g_shell->screenId() == 1; }, 5000);                                          \
        benchmark::Initialize(&argc, argv);                                                                            \
        benchmark::RunSpecifiedBenchmarks();                                                                           \
        benchmark::Shutdown();                                                                                         \
        g_shell.reset();                                                                                               \
        g_sim.reset();                                                                                                 \
        return 0;                                                                                                      \
    }
