#include "communication/httptransfer.h"
#include "communication/curlglobal.h"
#include "communication/httptransfer_p.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <curl/curl.h>

#include <atomic>
#include <deque>
#include <limits>
#include <system_error>
#include <thread>
#include <utility>

namespace {

// The thread gathers the body and hands it to the owner once this much is
// gathered, or once the first of it has waited FlushMs: the owner is woken
// once per batch, never once per piece.
constexpr int BatchBytes = 256 * 1024;
constexpr int FlushMs = 20;
// libcurl's largest piece.
constexpr int PieceBytes = CURL_MAX_WRITE_SIZE;
// libcurl's receive buffer: it still writes PieceBytes at a time, but reads
// the socket in fewer, larger calls, which about halves the transfer's CPU
// time beside libcurl's default (bench_httpdownload).
constexpr long ReceiveBufferBytes = 256 * 1024;

std::atomic<bool> threadsRefused { false };
std::atomic<long> receiveBufferBytes { 0 };
std::atomic<quint64> turns { 0 };

// Hosts never reached through a proxy, beside those the environment names.
QByteArray noProxyList()
{
    QByteArray list = qgetenv("no_proxy");
    if (list.isEmpty())
        list = qgetenv("NO_PROXY");
    list = list.trimmed();
    if (list == "*")
        return list;
    if (!list.isEmpty())
        list += ',';
    return list + "localhost,127.0.0.1,::1";
}

HttpTransfer::Failure failureOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return HttpTransfer::Failure::None;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return HttpTransfer::Failure::Connect;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpTransfer::Failure::Timeout;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_TOO_MANY_REDIRECTS:
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
        return HttpTransfer::Failure::Protocol;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return HttpTransfer::Failure::Lost;
    default:
        return HttpTransfer::Failure::Other;
    }
}

// libcurl's code for a header line past its own limit, before any cap of ours sees it.
bool isHeaderLineTooLong(CURLcode code)
{
#if LIBCURL_VERSION_NUM >= 0x080600
    if (code == CURLE_TOO_LARGE)
        return true;
#endif
    return code == CURLE_OUT_OF_MEMORY;
}

} // namespace

// One start() of a transfer: what its thread and the owner share, and what
// only the thread touches.
struct HttpTransfer::Run : std::enable_shared_from_this<Run>
{
    // What the thread hands to the owner beside the body: the headers come
    // before any body, the end after all of it.
    struct Event
    {
        enum Kind
        {
            Headers,
            End
        } kind = End;
        HttpHead head;
        int status = 0;
        Failure failure = Failure::None;
        QString error;
    };

    // Shared, under mutex.
    QMutex mutex;
    HttpTransfer* owner = nullptr; // null once the owner no longer listens
    std::deque<Event> events;
    QByteArray ready;          // a batch of body handed over, not yet taken by the owner
    bool notifyPosted = false; // the owner has been woken and has not taken what waits
    bool paused = false;       // the thread paused the transfer for the owner
    bool handOverWaits = false; // a batch waits for the owner to take `ready`
    // Also read by the thread without the mutex.
    std::atomic<bool> headersTaken { false }; // the owner took a 200 answer's headers: the body may flow
    std::atomic<int> readyRoom { 0 };          // the capacity of `ready`, 0 once taken
    CURLM* wakeable = nullptr; // the multi handle while it can be woken
    std::atomic<bool> stop { false };
    std::atomic<bool> resume { false };

    // Set before the thread starts.
    QByteArray address;
    QByteArray protocols;
    QByteArray noProxy;
    QList<QByteArray> requestLines;
    int headersMs = 0;
    int totalMs = 0;

    // The thread's own.
    QElapsedTimer clock;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    HttpHead head;
    Failure failure = Failure::None;
    QString error;
    // The status of an answer that ended before its header block was
    // taken: the proxy's to the tunnel request, or one whose header line
    // libcurl refused.
    int failedStatus = 0;
    // The request reached whoever answers it (over TLS for https).
    bool reached = false;
    QByteArray gathered;   // body not yet handed over
    qint64 gatheredSince = 0;

    void work();
    bool setUp();
    void end(CURLcode code);
    // The connection ended before the header block did: failure set where
    // the server answered.
    void endInsideHeaders(CURLcode code);
    void release();
    // A time limit passed: failure set.
    bool overdue();
    // How long the thread may wait for its sockets.
    int waitMs() const;
    // The proxy refused the tunnel: failure set.
    bool tunnelRefused();
    // Keeps the first failure only; true.
    bool fail(Failure kind, const QString& text);

    // Under mutex: hands an event to the owner.
    void post(Event event);
    // Under mutex: wakes the owner for what waits, unless woken already.
    void notifyOwner();
    // Gathers a piece of body; false when that would pass the bound.
    bool gather(const char* data, int length);
    // Under mutex: hands what is gathered to the owner; false while the owner
    // has not taken the last batch.
    bool handOver();
    // Hands over a batch that is due; how long the thread may wait before the
    // next is (a batch not begun is never due).
    int handOverDue();
    // Under mutex: ends a wait of the thread.
    void wake();
    // Under mutex: the owner took what blocked the body: it flows on.
    void resumeBody();

    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onBody(char* data, size_t size, size_t count, void* user);
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

struct HttpTransfer::Private
{
    HttpTransfer* q = nullptr;
    std::shared_ptr<Run> run;
    std::thread thread;
    int headersMs = 0;
    int totalMs = 0;
    bool running = false;
    bool aborted = false;
    // Set while a signal of this transfer is being emitted.
    int emitting = 0;
    HttpHead head;
    int status = 0;
    Failure failure = Failure::None;
    QString errorString;

    // Takes what the thread posted; on the owner's thread.
    void deliver(Run* from);
    // Hands the pending body to the owner; false once the owner ended or deleted the transfer.
    bool deliverBody();
    // The run stops: nothing more reaches the owner, the thread ends at once.
    void stopRun();
    void joinRun();
};

bool HttpTransfer::Run::fail(Failure kind, const QString& text)
{
    if (failure == Failure::None) {
        failure = kind;
        error = text;
    }
    return true;
}

bool HttpTransfer::Run::overdue()
{
    const qint64 elapsed = clock.elapsed();
    if (headersMs > 0 && !head.isComplete() && elapsed >= headersMs)
        return fail(Failure::Deadline, QStringLiteral("no headers within %1 ms").arg(headersMs));
    if (totalMs > 0 && elapsed >= totalMs)
        return fail(Failure::Deadline, QStringLiteral("not done within %1 ms").arg(totalMs));
    return false;
}

int HttpTransfer::Run::waitMs() const
{
    qint64 wait = 1000;
    const qint64 elapsed = clock.elapsed();
    if (headersMs > 0 && !head.isComplete())
        wait = qMin<qint64>(wait, headersMs - elapsed);
    if (totalMs > 0)
        wait = qMin<qint64>(wait, totalMs - elapsed);
    return int(qMax<qint64>(wait, 0));
}

bool HttpTransfer::Run::tunnelRefused()
{
    long code = 0;
    if (failure != Failure::None || !easy)
        return false;
    if (curl_easy_getinfo(easy, CURLINFO_HTTP_CONNECTCODE, &code) != CURLE_OK || code == 0 || code / 100 == 2)
        return false;
    failedStatus = int(code);
    return fail(Failure::Status, QStringLiteral("the proxy answered %1 to the tunnel request").arg(code));
}

void HttpTransfer::Run::post(Event event)
{
    if (!owner)
        return;
    events.push_back(std::move(event));
    notifyOwner();
}

void HttpTransfer::Run::notifyOwner()
{
    if (!owner || notifyPosted)
        return;
    notifyPosted = true;
    HttpTransfer* to = owner;
    QMetaObject::invokeMethod(
        to, [to, self = shared_from_this()] { to->d->deliver(self.get()); }, Qt::QueuedConnection);
}

bool HttpTransfer::Run::gather(const char* data, int length)
{
    const qint64 need = qint64(gathered.size()) + length;
    if (need > gathered.capacity()) {
        // Both buffers count: what the owner has not taken costs their capacity.
        const qint64 room = PendingBodyBytes - readyRoom;
        // A piece into empty buffers is always taken, so the body cannot
        // stall on one larger than the bound.
        if (need > room && !(gathered.isEmpty() && readyRoom == 0))
            return false;
        const qint64 grown = gathered.isEmpty() ? qint64(BatchBytes + PieceBytes) : 2 * qint64(gathered.capacity());
        gathered.reserve(int(qMax(need, qMin(room, grown))));
    }
    if (gathered.isEmpty())
        gatheredSince = clock.elapsed();
    gathered.append(data, length);
    return true;
}

bool HttpTransfer::Run::handOver()
{
    if (gathered.isEmpty())
        return true;
    if (!ready.isEmpty()) {
        handOverWaits = true;
        return false;
    }
    handOverWaits = false;
    ready.swap(gathered);
    readyRoom = int(ready.capacity());
    gathered = QByteArray();
    notifyOwner();
    return true;
}

int HttpTransfer::Run::handOverDue()
{
    // Woken by the socket for the first piece of a batch.
    if (gathered.isEmpty())
        return std::numeric_limits<int>::max();
    const qint64 waited = clock.elapsed() - gatheredSince;
    if (gathered.size() < BatchBytes && waited < FlushMs)
        return int(FlushMs - waited);
    QMutexLocker lock(&mutex);
    // Else woken when the owner takes its batch.
    handOver();
    return std::numeric_limits<int>::max();
}

void HttpTransfer::Run::wake()
{
    // Thread-safe in libcurl: it only writes to the handle's wake-up socket.
    if (wakeable)
        curl_multi_wakeup(wakeable);
}

void HttpTransfer::Run::resumeBody()
{
    if (!headersTaken)
        return;
    if (paused) {
        paused = false;
        resume = true;
    } else if (!handOverWaits) {
        return;
    }
    wake();
}

size_t HttpTransfer::Run::onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* run = static_cast<Run*>(user);
    const size_t length = size * count;
    if (run->stop || run->overdue())
        return 0;
    switch (run->head.take(data, length)) {
    case HttpHead::Step::TooLong:
        run->fail(Failure::Protocol, QStringLiteral("the header block is longer than %1 bytes").arg(MaxHeaderBytes));
        return 0;
    case HttpHead::Step::More:
        return length;
    case HttpHead::Step::Complete:
        break;
    }
    // A line that is no header (folded, a name that is no token) hides a
    // header from whoever reads the block otherwise: the answer is refused,
    // unless its status already ends it.
    if (run->head.status() == 200 && run->head.isMalformed()) {
        run->fail(Failure::Malformed, QStringLiteral("the header block has a line that is no header"));
        return 0;
    }
    {
        QMutexLocker lock(&run->mutex);
        Event event;
        event.kind = Event::Headers;
        event.head = run->head;
        run->post(std::move(event));
    }
    if (run->head.status() != 200) {
        run->fail(Failure::Status, QStringLiteral("the server answered %1").arg(run->head.status()));
        return 0;
    }
    return length;
}

size_t HttpTransfer::Run::onBody(char* data, size_t size, size_t count, void* user)
{
    auto* run = static_cast<Run*>(user);
    const size_t length = size * count;
    if (run->stop || run->overdue() || !run->head.isComplete() || run->head.status() != 200)
        return 0;
    if (run->headersTaken) {
        if (run->gathered.size() >= BatchBytes && run->readyRoom == 0) {
            QMutexLocker lock(&run->mutex);
            run->handOver();
        }
        if (run->gather(data, int(length)))
            return length;
    }
    QMutexLocker lock(&run->mutex);
    if (!run->owner)
        return 0;
    if (run->headersTaken && run->handOver() && run->gather(data, int(length)))
        return length;
    // libcurl keeps this piece and hands it over again once resumed.
    run->paused = true;
    return CURL_WRITEFUNC_PAUSE;
}

int HttpTransfer::Run::onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Called inside libcurl's loops too (a proxy's answer read a byte at a
    // time): ending here ends the call.
    auto* run = static_cast<Run*>(user);
    return run->stop || run->tunnelRefused() || run->overdue() ? 1 : 0;
}

bool HttpTransfer::Run::setUp()
{
    multi = curl_multi_init();
    easy = curl_easy_init();
    if (!multi || !easy) {
        fail(Failure::Other, QStringLiteral("the HTTP client could not be created"));
        return false;
    }
    for (const QByteArray& line : requestLines)
        requestHeaders = curl_slist_append(requestHeaders, line.constData());

    CURL* h = easy;
    curl_easy_setopt(h, CURLOPT_URL, address.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, protocols.constData());
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, protocols.constData());
#else
    const long protocol = protocols == "https" ? CURLPROTO_HTTPS : CURLPROTO_HTTP;
    curl_easy_setopt(h, CURLOPT_PROTOCOLS, protocol);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS, protocol);
#endif
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPAUTH, long(CURLAUTH_NONE));
    curl_easy_setopt(h, CURLOPT_PROXYAUTH, long(CURLAUTH_NONE));
    curl_easy_setopt(h, CURLOPT_NETRC, long(CURL_NETRC_IGNORED));
    // The body as it is sent: no decoding here.
    curl_easy_setopt(h, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, requestHeaders);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/5.0");
    // One connection per transfer, closed when it ends.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    // Proxies as the environment names them (http_proxy, https_proxy), never for this machine.
    curl_easy_setopt(h, CURLOPT_NOPROXY, noProxy.constData());
    // A proxy's answer to CONNECT is not the server's.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // An end while a name is being looked up does not wait for the lookup.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    const long receiveBytes = receiveBufferBytes.load();
    curl_easy_setopt(h, CURLOPT_BUFFERSIZE, receiveBytes > 0 ? receiveBytes : ReceiveBufferBytes);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, this);
    if (curl_multi_add_handle(multi, h) != CURLM_OK) {
        fail(Failure::Other, QStringLiteral("the HTTP request could not be started"));
        return false;
    }
    QMutexLocker lock(&mutex);
    wakeable = multi;
    return true;
}

void HttpTransfer::Run::work()
{
    clock.start();
    CURLcode code = CURLE_FAILED_INIT;
    if (setUp()) {
        while (!stop) {
            if (resume.exchange(false))
                curl_easy_pause(easy, CURLPAUSE_CONT);
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            CURLMsg* message = curl_multi_info_read(multi, &left);
            if (message && message->msg == CURLMSG_DONE) {
                code = message->data.result;
                break;
            }
            // Also while paused for the owner.
            if (overdue())
                break;
            // Until the socket is ready, wake() is called, a batch or a
            // time limit is due, or libcurl's own timer runs out.
            curl_multi_poll(multi, nullptr, 0, qMin(waitMs(), handOverDue()), nullptr);
            turns.fetch_add(1, std::memory_order_relaxed);
        }
        // A proxy that refused the tunnel, whatever libcurl made of it.
        tunnelRefused();
        curl_off_t connected = 0;
        const CURLINFO when = protocols == "https" ? CURLINFO_APPCONNECT_TIME_T : CURLINFO_CONNECT_TIME_T;
        reached = curl_easy_getinfo(easy, when, &connected) == CURLE_OK && connected > 0;
    }
    // Closes the connection before the owner hears of the end.
    release();
    if (!stop)
        end(code);
}

void HttpTransfer::Run::end(CURLcode code)
{
    if (failure == Failure::None && !head.isComplete())
        endInsideHeaders(code);
    if (code != CURLE_OK && failure == Failure::None) {
        if (isHeaderLineTooLong(code) && !head.isComplete())
            fail(Failure::Protocol, QStringLiteral("a header line is longer than the HTTP client takes"));
        else
            fail(failureOf(code), QString());
    }
    if (failure != Failure::None && error.isEmpty())
        error = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    // A body cut short of its length fails above; one without a status is no answer.
    if (failure == Failure::None && head.status() != 200)
        fail(Failure::Protocol, QStringLiteral("no status 200 answer"));
    QMutexLocker lock(&mutex);
    // The last of the body, before the end.
    if (!handOver()) {
        ready.reserve(ready.size() + gathered.size());
        ready.append(gathered);
    }
    gathered = QByteArray();
    Event event;
    event.kind = Event::End;
    event.failure = failure;
    event.error = error;
    event.status = failedStatus ? failedStatus : head.isComplete() ? head.status() : 0;
    post(std::move(event));
}

void HttpTransfer::Run::endInsideHeaders(CURLcode code)
{
    const QString why = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    if (code == CURLE_WEIRD_SERVER_REPLY && head.isInsideBlock()) {
        // libcurl refused a header line (a NUL in it, no colon, a bad
        // length): the answer is malformed, an error status still itself.
        const int status = head.status();
        if (status > 200) {
            failedStatus = status;
            fail(Failure::Status, QStringLiteral("the server answered %1, with a header line refused: %2").arg(status).arg(why));
        } else {
            fail(Failure::Malformed, QStringLiteral("a header line refused: %1").arg(why));
        }
        return;
    }
    // Cut anywhere before the header block's end (nothing sent, a status
    // line or an interim block and no more, a close or a reset): the server
    // answered, but no answer came, also where libcurl finds nothing wrong.
    const bool cut = code == CURLE_OK || code == CURLE_GOT_NOTHING || code == CURLE_PARTIAL_FILE
                     || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR;
    if (cut && (reached || code == CURLE_GOT_NOTHING || head.bytes() > 0)) {
        fail(Failure::Protocol, head.bytes() > 0 ? QStringLiteral("the header block ends without its blank line: %1").arg(why)
                                                 : QStringLiteral("no answer: %1").arg(why));
    }
}

void HttpTransfer::Run::release()
{
    {
        QMutexLocker lock(&mutex);
        wakeable = nullptr;
    }
    if (easy) {
        if (multi)
            curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
        easy = nullptr;
    }
    if (multi) {
        curl_multi_cleanup(multi);
        multi = nullptr;
    }
    curl_slist_free_all(requestHeaders);
    requestHeaders = nullptr;
}

void HttpTransfer::Private::deliver(Run* from)
{
    if (from != run.get() || aborted)
        return;
    std::deque<Run::Event> batch;
    {
        QMutexLocker lock(&run->mutex);
        batch.swap(run->events);
        run->notifyPosted = false;
    }
    QPointer<HttpTransfer> alive(q);
    for (Run::Event& event : batch) {
        if (event.kind == Run::Event::Headers) {
            head = event.head;
            status = head.status();
            ++emitting;
            emit q->headersReceived();
            if (!alive)
                return;
            --emitting;
            if (aborted)
                return;
            if (status == 200) {
                QMutexLocker lock(&run->mutex);
                run->headersTaken = true;
                run->resumeBody();
            }
            continue;
        }
        // The end: after the last of the body.
        if (!deliverBody())
            return;
        running = false;
        failure = event.failure;
        errorString = event.error;
        status = event.status;
        ++emitting;
        emit q->finished();
        if (alive)
            --emitting;
        return;
    }
    deliverBody();
}

bool HttpTransfer::Private::deliverBody()
{
    QByteArray bytes;
    {
        QMutexLocker lock(&run->mutex);
        bytes.swap(run->ready);
        run->readyRoom = 0;
        run->resumeBody();
    }
    if (bytes.isEmpty())
        return true;
    QPointer<HttpTransfer> alive(q);
    ++emitting;
    emit q->bodyReceived(bytes);
    if (!alive)
        return false;
    --emitting;
    return !aborted;
}

void HttpTransfer::Private::stopRun()
{
    if (!run)
        return;
    QMutexLocker lock(&run->mutex);
    run->owner = nullptr;
    run->events.clear();
    QByteArray().swap(run->ready);
    run->stop = true;
    run->wake();
}

void HttpTransfer::Private::joinRun()
{
    if (thread.joinable())
        thread.join();
    run.reset();
}

HttpTransfer::HttpTransfer(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
}

HttpTransfer::~HttpTransfer()
{
    d->stopRun();
    d->joinRun();
}

void HttpTransfer::setTimeLimits(int headersMs, int totalMs)
{
    d->headersMs = qMax(0, headersMs);
    d->totalMs = qMax(0, totalMs);
}

bool HttpTransfer::start(const QUrl& url, const QStringList& schemes, const QList<QByteArray>& requestHeaders)
{
    if (d->emitting > 0) {
        qWarning() << "HttpTransfer::start() refused inside the transfer's own signal";
        return false;
    }
    abort();
    d->joinRun();
    d->aborted = false;
    d->failure = Failure::None;
    d->errorString.clear();
    d->head.clear();
    d->status = 0;
    if (!url.isValid() || url.host().isEmpty() || !schemes.contains(url.scheme())) {
        d->failure = Failure::Protocol;
        d->errorString = QStringLiteral("not an address to fetch");
        return false;
    }
    Q_ASSERT_X(isCurlInitialised(), "HttpTransfer::start", "initialiseCurl() was not called by the program first");
    auto run = std::make_shared<Run>();
    // No user name or password ever reaches the request.
    run->address = url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    // libcurl speaks only the scheme asked for, whatever the address says.
    run->protocols = url.scheme().toLatin1();
    run->noProxy = noProxyList();
    run->requestLines = requestHeaders;
    run->headersMs = d->headersMs;
    run->totalMs = d->totalMs;
    run->owner = this;
    d->run = run;
    d->running = true;
    QString refusal;
    // libcurl refused its set-up: nothing runs on it.
    if (!isCurlReady()) {
        refusal = QStringLiteral("libcurl could not be set up");
    } else {
        try {
            if (threadsRefused)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            d->thread = std::thread([run] { run->work(); });
        } catch (const std::system_error& e) {
            refusal = QStringLiteral("no thread for the transfer: %1").arg(QString::fromLocal8Bit(e.what()));
        }
    }
    if (!refusal.isEmpty()) {
        // Told like any other failure, once start() has returned.
        run->fail(Failure::Other, refusal);
        QMutexLocker lock(&run->mutex);
        Run::Event event;
        event.kind = Run::Event::End;
        event.failure = run->failure;
        event.error = run->error;
        run->post(std::move(event));
    }
    return true;
}

void httptransfertesting::refuseThreads(bool refuse)
{
    threadsRefused = refuse;
}

void httptransfertesting::setReceiveBufferBytes(long bytes)
{
    receiveBufferBytes = bytes;
}

quint64 httptransfertesting::loopTurns()
{
    return turns.load();
}

void HttpTransfer::abort()
{
    if (!d->running)
        return;
    d->running = false;
    d->aborted = true;
    d->failure = Failure::Aborted;
    d->stopRun();
}

bool HttpTransfer::isRunning() const
{
    return d->running;
}

int HttpTransfer::status() const
{
    return d->status;
}

QByteArray HttpTransfer::header(const QByteArray& name) const
{
    return d->head.header(name);
}

qint64 HttpTransfer::contentLength() const
{
    return d->head.contentLength();
}

HttpTransfer::Failure HttpTransfer::failure() const
{
    return d->failure;
}

QString HttpTransfer::errorString() const
{
    return d->errorString;
}
