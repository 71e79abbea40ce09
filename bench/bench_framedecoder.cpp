// Decoding throughput of a burst of "subr" value lines, cut into TCP-sized
// chunks, with the decoder's output taken as the session takes it (one batch per
// chunk). The baseline is a plain memchr scan for the line ends of the same
// chunks. Both sides report their best pass of the same run; "x_baseline" is the
// decoder's best pass over the baseline's best pass.

#include "communication/framedecoder.h"
#include "replyburst.h"

#include <benchmark/benchmark.h>

#include <algorithm>

using namespace bench;

namespace {

double baselineSeconds(const Chunks& chunks)
{
    double best = 1e9;
    for (int run = 0; run < 20; ++run) {
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(scanLines(chunks));
        best = std::min(best, seconds(std::chrono::steady_clock::now() - start));
    }
    return best;
}

void BM_DecodeSubrBurst(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const Chunks& chunks = chunksOf(lines, int(state.range(1)));
    long long bytes = 0;
    for (const QByteArray& chunk : chunks)
        bytes += chunk.size();

    FrameDecoder decoder;
    long long records = 0;
    QObject::connect(
        &decoder, &FrameDecoder::decoded, &decoder,
        [&records](const DecodedBatch& batch) { records += batch.entries.size(); }, Qt::DirectConnection);

    double best = 1e9;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray& chunk : chunks)
            decoder.onTransportMsgReceived(chunk);
        best = std::min(best, seconds(std::chrono::steady_clock::now() - start));
    }
    if (records != lines * state.iterations())
        state.SkipWithError("records lost");

    const double baseline = baselineSeconds(chunks);
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["best_lines/s"] = benchmark::Counter(lines / best);
    state.counters["baseline_lines/s"] = benchmark::Counter(lines / baseline);
    state.counters["x_baseline"] = best / baseline;
}

void BM_MemchrBaseline(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const Chunks& chunks = chunksOf(lines, int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(scanLines(chunks));
    state.SetItemsProcessed(state.iterations() * lines);
}

} // namespace

BENCHMARK(BM_DecodeSubrBurst)
    ->ArgNames({"lines", "chunk"})
    ->Args({100000, 1460})
    ->Args({100000, 65536})
    ->Args({1000000, 1460})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemchrBaseline)
    ->ArgNames({"lines", "chunk"})
    ->Args({100000, 1460})
    ->Args({1000000, 1460})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
