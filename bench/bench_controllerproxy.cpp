// Fan-out of value replies through the subscription registry to the bindings of
// each path (two per path), as the session emits them. The baseline is a bare
// signal emission to one slot with the same records. Both sides are measured the
// same way in the same run: passes of at least 2 ms over the replies, the best
// pass of many; "x_baseline" is the ratio of the time per reply. Each case starts
// on an empty registry; "replied" replies cycle over the first paths of "paths"
// registered ones, so the cost per reply can be compared across registry sizes.

#include "coremain.h"
#include "controller/basecontroller.h"
#include "controller/controllerproxy.h"
#include "communication/tcpclient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

class Sink : public QObject
{
    Q_OBJECT
public:
    long long count = 0;
signals:
    void data(const DataFromDevice& data);
public slots:
    void onData(const DataFromDevice& d) { count += d.path.size() > 0 ? 1 : 0; }
};

QString pathOf(int i)
{
    return QStringLiteral(R"(\\this\Config\Bench_%1\SV\Channel_%2_Gain)").arg(i / 24).arg(i % 24 + 1);
}

// Records as the decoder delivers them: texts and their converted numbers.
std::vector<DataFromDevice> repliesFor(int paths)
{
    std::vector<DataFromDevice> replies;
    replies.reserve(size_t(paths));
    for (int i = 0; i < paths; ++i) {
        DataFromDevice d;
        d.command = QStringLiteral("subr");
        d.path = pathOf(i);
        d.stringValue = QString::number(-(i % 80));
        d.floatValue = QString::number(-(i % 80), 'f', 6);
        d.percentValue = QString::number(i % 100);
        d.realValue = d.stringValue;
        d.floatNumber = d.floatValue.toFloat();
        d.percentNumber = d.percentValue.toFloat();
        d.realNumber = d.realValue.toDouble();
        d.numbersParsed = true;
        replies.push_back(d);
    }
    return replies;
}

double secondsOf(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The best time per reply over many passes of at least 2 ms each.
template<typename Emit>
double bestPerReply(const std::vector<DataFromDevice>& replies, Emit emitOne)
{
    int rounds = 1;
    for (;;) { // size a pass
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const DataFromDevice& d : replies)
                emitOne(d);
        if (secondsOf(std::chrono::steady_clock::now() - start) >= 0.002)
            break;
        rounds *= 2;
    }
    double best = 1e9;
    for (int pass = 0; pass < 25; ++pass) {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < rounds; ++r)
            for (const DataFromDevice& d : replies)
                emitOne(d);
        best = std::min(best, secondsOf(std::chrono::steady_clock::now() - start) / double(rounds * replies.size()));
    }
    return best;
}

void BM_RegistryFanOut(benchmark::State& state)
{
    const int paths = int(state.range(0));
    const int replied = int(state.range(1));
    ControllerProxy* registry = ControllerProxy::instance();
    if (registry->pathCount() != 0) {
        state.SkipWithError("registry not empty");
        return;
    }
    std::vector<std::unique_ptr<BaseController>> bindings;
    bindings.reserve(size_t(paths) * 2);
    for (int i = 0; i < paths; ++i) {
        for (int copy = 0; copy < 2; ++copy) {
            auto binding = std::make_unique<BaseController>();
            binding->setSvPath(pathOf(i) + QStringLiteral("\\f"));
            bindings.push_back(std::move(binding));
        }
    }
    const std::vector<DataFromDevice> replies = repliesFor(replied);
    TCPClient* session = TCPClient::instance();

    long long delivered = 0;
    for (auto _ : state) {
        for (const DataFromDevice& d : replies)
            emit session->dataAvailable(d);
        delivered += qint64(replies.size());
    }
    const double perReply = bestPerReply(replies, [session](const DataFromDevice& d) { emit session->dataAvailable(d); });

    Sink sink;
    QObject::connect(&sink, &Sink::data, &sink, &Sink::onData);
    const double baseline = bestPerReply(replies, [&sink](const DataFromDevice& d) { emit sink.data(d); });
    benchmark::DoNotOptimize(sink.count);

    state.SetItemsProcessed(delivered);
    state.counters["ns/reply"] = perReply * 1e9;
    state.counters["baseline_ns"] = baseline * 1e9;
    state.counters["x_baseline"] = perReply / baseline;
    bindings.clear();
    QCoreApplication::processEvents();
}

} // namespace

BENCHMARK(BM_RegistryFanOut)
    ->ArgNames({"paths", "replied"})
    ->Args({500, 500})
    ->Args({5000, 500})
    ->Args({50000, 500})
    ->Args({5000, 5000})
    ->Args({50000, 50000})
    ->Unit(benchmark::kMillisecond);

SORELLAN_CORE_BENCHMARK_MAIN()

#include "bench_controllerproxy.moc"
