// The application's reply path end to end: received chunks handed to the
// session as the network thread hands them, decoded in the decoder thread,
// carried to the main thread and emitted there as dataAvailable. Reports lines
// per second from the first chunk to the last record, the main thread's CPU time
// per line, and "x_baseline": the best pass over the best memchr line scan of
// the same bytes, measured in the same run.

#include "coremain.h"
#include "replyburst.h"
#include "communication/tcpclient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

#include <time.h>

using namespace bench;

namespace {

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_ReplyPath(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const Chunks& chunks = chunksOf(lines, int(state.range(1)));

    TCPClient* session = TCPClient::instance();
    QObject receiver;
    long long received = 0;
    QObject::connect(session, &TCPClient::dataAvailable, &receiver, [&received](const DataFromDevice& d) {
        received += d.path.isEmpty() ? 0 : 1;
    });
    // Wakes the wait below now and then, in case a batch went missing.
    QTimer wake;
    wake.start(100);

    double best = 1e9;
    double cpuTotal = 0;
    for (auto _ : state) {
        received = 0;
        const double cpuStart = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray& chunk : chunks)
            QMetaObject::invokeMethod(session, "onMessageReceived", Qt::DirectConnection, Q_ARG(QByteArray, chunk));
        while (received < lines) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (seconds(std::chrono::steady_clock::now() - start) > 30) {
                state.SkipWithError("records lost");
                return;
            }
        }
        best = std::min(best, seconds(std::chrono::steady_clock::now() - start));
        cpuTotal += threadCpuSeconds() - cpuStart;
    }
    double baseline = 1e9;
    for (int run = 0; run < 20; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scanLines(chunks));
        baseline = std::min(baseline, seconds(std::chrono::steady_clock::now() - start));
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.counters["best_lines/s"] = benchmark::Counter(lines / best);
    state.counters["main_us/line"] = cpuTotal * 1e6 / double(lines * state.iterations());
    state.counters["x_baseline"] = best / baseline;
}

} // namespace

BENCHMARK(BM_ReplyPath)
    ->ArgNames({"lines", "chunk"})
    ->Args({100000, 1460})
    ->Args({100000, 65536})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

SORELLAN_CORE_BENCHMARK_MAIN()
