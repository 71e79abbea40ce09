#include "communication/httptransfer.h"
#include "communication/curlglobal.h"

#include <QHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <utility>

namespace {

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

} // namespace

struct HttpTransfer::Private
{
    // The notifiers of one socket libcurl watches.
    struct Watch
    {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };

    HttpTransfer* q = nullptr;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* requestHeaders = nullptr;
    QByteArray address;
    QByteArray protocols;
    QByteArray noProxy;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    QTimer timer;
    QHash<qintptr, Watch> sockets;
    // Set while libcurl runs: it cannot be cleaned up from its own callbacks.
    bool inCurl = false;
    bool aborted = false;
    int headerBytes = 0;
    int status = 0;
    bool headersDone = false;
    QList<std::pair<QByteArray, QByteArray>> headers;
    Failure failure = Failure::None;
    QString errorString;

    static int onSocket(CURL* easy, curl_socket_t socket, int what, void* user, void* socketUser);
    static int onTimer(CURLM* multi, long timeoutMs, void* user);
    static size_t onHeader(char* data, size_t size, size_t count, void* user);
    static size_t onBody(char* data, size_t size, size_t count, void* user);

    void watch(curl_socket_t socket, int what);
    void drive(curl_socket_t socket, int mask);
    void end(CURLcode code);
    // Removes the handles, which closes the connection, and every notifier.
    void release();
};

int HttpTransfer::Private::onSocket(CURL*, curl_socket_t socket, int what, void* user, void*)
{
    static_cast<Private*>(user)->watch(socket, what);
    return 0;
}

int HttpTransfer::Private::onTimer(CURLM*, long timeoutMs, void* user)
{
    auto* d = static_cast<Private*>(user);
    if (timeoutMs < 0)
        d->timer.stop();
    else
        d->timer.start(int(qMin<long>(timeoutMs, 24L * 3600 * 1000)));
    return 0;
}

size_t HttpTransfer::Private::onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* d = static_cast<Private*>(user);
    const size_t length = size * count;
    if (d->aborted)
        return 0;
    d->headerBytes += int(qMin<size_t>(length, MaxHeaderBytes + 1));
    if (d->headerBytes > MaxHeaderBytes) {
        d->failure = Failure::Protocol;
        d->errorString = QStringLiteral("the header block is longer than %1 bytes").arg(MaxHeaderBytes);
        return 0;
    }
    if (d->headersDone)
        return length; // trailers of a chunked body
    const QByteArray line = QByteArray(data, int(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer: an interim one's headers are forgotten.
        d->headers.clear();
        d->status = line.split(' ').value(1).toInt();
        return length;
    }
    if (!line.isEmpty()) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            d->headers.append({ line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed() });
        return length;
    }
    // The end of a header block; an interim answer's is followed by another.
    if (d->status >= 100 && d->status < 200)
        return length;
    d->headersDone = true;
    QPointer<HttpTransfer> alive(d->q);
    emit d->q->headersReceived();
    if (!alive || d->aborted)
        return 0;
    if (d->status != 200) {
        d->failure = Failure::Status;
        d->errorString = QStringLiteral("the server answered %1").arg(d->status);
        return 0;
    }
    return length;
}

size_t HttpTransfer::Private::onBody(char* data, size_t size, size_t count, void* user)
{
    auto* d = static_cast<Private*>(user);
    const size_t length = size * count;
    if (d->aborted || !d->headersDone || d->status != 200)
        return 0;
    QPointer<HttpTransfer> alive(d->q);
    emit d->q->bodyReceived(QByteArray(data, int(length)));
    if (!alive || d->aborted)
        return 0;
    return length;
}

void HttpTransfer::Private::watch(curl_socket_t socket, int what)
{
    const qintptr key = qintptr(socket);
    const auto drop = [](QSocketNotifier*& notifier) {
        if (!notifier)
            return;
        // Never deleted here: this may run inside the notifier's own signal.
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
    };
    if (what == CURL_POLL_REMOVE) {
        auto it = sockets.find(key);
        if (it != sockets.end()) {
            drop(it->read);
            drop(it->write);
            sockets.erase(it);
        }
        return;
    }
    Watch& w = sockets[key];
    const auto want = [this, key](QSocketNotifier*& notifier, QSocketNotifier::Type type, bool on) {
        if (on && !notifier) {
            notifier = new QSocketNotifier(key, type, q);
            const int mask = type == QSocketNotifier::Read ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
            QObject::connect(notifier, &QSocketNotifier::activated, q,
                             [this, key, mask] { drive(curl_socket_t(key), mask); });
        }
        if (notifier)
            notifier->setEnabled(on);
    };
    want(w.read, QSocketNotifier::Read, what & CURL_POLL_IN);
    want(w.write, QSocketNotifier::Write, what & CURL_POLL_OUT);
}

void HttpTransfer::Private::drive(curl_socket_t socket, int mask)
{
    if (!multi)
        return;
    QPointer<HttpTransfer> alive(q);
    int running = 0;
    inCurl = true;
    curl_multi_socket_action(multi, socket, mask, &running);
    if (!alive)
        return;
    inCurl = false;
    if (aborted) {
        release();
        return;
    }
    int left = 0;
    while (CURLMsg* message = multi ? curl_multi_info_read(multi, &left) : nullptr) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
            end(message->data.result);
            return;
        }
    }
}

void HttpTransfer::Private::end(CURLcode code)
{
    if (code != CURLE_OK && failure == Failure::None)
        failure = failureOf(code);
    if (code != CURLE_OK && errorString.isEmpty())
        errorString = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    // A body cut short of its length fails above; one without a status is no answer.
    if (code == CURLE_OK && status != 200) {
        failure = Failure::Protocol;
        errorString = QStringLiteral("no status 200 answer");
    }
    release();
    emit q->finished();
}

void HttpTransfer::Private::release()
{
    if (easy) {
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
    timer.stop();
    for (auto it = sockets.begin(); it != sockets.end(); ++it) {
        for (QSocketNotifier* notifier : { it->read, it->write }) {
            if (notifier) {
                notifier->setEnabled(false);
                notifier->deleteLater();
            }
        }
    }
    sockets.clear();
}

HttpTransfer::HttpTransfer(QObject* parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
{
    d->q = this;
    d->timer.setSingleShot(true);
    connect(&d->timer, &QTimer::timeout, this, [this] { d->drive(CURL_SOCKET_TIMEOUT, 0); });
}

HttpTransfer::~HttpTransfer()
{
    d->release();
}

bool HttpTransfer::start(const QUrl& url, const QStringList& schemes, const QList<QByteArray>& requestHeaders)
{
    abort();
    d->aborted = false;
    d->failure = Failure::None;
    d->errorString.clear();
    d->errorBuffer[0] = 0;
    d->headerBytes = 0;
    d->status = 0;
    d->headersDone = false;
    d->headers.clear();
    if (!url.isValid() || url.host().isEmpty() || !schemes.contains(url.scheme())) {
        d->failure = Failure::Protocol;
        d->errorString = QStringLiteral("not an address to fetch");
        return false;
    }
    initialiseCurl();
    d->multi = curl_multi_init();
    d->easy = curl_easy_init();
    if (!d->multi || !d->easy) {
        d->release();
        d->failure = Failure::Other;
        d->errorString = QStringLiteral("the HTTP client could not be created");
        return false;
    }
    // No user name or password ever reaches the request.
    d->address = url.toEncoded(QUrl::RemoveUserInfo | QUrl::RemoveFragment);
    // libcurl speaks only the scheme asked for, whatever the address says.
    d->protocols = url.scheme().toLatin1();
    d->noProxy = noProxyList();
    for (const QByteArray& line : requestHeaders)
        d->requestHeaders = curl_slist_append(d->requestHeaders, line.constData());

    CURLM* m = d->multi;
    curl_multi_setopt(m, CURLMOPT_SOCKETFUNCTION, Private::onSocket);
    curl_multi_setopt(m, CURLMOPT_SOCKETDATA, d.get());
    curl_multi_setopt(m, CURLMOPT_TIMERFUNCTION, Private::onTimer);
    curl_multi_setopt(m, CURLMOPT_TIMERDATA, d.get());

    CURL* h = d->easy;
    curl_easy_setopt(h, CURLOPT_URL, d->address.constData());
#if LIBCURL_VERSION_NUM >= 0x075500
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, d->protocols.constData());
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, d->protocols.constData());
#else
    const long protocol = d->protocols == "https" ? CURLPROTO_HTTPS : CURLPROTO_HTTP;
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
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, d->requestHeaders);
    curl_easy_setopt(h, CURLOPT_USERAGENT, "Mozilla/5.0");
    // One connection per transfer, closed when it ends.
    curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
    // Proxies as the environment names them (http_proxy, https_proxy), never for this machine.
    curl_easy_setopt(h, CURLOPT_NOPROXY, d->noProxy.constData());
    // A proxy's answer to CONNECT is not the server's.
    curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // An abort while a name is being looked up does not wait for the lookup.
    curl_easy_setopt(h, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, d->errorBuffer);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, Private::onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, d.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Private::onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, d.get());
    if (curl_multi_add_handle(m, h) != CURLM_OK) {
        d->release();
        d->failure = Failure::Other;
        d->errorString = QStringLiteral("the HTTP request could not be started");
        return false;
    }
    return true;
}

void HttpTransfer::abort()
{
    if (!d->easy)
        return;
    d->aborted = true;
    d->failure = Failure::Aborted;
    // Inside a callback libcurl is told to stop, and released once it returns.
    if (!d->inCurl)
        d->release();
}

bool HttpTransfer::isRunning() const
{
    return d->easy != nullptr;
}

int HttpTransfer::status() const
{
    return d->headersDone ? d->status : 0;
}

QByteArray HttpTransfer::header(const QByteArray& name) const
{
    const QByteArray key = name.toLower();
    for (auto it = d->headers.crbegin(); it != d->headers.crend(); ++it) {
        if (it->first == key)
            return it->second;
    }
    return QByteArray();
}

qint64 HttpTransfer::contentLength() const
{
    const QByteArray value = header("Content-Length");
    if (value.isEmpty())
        return -1;
    for (const char c : value) {
        if (c < '0' || c > '9')
            return -1;
    }
    bool ok = false;
    const qint64 length = value.toLongLong(&ok);
    return ok ? length : -1;
}

HttpTransfer::Failure HttpTransfer::failure() const
{
    return d->failure;
}

QString HttpTransfer::errorString() const
{
    return d->errorString;
}
