// A 50 MB download from a server on this machine's loopback (a thread of this
// process) through HttpTransfer, the owner's event loop taking the body, and
// beside it libcurl alone fetching the same bytes into a callback that only
// counts them. Each iteration runs one of each, in turn, so both see the same
// machine. Reports the medians over the iterations of the CPU time of this
// process without the server's, the voluntary context switches of the process
// and of the owner's thread, and "x_baseline": the median of each iteration's
// CPU time over libcurl's alone. The time per iteration is the transfer's.

#include "coremain.h"
#include "communication/curlglobal.h"
#include "communication/httptransfer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <thread>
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

Cost libcurlAlone(const LoopbackServer& server)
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

void BM_HttpDownload(benchmark::State& state)
{
    LoopbackServer server;
    if (!server.ok()) {
        state.SkipWithError("no loopback server");
        return;
    }
    std::vector<double> cpu, baselineCpu, ratio, switches, ownerSwitches, baselineSwitches;
    for (auto _ : state) {
        const Cost c = throughTransfer(server);
        if (c.bytes != BodyBytes) {
            state.SkipWithError("download failed");
            return;
        }
        const Cost b = libcurlAlone(server);
        if (b.bytes != BodyBytes) {
            state.SkipWithError("libcurl download failed");
            return;
        }
        state.SetIterationTime(c.wall);
        cpu.push_back(c.cpu);
        baselineCpu.push_back(b.cpu);
        ratio.push_back(c.cpu / b.cpu);
        switches.push_back(double(c.switches));
        ownerSwitches.push_back(double(c.ownerSwitches));
        baselineSwitches.push_back(double(b.switches));
    }
    state.SetBytesProcessed(state.iterations() * BodyBytes);
    state.counters["cpu_ms"] = median(cpu) * 1e3;
    state.counters["libcurl_cpu_ms"] = median(baselineCpu) * 1e3;
    state.counters["switches"] = median(switches);
    state.counters["owner_switches"] = median(ownerSwitches);
    state.counters["libcurl_switches"] = median(baselineSwitches);
    state.counters["x_baseline"] = median(ratio);
}

} // namespace

BENCHMARK(BM_HttpDownload)->Unit(benchmark::kMillisecond)->UseManualTime();

SORELLAN_CORE_BENCHMARK_MAIN()
