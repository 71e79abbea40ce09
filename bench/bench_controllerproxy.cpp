// Fan-out of value replies through the subscription registry to the bindings of
// each path (two per path). The baseline is a bare signal emission to one slot
// with the same record, measured in the same run; "x_baseline" is the ratio of
// the time per reply. The cost per reply must not grow with the number of paths:
// "replied" replies cycle over the first paths of "paths" registered ones, so a
// fixed hot set shows the registry's own cost apart from cache misses.

#include "controller/basecontroller.h"
#include "controller/controllerproxy.h"
#include "communication/tcpclient.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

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
        replies.push_back(d);
    }
    return replies;
}

double secondsOf(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double baselinePerReply(const std::vector<DataFromDevice>& replies)
{
    Sink sink;
    QObject::connect(&sink, &Sink::data, &sink, &Sink::onData);
    double best = 1e9;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        for (const DataFromDevice& d : replies)
            emit sink.data(d);
        best = std::min(best, secondsOf(std::chrono::steady_clock::now() - start) / double(replies.size()));
    }
    benchmark::DoNotOptimize(sink.count);
    return best;
}

void BM_RegistryFanOut(benchmark::State& state)
{
    const int paths = int(state.range(0));
    const int replied = int(state.range(1));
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

    std::chrono::steady_clock::duration elapsed{};
    long long delivered = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const DataFromDevice& d : replies)
            emit session->dataAvailable(d);
        elapsed += std::chrono::steady_clock::now() - start;
        delivered += qint64(replies.size());
    }
    const double perReply = secondsOf(elapsed) / double(delivered);
    state.SetItemsProcessed(delivered);
    state.counters["ns/reply"] = perReply * 1e9;
    state.counters["x_baseline"] = perReply / baselinePerReply(replies);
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

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include "bench_controllerproxy.moc"
