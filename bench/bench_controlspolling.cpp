// Main-thread cost of the controls screen's lamp polling: 48 readers (24
// inputs, 24 outputs) polling the simulated processor, which runs in its own
// thread. Reported as main-thread CPU time per second of polling, next to the
// cost of the same number of bare signal emissions measured in the same run.

#include "base/constants.h"
#include "communication/curlglobal.h"
#include "controller.h"
#include "model/controlsinputmodel.h"
#include "model/controlsoutputmodel.h"
#include "devicesimulator.h"
#include "base/persistency.h"
#include "communication/tcpclient.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>

#include <ctime>

namespace {

const QString Address = QStringLiteral("10.77.0.10");

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Emitter : public QObject
{
    Q_OBJECT
signals:
    void ping(int row);
};

class Sink : public QObject
{
    Q_OBJECT
public slots:
    void onPing(int row) { last = row; }

public:
    int last = 0;
};

// Lamp updates of both models, counted through their dataChanged.
int g_updates = 0;

void BM_ControlsPolling(benchmark::State& state)
{
    Controller::instance()->setConfig(int(state.range(0)));
    ControlsInputModel inputs;
    inputs.setConfiguration(Controller::instance()->config());
    ControlsOutputModel outputs;
    outputs.setConfiguration(Controller::instance()->config());
    QObject::connect(&inputs, &QAbstractItemModel::dataChanged, [] { ++g_updates; });
    QObject::connect(&outputs, &QAbstractItemModel::dataChanged, [] { ++g_updates; });
    spin(500); // the first answers and the subscriptions settle

    double cpu = 0;
    double wall = 0;
    int updates = 0;
    for (auto _ : state) {
        g_updates = 0;
        QElapsedTimer clock;
        clock.start();
        const double before = threadCpuSeconds();
        spin(1000);
        cpu += threadCpuSeconds() - before;
        wall += clock.nsecsElapsed() / 1e9;
        updates += g_updates;
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["cpu_ms_per_s"] = 1000.0 * cpu / wall;
    state.counters["updates_per_s"] = updates / wall;

    // Baseline: the same number of updates as bare direct signal emissions.
    Emitter emitter;
    Sink sink;
    QObject::connect(&emitter, &Emitter::ping, &sink, &Sink::onPing);
    const int count = std::max(1, int(updates / wall));
    const double before = threadCpuSeconds();
    for (int i = 0; i < count; ++i)
        emit emitter.ping(i);
    const double baseline = threadCpuSeconds() - before;
    state.counters["baseline_ms_per_s"] = 1000.0 * baseline;
    state.counters["ratio"] = baseline > 0 ? (cpu / wall) / baseline : 0;
}

BENCHMARK(BM_ControlsPolling)->Arg(1)->Arg(5)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    initialiseCurl(); // before any thread starts
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QThread simThread;
    auto* sim = new DeviceSimulator(QHostAddress(Address));
    sim->moveToThread(&simThread);
    simThread.start();
    bool started = false;
    QMetaObject::invokeMethod(sim, [&] { started = sim->start(); }, Qt::BlockingQueuedConnection);
    if (!started) {
        fprintf(stderr, "simulator did not start on %s (run through tools/netns-run)\n", qPrintable(Address));
        return 1;
    }
    Persistency().setValue(IPADDRESS, Address);
    TCPClient* session = TCPClient::instance();
    QSignalSpy authenticated(session, &TCPClient::authenticated);
    session->doConnect();
    if (!authenticated.wait(5000)) {
        fprintf(stderr, "no session with the simulator\n");
        return 1;
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();

    session->doDisconnect();
    spin(200);
    QMetaObject::invokeMethod(sim, [sim] { sim->stop(); delete sim; }, Qt::BlockingQueuedConnection);
    simThread.quit();
    simThread.wait();
    return 0;
}

#include "bench_controlspolling.moc"
