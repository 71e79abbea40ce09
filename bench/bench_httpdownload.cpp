// A 50 MB download from a server on this machine's loopback (a thread of this
// process) through HttpTransfer, the owner's event loop taking the body, and
// beside it libcurl alone fetching the same bytes into a callback that only
// counts them, both with the same receive buffer: libcurl's default (16 KiB)
// and the transfer's own (256 KiB). Each iteration runs, in turn so all see
// the same machine, each pair after a 300 ms pause of the process (every
// download of it after the pause; which of a pair goes first alternates),
// then each pair again right after one another ("warm"). All run in this one
// process: "after_pause" is no cold start, only caches and a scheduler that
// an idle process lost.
// Reports the medians over the iterations of the CPU time of this process
// without the server's and the voluntary context switches of the process and
// of the owner's thread (the warm transfer with its own buffer beside warm
// libcurl with the same buffer), and "x_<after_pause|warm>_<buffer>": the
// transfer's CPU time over libcurl's alone with the same buffer, its median
// and quartiles (_q1, _q3), and the warm CPU times of each side and buffer
// ("cpu_ms_<buffer>", "libcurl_cpu_ms_<buffer>"). The time per iteration is
// the warm transfer's with its own buffer.

#include "coremain.h"
#include "communication/curlglobal.h"
#include "communication/httptransfer.h"
#include "communication/httptransfer_p.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace {

// The main is a macro: libcurl's set-up runs before it, before any thread.
[[maybe_unused]] const bool curlReady = (initialiseCurl(), true);

constexpr qint64 BodyBytes = 50 * 1000 * 1000;

double seconds(const timeval& t)
{
    return double(t.tv_sec) + double(t.tv_usec) / 1e6;
}

double threadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double wallSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Answers every request on 127.0.0.1 with a 200 and BodyBytes of body, one
// connection at a time, and keeps count of the CPU time it spent.
class LoopbackServer
{
public:
    LoopbackServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_thread.joinable())
            m_thread.join();
        ::close(m_fd);
    }
    QByteArray url() const { return "http://127.0.0.1:" + QByteArray::number(m_port) + "/image"; }
    bool ok() const { return m_port != 0; }
    double cpuSeconds() const { return m_cpu.load(); }

private:
    void serve()
    {
        static char block[1 << 20];
        std::memset(block, 'x', sizeof block);
        while (!m_stop) {
            const int client = ::accept(m_fd, nullptr, nullptr);
            if (client < 0)
                continue;
            const double start = threadCpuSeconds();
            QByteArray request;
            char buffer[4096];
            while (!request.contains("\r\n\r\n")) {
                const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                request.append(buffer, int(n));
            }
            const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(BodyBytes)
                                    + "\r\nConnection: close\r\n\r\n";
            bool open = ::send(client, head.constData(), size_t(head.size()), MSG_NOSIGNAL) == head.size();
            for (qint64 left = BodyBytes; open && left > 0;) {
                const ssize_t n = ::send(client, block, size_t(std::min<qint64>(left, sizeof block)), MSG_NOSIGNAL);
                open = n > 0;
                left -= n;
            }
            ::close(client);
            m_cpu = m_cpu.load() + threadCpuSeconds() - start;
        }
    }

    int m_fd = -1;
    quint16 m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_cpu{0};
};

// What one download cost.
struct Cost
{
    double wall = 0;
    double cpu = 0; // this process without the server
    long switches = 0;
    long ownerSwitches = 0;
    long faults = 0; // minor page faults of the process
    qint64 bytes = 0;
};

class Meter
{
public:
    explicit Meter(const LoopbackServer& server)
        : m_server(server)
    {
        getrusage(RUSAGE_SELF, &m_self);
        getrusage(RUSAGE_THREAD, &m_thread);
        m_serverCpu = server.cpuSeconds();
        m_wall = wallSeconds();
    }
    Cost stop(qint64 bytes) const
    {
        rusage self{};
        rusage thread{};
        getrusage(RUSAGE_SELF, &self);
        getrusage(RUSAGE_THREAD, &thread);
        Cost c;
        c.wall = wallSeconds() - m_wall;
        c.cpu = seconds(self.ru_utime) + seconds(self.ru_stime) - seconds(m_self.ru_utime) - seconds(m_self.ru_stime)
                - (m_server.cpuSeconds() - m_serverCpu);
        c.switches = self.ru_nvcsw - m_self.ru_nvcsw;
        c.ownerSwitches = thread.ru_nvcsw - m_thread.ru_nvcsw;
        c.faults = self.ru_minflt - m_self.ru_minflt;
        c.bytes = bytes;
        return c;
    }

private:
    const LoopbackServer& m_server;
    rusage m_self{};
    rusage m_thread{};
    double m_serverCpu = 0;
    double m_wall = 0;
};

Cost throughTransfer(const LoopbackServer& server)
{
    HttpTransfer transfer;
    QEventLoop loop;
    qint64 received = 0;
    QObject::connect(&transfer, &HttpTransfer::bodyReceived, &loop, [&](const QByteArray& b) { received += b.size(); });
    QObject::connect(&transfer, &HttpTransfer::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    const Meter meter(server);
    if (!transfer.start(QUrl(QString::fromLatin1(server.url())), {QStringLiteral("http")}))
        return {};
    loop.exec();
    return meter.stop(transfer.failure() == HttpTransfer::Failure::None ? received : -1);
}

size_t countBytes(char*, size_t size, size_t count, void* user)
{
    *static_cast<qint64*>(user) += qint64(size * count);
    return size * count;
}

Cost libcurlAlone(const LoopbackServer& server, long bufferBytes)
{
    CURL* easy = curl_easy_init();
    qint64 received = 0;
    const QByteArray url = server.url();
    curl_easy_setopt(easy, CURLOPT_URL, url.constData());
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "*");
    curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, countBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &received);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, bufferBytes);
    const Meter meter(server);
    const CURLcode code = curl_easy_perform(easy);
    const Cost cost = meter.stop(code == CURLE_OK ? received : -1);
    curl_easy_cleanup(easy);
    return cost;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The quartile q (0 to 4) of values.
double quartile(std::vector<double> values, int q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = double(values.size() - 1) * q / 4;
    const size_t below = size_t(at);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (at - double(below));
}

// The receive buffer of both sides: libcurl's default and the transfer's own.
struct Variant
{
    const char* name;
    long bufferBytes;
};
constexpr Variant Variants[] = {{"16k", CURL_MAX_WRITE_SIZE}, {"256k", 256 * 1024}};
constexpr int Own = 1; // the transfer's own

// A download "after_pause" starts after the process has been idle this long;
// a warm one right after another.
constexpr int PauseMs = 300;

void pauseProcess()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(PauseMs));
}

// libcurl alone and the transfer with one receive buffer, in the given order,
// each after a pause or not.
std::pair<Cost, Cost> pair(const LoopbackServer& server, const Variant& variant, bool transferFirst, bool paused)
{
    Cost base, transfer;
    for (int k = 0; k < 2; ++k) {
        if (paused)
            pauseProcess();
        if ((k == 0) == transferFirst) {
            httptransfertesting::setReceiveBufferBytes(variant.bufferBytes);
            transfer = throughTransfer(server);
            httptransfertesting::setReceiveBufferBytes(0);
        } else {
            base = libcurlAlone(server, variant.bufferBytes);
        }
    }
    return {base, transfer};
}

void BM_HttpDownload(benchmark::State& state)
{
    LoopbackServer server;
    if (!server.ok()) {
        state.SkipWithError("no loopback server");
        return;
    }
    constexpr int VariantCount = int(sizeof Variants / sizeof Variants[0]);
    std::vector<double> cpu, baselineCpu, switches, ownerSwitches, baselineSwitches, faults, baselineFaults;
    std::vector<double> paused[VariantCount], warm[VariantCount], warmCpu[VariantCount], warmBaseCpu[VariantCount];
    int iteration = 0;
    for (auto _ : state) {
        // The variants, and the two sides of a pair, take turns going first.
        const int first = iteration % VariantCount;
        const bool transferFirst = (iteration / VariantCount) % 2 == 1;
        ++iteration;
        std::pair<Cost, Cost> pausedCost[VariantCount], warmCost[VariantCount];
        for (int k = 0; k < VariantCount; ++k) {
            const int v = (first + k) % VariantCount;
            pausedCost[v] = pair(server, Variants[v], transferFirst, true);
        }
        for (int k = 0; k < VariantCount; ++k) {
            const int v = (first + k) % VariantCount;
            warmCost[v] = pair(server, Variants[v], transferFirst, false);
        }
        bool whole = true;
        for (int v = 0; v < VariantCount; ++v) {
            for (const auto* p : {&pausedCost[v], &warmCost[v]})
                whole = whole && p->first.bytes == BodyBytes && p->second.bytes == BodyBytes;
        }
        if (!whole) {
            state.SkipWithError("download failed");
            return;
        }
        for (int v = 0; v < VariantCount; ++v) {
            paused[v].push_back(pausedCost[v].second.cpu / pausedCost[v].first.cpu);
            warm[v].push_back(warmCost[v].second.cpu / warmCost[v].first.cpu);
            warmCpu[v].push_back(warmCost[v].second.cpu);
            warmBaseCpu[v].push_back(warmCost[v].first.cpu);
        }
        const Cost& c = warmCost[Own].second;
        const Cost& base = warmCost[Own].first;
        state.SetIterationTime(c.wall);
        cpu.push_back(c.cpu);
        baselineCpu.push_back(base.cpu);
        switches.push_back(double(c.switches));
        ownerSwitches.push_back(double(c.ownerSwitches));
        baselineSwitches.push_back(double(base.switches));
        faults.push_back(double(c.faults));
        baselineFaults.push_back(double(base.faults));
    }
    state.SetBytesProcessed(state.iterations() * BodyBytes);
    state.counters["cpu_ms"] = median(cpu) * 1e3;
    state.counters["libcurl_cpu_ms"] = median(baselineCpu) * 1e3;
    state.counters["switches"] = median(switches);
    state.counters["owner_switches"] = median(ownerSwitches);
    state.counters["libcurl_switches"] = median(baselineSwitches);
    state.counters["faults"] = median(faults);
    state.counters["libcurl_faults"] = median(baselineFaults);
    // The transfer's CPU time over libcurl's alone with the same buffer: the
    // median and the quartiles around it, after a pause and warm.
    for (int v = 0; v < VariantCount; ++v) {
        const std::string name = Variants[v].name;
        state.counters["cpu_ms_" + name] = median(warmCpu[v]) * 1e3;
        state.counters["libcurl_cpu_ms_" + name] = median(warmBaseCpu[v]) * 1e3;
        for (const auto& [kind, ratios] : {std::pair<const char*, const std::vector<double>*>{"after_pause", &paused[v]},
                                           std::pair<const char*, const std::vector<double>*>{"warm", &warm[v]}}) {
            const std::string key = std::string("x_") + kind + "_" + name;
            state.counters[key] = quartile(*ratios, 2);
            state.counters[key + "_q1"] = quartile(*ratios, 1);
            state.counters[key + "_q3"] = quartile(*ratios, 3);
        }
    }
}

} // namespace

BENCHMARK(BM_HttpDownload)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

SORELLAN_CORE_BENCHMARK_MAIN()
