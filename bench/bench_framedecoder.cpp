// Decoding throughput of a burst of "subr" value lines, cut into TCP-sized
// chunks. The baseline is a plain memchr scan for the line ends of the same
// chunks; "x_baseline" is decoder time / baseline time, measured in the same run.

#include "communication/framedecoder.h"

#include <benchmark/benchmark.h>

#include <algorithm>

#include <chrono>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace {

using Chunks = std::vector<QByteArray>;

QByteArray makeBurst(int lines)
{
    static const char* const floatPaths[] = {
        R"(\\this\Config\BassManager\SV\Input_%1_Gain\f)",
        R"(\\this\Config\Mono_Strip_%1\SV\IsMuted\f)",
        R"(\\this\Config\UserEQ\SV\Channel_%1_Band_3_Gain\f)",
        R"(\\this\Config\Biamp_Strip_%1\SV\SpeakerLevelGain\f)",
        R"(\\this\Config\IOManager\SV\FrontPanelInput_%1_Meter\f)",
        R"(\\this\Config\Sub_Strip_%1\SV\Main_2_MixLevel\f)",
    };
    static const char* const stringPath = R"(\\this\Config\IOManager\SV\InputName_%1\$)";

    QByteArray burst;
    burst.reserve(lines * 96);
    quint32 random = 12345;
    for (int i = 0; i < lines; ++i) {
        random = random * 1664525u + 1013904223u;
        const int channel = int(random >> 24) % 24 + 1;
        if (random % 16 == 0) {
            burst += "subr \"" + QString::fromLatin1(stringPath).arg(channel).toUtf8() + "\" \"Input "
                + QByteArray::number(channel) + "\"\n";
            continue;
        }
        const double value = double(int(random >> 8) % 1000 - 800) / 10.0;
        const QByteArray text = QByteArray::number(value);
        burst += "subr \"" + QString::fromLatin1(floatPaths[(random >> 4) % 6]).arg(channel).toUtf8() + "\" \""
            + text + "\" \"" + QByteArray::number(value, 'f', 6) + "\" \""
            + QByteArray::number(int((value + 80.0) / 0.92)) + "%\" \"" + text + "\"\n";
    }
    return burst;
}

const Chunks& chunksOf(int lines, int chunkSize)
{
    static std::map<std::pair<int, int>, Chunks> cache;
    Chunks& chunks = cache[{lines, chunkSize}];
    if (chunks.empty()) {
        const QByteArray burst = makeBurst(lines);
        for (int at = 0; at < burst.size(); at += chunkSize)
            chunks.push_back(burst.mid(at, chunkSize));
    }
    return chunks;
}

long long scanLines(const Chunks& chunks)
{
    long long count = 0;
    for (const QByteArray& chunk : chunks) {
        const char* p = chunk.constData();
        const char* end = p + chunk.size();
        while (const void* lf = std::memchr(p, '\n', size_t(end - p))) {
            ++count;
            p = static_cast<const char*>(lf) + 1;
        }
    }
    return count;
}

double seconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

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
        &decoder, &FrameDecoder::poSvData, &decoder,
        [&records](DataFromDevice* data) {
            ++records;
            delete data;
        },
        Qt::DirectConnection);

    std::chrono::steady_clock::duration elapsed{};
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const QByteArray& chunk : chunks)
            decoder.onTransportMsgReceived(chunk);
        elapsed += std::chrono::steady_clock::now() - start;
    }
    if (records != lines * state.iterations())
        state.SkipWithError("records lost");

    const double baseline = baselineSeconds(chunks);
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["baseline_lines/s"] = benchmark::Counter(lines / baseline);
    state.counters["x_baseline"] = seconds(elapsed) / double(state.iterations()) / baseline;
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
