#include "communication/ftpclientthread.h"
#include "communication/curlglobal.h"
#include "communication/ftpwatch.h"
#include "communication/socketqueue.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>
#include <QVector>

#include <curl/curl.h>

#include <limits>
#include <mutex>

namespace {

constexpr long ConnectTimeoutMs = 10000;
// libcurl's own limit on a reply would also cut the wait for the final reply
// of an upload the server is still reading; the watch ends every wait, this
// only backs it up.
constexpr long ReplyBackstopS = 24 * 3600;
constexpr qint64 ProgressIntervalMs = 100;
const QString PasswordMask = QStringLiteral("******");

// "256 MiB", "64 KiB", "1000 bytes" or "1 byte".
QString sizeText(qint64 bytes)
{
    if (bytes == 1)
        return QStringLiteral("1 byte");
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

// The trailing number of "213 1234", or of "150 ... (1234 bytes)"; -1 when none.
qint64 announcedSize(const QString& reply, bool opening)
{
    static const QRegularExpression sizeReply(QStringLiteral(R"(^213 \D*?(\d+)\s*$)"));
    static const QRegularExpression openingReply(QStringLiteral(R"(\((\d+) bytes\))"));
    const QRegularExpressionMatch match = (opening ? openingReply : sizeReply).match(reply);
    if (!match.hasMatch())
        return -1;
    bool ok = false;
    const qint64 size = match.captured(1).toLongLong(&ok);
    return ok ? size : -1;
}

// The data port of a "227 ... (h1,h2,h3,h4,p1,p2)" or "229 ... (|||port|)" reply; -1 when none.
int passivePort(const QString& reply)
{
    static const QRegularExpression pasv(QStringLiteral(R"(^227 .*?(\d+),(\d+),(\d+),(\d+),(\d+),(\d+))"));
    static const QRegularExpression epsv(QStringLiteral(R"(^229 .*\(\|\|\|(\d+)\|\))"));
    QRegularExpressionMatch match = pasv.match(reply);
    if (match.hasMatch()) {
        const int high = match.captured(5).toInt();
        const int low = match.captured(6).toInt();
        return high < 256 && low < 256 ? high * 256 + low : -1;
    }
    match = epsv.match(reply);
    if (match.hasMatch()) {
        const int port = match.captured(1).toInt();
        return port > 0 && port < 65536 ? port : -1;
    }
    return -1;
}

} // namespace

// The libcurl handle of the session and what one run of it saw. libcurl keeps
// the control connection open between runs, so a session logs in once. The
// fields the watch reads too are marked; they are used under its lock.
struct FtpClientThread::Client : FtpWatched
{
    // How a rule ended the run, if one did.
    enum Verdict { None, Aborted, Stalled, TooSlow, NoFinalReply, TooLarge, LongerThanAnnounced };

    CURL* handle = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Per run.
    QString lastReply;
    int lastCode = 0;
    bool answered = true; // the last final reply answers the last command sent
    bool greeted = false;
    bool listing = false;
    bool listingEmpty = false; // NLST answered 450
    bool listingTooLong = false;
    bool expectSize = false; // a download's SIZE is on its way
    int dataPort = -1; // by the passive-mode reply
    QIODevice* sink = nullptr;
    QByteArray* listingSink = nullptr;
    const QByteArray* source = nullptr;
    qint64 sourceOffset = 0;
    FtpClientThread* owner = nullptr;

    // Watched.
    Verdict verdict = None;
    bool broken = false; // every socket of the session is to be broken
    bool transfer = false; // the rate floor applies
    bool dataEnded = false; // the data connection has ended
    qint64 announced = -1; // by the SIZE reply
    qint64 announcedOnOpen = -1; // by the reply that opens the transfer
    qint64 received = 0;
    qint64 handed = 0; // an upload's bytes libcurl has sent
    qint64 stallMs = 0;
    qint64 floorBytes = 0;
    qint64 periodMs = 0;
    qint64 lastActivityMs = 0;
    qint64 periodStartMs = -1; // the rate's period, from the first byte moved
    qint64 periodStartDone = 0;
    qint64 lastDone = -1; // bytes the peer has taken (upload) or sent (download)
    qint64 lastReported = -1;
    qint64 lastReportMs = 0;
    // Every socket libcurl has open; the data connection: the socket libcurl
    // opens after a passive-mode reply, and an upload's once libcurl has
    // closed it (kept till the run's end).
    QVector<curl_socket_t> sockets;
    bool dataSocketNext = false;
    curl_socket_t dataSocket = CURL_SOCKET_BAD;
    curl_socket_t keptDataSocket = CURL_SOCKET_BAD;

    ~Client() override
    {
        if (handle)
            curl_easy_cleanup(handle);
    }

    std::mutex& lock() { return owner->m_watch->lock(); }
    qint64 done() const;
    qint64 total() const;
    // The shortest length the server announced; the largest number without one.
    qint64 announcedLength() const
    {
        qint64 shortest = std::numeric_limits<qint64>::max();
        for (const qint64 length : { announced, announcedOnOpen }) {
            if (length >= 0)
                shortest = qMin(shortest, length);
        }
        return shortest;
    }
    void observe(qint64 now, bool judge = true);
    void judge(qint64 now) override { observe(now); }
    void breakAll() override;
    bool isBroken() const override { return broken; }

    static size_t onReply(char* data, size_t size, size_t count, void* user);
    static size_t onData(char* data, size_t size, size_t count, void* user);
    static size_t onRead(char* buffer, size_t size, size_t count, void* user);
    static int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow);
    static int onDebug(CURL* handle, curl_infotype type, char* data, size_t size, void* user);
    static int onSocketOpen(void* user, curl_socket_t socket, curlsocktype purpose);
    static int onSocketClose(void* user, curl_socket_t socket);
};

struct FtpClientThread::Outcome
{
    CURLcode code = CURLE_OK;
    QString text; // what went wrong, with the server's negative reply
    bool timedOut = false;
    bool ok() const { return code == CURLE_OK; }
};

// What the peer has taken (upload: what it acknowledged; the system may hold
// much of an upload, also after libcurl has closed the data connection and
// waits for the final reply) or sent (download, listing).
qint64 FtpClientThread::Client::done() const
{
    if (!source)
        return received;
    qint64 taken = handed;
    const curl_socket_t data = keptDataSocket != CURL_SOCKET_BAD ? keptDataSocket : dataSocket;
    if (data != CURL_SOCKET_BAD) {
        const ConnectionView view = viewConnection(qintptr(data), taken);
        if (view.unacknowledged >= 0)
            taken = qMax<qint64>(0, taken - view.unacknowledged);
    }
    return taken;
}

qint64 FtpClientThread::Client::total() const
{
    if (source)
        return source->size();
    return qMax<qint64>(0, announced >= 0 ? announced : announcedOnOpen);
}

// Under the lock: reports what moved and judges the run by its rules; a
// broken rule breaks the connection, which ends libcurl's wait.
void FtpClientThread::Client::observe(qint64 now, bool judge)
{
    const qint64 moved = done();
    if (moved > lastDone) {
        lastDone = moved;
        lastActivityMs = now;
    }
    if (judge && verdict == None) {
        const qint64 size = total();
        // Once an upload's server has every byte, or a download's data
        // connection has ended or its announced length has come, only the
        // final reply is due. The rate floor holds either way, till the
        // final reply, whatever length was announced.
        const bool replyDue
            = transfer && (source ? moved >= size : dataEnded || (size > 0 && moved >= size));
        if (owner->m_abort || owner->m_abortRequest) {
            verdict = Aborted;
        } else if (now - lastActivityMs >= stallMs) {
            verdict = Stalled;
        } else if (periodStartMs < 0) {
            // The rate counts from the first byte moved.
            if (moved > 0)
                periodStartMs = now;
        } else if (now - periodStartMs >= periodMs) {
            if (transfer && moved - periodStartDone < floorBytes) {
                verdict = replyDue ? NoFinalReply : TooSlow;
            } else {
                periodStartMs = now;
                periodStartDone = moved;
            }
        }
        if (verdict != None)
            breakAll();
    }
    const qint64 size = total();
    if (moved > 0 && moved != lastReported
        && ((size > 0 && moved == size) || now - lastReportMs >= ProgressIntervalMs)) {
        lastReportMs = now;
        lastReported = moved;
        emit owner->dataTransferProgress(moved, size);
    }
}

// Under the lock.
void FtpClientThread::Client::breakAll()
{
    broken = true;
    for (const curl_socket_t socket : qAsConst(sockets))
        breakConnection(qintptr(socket));
}

size_t FtpClientThread::Client::onReply(char* data, size_t size, size_t count, void* user)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    const size_t length = size * count;
    // Only a line that ends libcurl's wait is an answer; every other line
    // is no progress.
    if (FtpWatch::isFinalReply(data, length)) {
        const QString line = QString::fromUtf8(data, int(length)).trimmed();
        std::lock_guard<std::mutex> lock(client->lock());
        client->lastActivityMs = FtpWatch::nowMs();
        client->lastCode = line.leftRef(3).toInt();
        client->lastReply = line;
        client->answered = true;
        qDebug() << "Ftp reply code:" << client->lastCode;
        if (client->lastCode == 220 && !client->greeted) {
            client->greeted = true;
            client->owner->setState(FtpClientThread::Connected);
        }
        if (client->lastCode == 227 || client->lastCode == 229) {
            client->dataPort = passivePort(line);
            client->dataSocketNext = true;
        }
        if (client->listing && client->lastCode == 450)
            client->listingEmpty = true;
        if (client->expectSize && client->lastCode == 213) {
            client->announced = announcedSize(line, false);
        } else if (client->expectSize && (client->lastCode == 150 || client->lastCode == 125)) {
            client->expectSize = false;
            client->announcedOnOpen = announcedSize(line, true);
        }
    }
    return length;
}

size_t FtpClientThread::Client::onData(char* data, size_t size, size_t count, void* user)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    const size_t length = size * count;
    {
        std::lock_guard<std::mutex> lock(client->lock());
        if (client->verdict != None)
            return 0;
        if (client->listingSink) {
            // Held in memory: refused past the limit, before it is appended.
            if (qint64(client->listingSink->size()) + qint64(length) > client->owner->m_listingLimit.load()) {
                client->listingTooLong = true;
                return 0;
            }
            client->listingSink->append(data, int(length));
            client->received += qint64(length);
            return length;
        }
        if (!client->sink)
            return 0;
        if (client->received + qint64(length) > client->owner->m_downloadLimit.load()) {
            client->verdict = TooLarge;
            client->breakAll();
            return 0;
        }
        // More than the server announced is refused at once.
        if (client->received + qint64(length) > client->announcedLength()) {
            client->verdict = LongerThanAnnounced;
            client->breakAll();
            return 0;
        }
    }
    // A short write ends the transfer with an error.
    const qint64 written = client->sink->write(data, qint64(length));
    if (written > 0) {
        std::lock_guard<std::mutex> lock(client->lock());
        client->received += written;
    }
    return written < 0 ? 0 : size_t(written);
}

size_t FtpClientThread::Client::onRead(char* buffer, size_t size, size_t count, void* user)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    if (!client->source)
        return 0;
    const qint64 left = client->source->size() - client->sourceOffset;
    const size_t n = size_t(qMin<qint64>(left, qint64(size * count)));
    memcpy(buffer, client->source->constData() + client->sourceOffset, n);
    client->sourceOffset += qint64(n);
    return n;
}

// Called by libcurl while it moves data, and after a second without any
// byte while it waits; the watch judges the run between these calls too. A
// non-zero result aborts the run.
int FtpClientThread::Client::onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t upNow)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    std::lock_guard<std::mutex> lock(client->lock());
    if (client->source)
        client->handed = qint64(upNow);
    client->observe(FtpWatch::nowMs());
    return client->verdict != None ? 1 : 0;
}

// Every command line that goes out waits for its own reply.
int FtpClientThread::Client::onDebug(CURL*, curl_infotype type, char*, size_t, void* user)
{
    if (type == CURLINFO_HEADER_OUT)
        static_cast<FtpClientThread::Client*>(user)->answered = false;
    return 0;
}

int FtpClientThread::Client::onSocketOpen(void* user, curl_socket_t socket, curlsocktype)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    std::lock_guard<std::mutex> lock(client->lock());
    client->sockets.append(socket);
    if (client->dataSocketNext) {
        client->dataSocketNext = false;
        client->dataSocket = socket;
    }
    if (client->broken)
        breakConnection(qintptr(socket));
    return CURL_SOCKOPT_OK;
}

// libcurl closes an upload's data connection once it has handed every byte
// over, and then waits for the final reply, which the server sends only
// after it has read the rest: its sending side is ended instead (the server
// sees the same end) and the socket kept, so what the server still takes
// counts as progress. Closed under the lock, so the watch never breaks a
// descriptor that has been given to another socket.
int FtpClientThread::Client::onSocketClose(void* user, curl_socket_t socket)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    std::lock_guard<std::mutex> lock(client->lock());
    if (socket == client->dataSocket) {
        client->dataSocket = CURL_SOCKET_BAD;
        client->dataEnded = true;
        if (client->source && client->keptDataSocket == CURL_SOCKET_BAD && !client->broken) {
            endSending(qintptr(socket));
            client->keptDataSocket = socket;
            return 0;
        }
    }
    client->sockets.removeAll(socket);
    closeDescriptor(qintptr(socket), false);
    return 0;
}

FtpClientThread::FtpClientThread(QObject* parent)
    : QThread(parent)
    , m_watch(std::make_unique<FtpWatch>())
{
    Q_ASSERT_X(isCurlInitialised(), "FtpClientThread", "initialiseCurl() was not called by the program first");
    moveToThread(this);
    connect(this, &QThread::started, this, &FtpClientThread::onStarted, Qt::DirectConnection);
    connect(this, &QThread::finished, this, &FtpClientThread::onFinished, Qt::DirectConnection);
}

FtpClientThread::~FtpClientThread()
{
    stop();
    m_watch.reset();
}

bool FtpClientThread::isConnected() const
{
    const int state = m_state.load();
    return state == Connected || state == LoggedIn;
}

QString FtpClientThread::hostAddress() const
{
    QMutexLocker lock(&m_hostMutex);
    return m_hostCopy;
}

bool FtpClientThread::stop(int timeoutMs)
{
    if (!isRunning())
        return true;
    m_abort = true;
    m_watch->wake();
    quit();
    return wait(unsigned(qMax(0, timeoutMs)));
}

void FtpClientThread::abortRequest()
{
    m_abortRequest = true;
    m_watch->wake();
}

int FtpClientThread::watchWakes() const
{
    return m_watch->wakes();
}

QString FtpClientThread::commandName(int command)
{
    const char* name = QMetaEnum::fromType<Command>().valueToKey(command);
    return name ? QStringLiteral("QFtp::") + QLatin1String(name) : QString();
}

bool FtpClientThread::isSafeArgument(const QString& text)
{
    return !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n')) && !text.contains(QChar(0));
}

void FtpClientThread::onStarted()
{
    m_abort = false;
    m_client = std::make_unique<Client>();
    m_client->owner = this;
    setState(Unconnected);
}

void FtpClientThread::onFinished()
{
    closeSession(false);
    m_client.reset();
    m_download.reset();
}

void FtpClientThread::setState(State state)
{
    if (m_state.exchange(state) == state)
        return;
    static const char* const lines[] = { "disconnected", "HostLookup", "Connecting", "Connected", "Logged in",
                                         "Closing" };
    qDebug() << "Ftp state" << int(state) << lines[state];
    if (state == Unconnected)
        emit disconnected();
    else if (state == LoggedIn && m_connecting)
        emit connected();
}

void FtpClientThread::pace()
{
    const qint64 pacingMs = m_pacingMs.load();
    QElapsedTimer clock;
    clock.start();
    while (!m_abort && !m_abortRequest && clock.elapsed() < pacingMs)
        QThread::msleep(quint64(qMin<qint64>(20, pacingMs - clock.elapsed())));
}

// Every request begins here.
bool FtpClientThread::ready()
{
    m_abortRequest = false;
    if (m_client)
        return true;
    report(QStringLiteral("Network thread is not initialized"));
    return false;
}

bool FtpClientThread::refuseUnsafe(const QString& prefix, std::initializer_list<QString> arguments)
{
    for (const QString& argument : arguments) {
        if (!isSafeArgument(argument)) {
            qWarning() << "Ftp request refused: a name holds a line break or NUL";
            report(prefix + QStringLiteral("a name or command holds a line break or NUL"));
            return true;
        }
    }
    return false;
}

// A server may echo the password in its replies.
QString FtpClientThread::masked(QString text) const
{
    if (!m_password.isEmpty())
        text.replace(m_password, PasswordMask);
    return text;
}

void FtpClientThread::report(const QString& text, bool timedOut)
{
    if (timedOut)
        emit this->timedOut();
    emit error(masked(text));
}

QString FtpClientThread::url(const QString& remotePath) const
{
    QUrl base;
    base.setScheme(QStringLiteral("ftp"));
    base.setHost(m_host, QUrl::StrictMode);
    base.setPort(m_port);
    if (m_host.isEmpty() || !base.isValid())
        return QString();
    return base.toString(QUrl::FullyEncoded) + QLatin1Char('/')
        + QString::fromLatin1(QUrl::toPercentEncoding(remotePath, "/"));
}

FtpClientThread::Outcome FtpClientThread::perform(Command command, const QString& remotePath,
                                                  const QStringList& quote)
{
    qDebug() << "Command started:" << commandName(command);
    Outcome outcome;
    const QString address = url(remotePath);
    if (address.isEmpty()) {
        outcome.code = CURLE_URL_MALFORMAT;
        outcome.text = QStringLiteral("no valid host address");
        return outcome;
    }
    Client& c = *m_client;
    if (!c.handle) {
        c.handle = curl_easy_init();
        if (!c.handle) {
            outcome.code = CURLE_FAILED_INIT;
            outcome.text = QStringLiteral("the FTP client could not be created");
            return outcome;
        }
    }
    CURL* h = c.handle;
    curl_easy_reset(h); // keeps the open connection
    c.lastReply.clear();
    c.lastCode = 0;
    c.answered = true;
    c.greeted = isConnected();
    c.listingEmpty = false;
    c.listingTooLong = false;
    c.expectSize = false;
    c.dataPort = -1;
    c.sourceOffset = 0;
    c.errorBuffer[0] = 0;
    {
        std::lock_guard<std::mutex> lock(m_watch->lock());
        c.verdict = Client::None;
        c.broken = false;
        c.transfer = command == Get || command == Put || command == NameList;
        c.dataEnded = false;
        c.announced = -1;
        c.announcedOnOpen = -1;
        c.received = 0;
        c.handed = 0;
        c.stallMs = qint64(m_stallTimeoutS.load()) * 1000;
        c.floorBytes = m_rateFloorBytes.load();
        c.periodMs = m_ratePeriodMs.load();
        const qint64 now = FtpWatch::nowMs();
        c.lastActivityMs = now;
        c.periodStartMs = -1;
        c.periodStartDone = 0;
        c.lastDone = -1;
        c.lastReported = -1;
        c.lastReportMs = now;
        c.dataSocketNext = false;
        c.dataSocket = CURL_SOCKET_BAD;
        c.keptDataSocket = CURL_SOCKET_BAD;
    }

    const QByteArray urlBytes = address.toUtf8();
    const QByteArray user = m_user.toUtf8();
    const QByteArray password = m_password.toUtf8();
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, c.errorBuffer);
    curl_easy_setopt(h, CURLOPT_FTP_USE_EPSV, 0L);
    curl_easy_setopt(h, CURLOPT_FTP_SKIP_PASV_IP, 1L);
    curl_easy_setopt(h, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // Never through a proxy from the environment: the processor is on the local network.
    curl_easy_setopt(h, CURLOPT_PROXY, "");
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    curl_easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, ReplyBackstopS);
    curl_easy_setopt(h, CURLOPT_SOCKOPTFUNCTION, Client::onSocketOpen);
    curl_easy_setopt(h, CURLOPT_SOCKOPTDATA, &c);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETFUNCTION, Client::onSocketClose);
    curl_easy_setopt(h, CURLOPT_CLOSESOCKETDATA, &c);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, Client::onReply);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &c);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, Client::onData);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &c);
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, Client::onProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &c);
    // Only to see the commands go out (nothing is printed).
    curl_easy_setopt(h, CURLOPT_DEBUGFUNCTION, Client::onDebug);
    curl_easy_setopt(h, CURLOPT_DEBUGDATA, &c);
    curl_easy_setopt(h, CURLOPT_VERBOSE, 1L);

    curl_slist* quoteList = nullptr;
    for (const QString& line : quote)
        quoteList = curl_slist_append(quoteList, line.toUtf8().constData());
    curl_slist* preQuote = nullptr;
    if (quoteList)
        curl_easy_setopt(h, CURLOPT_QUOTE, quoteList);

    switch (command) {
    case NameList:
        curl_easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
        curl_easy_setopt(h, CURLOPT_TRANSFERTEXT, 1L);
        break;
    case Get:
        // The size is asked for here, so that a refused SIZE does not end the
        // download; libcurl then reads to the end and the length is checked after.
        c.expectSize = true;
        preQuote = curl_slist_append(preQuote, QByteArray("*SIZE " + remotePath.toUtf8()).constData());
        curl_easy_setopt(h, CURLOPT_PREQUOTE, preQuote);
        curl_easy_setopt(h, CURLOPT_IGNORE_CONTENT_LENGTH, 1L);
        break;
    case Put:
        preQuote = curl_slist_append(preQuote, QByteArray("*ALLO " + QByteArray::number(c.source->size())).constData());
        curl_easy_setopt(h, CURLOPT_PREQUOTE, preQuote);
        curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, curl_off_t(c.source->size()));
        curl_easy_setopt(h, CURLOPT_READFUNCTION, Client::onRead);
        curl_easy_setopt(h, CURLOPT_READDATA, &c);
        break;
    default:
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        break;
    }

    if (!isConnected())
        setState(Connecting);
    m_watch->watch(FtpWatch::Mode::Request, &c);
    outcome.code = curl_easy_perform(h);
    m_watch->watch(FtpWatch::Mode::Off, nullptr);
    curl_slist_free_all(quoteList);
    curl_slist_free_all(preQuote);
    Client::Verdict verdict;
    {
        std::lock_guard<std::mutex> lock(m_watch->lock());
        // The last word on progress, and the end of the data connection.
        if (c.verdict == Client::None)
            c.observe(FtpWatch::nowMs(), false);
        verdict = c.verdict;
        c.dataSocket = CURL_SOCKET_BAD;
        if (c.keptDataSocket != CURL_SOCKET_BAD) {
            // A failed upload's rest is dropped, and the server sees a reset.
            c.sockets.removeAll(c.keptDataSocket);
            closeDescriptor(qintptr(c.keptDataSocket), outcome.code != CURLE_OK || verdict != Client::None);
            c.keptDataSocket = CURL_SOCKET_BAD;
        }
    }

    if (verdict != Client::None) {
        // A rule broke the connection; the session logs in again for the next request.
        closeSession(true);
    } else {
        // libcurl drops the connection on most failures; mirror what is left.
        curl_socket_t socket = CURL_SOCKET_BAD;
        if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
            socket = CURL_SOCKET_BAD;
        setState(socket != CURL_SOCKET_BAD ? LoggedIn : Unconnected);
    }

    // A rule broken after libcurl had the final reply ends only the session.
    const bool failed = !outcome.ok();
    qDebug() << "Command finished:" << commandName(command) << "Is Error -" << (failed ? "true" : "false");
    if (failed) {
        // libcurl's own words go to the log; the person reads ours.
        qWarning().noquote() << "Ftp request failed:" << commandName(command)
                             << masked(c.errorBuffer[0] ? QString::fromUtf8(c.errorBuffer)
                                                        : QString::fromUtf8(curl_easy_strerror(outcome.code)));
        switch (verdict) {
        case Client::Stalled:
            outcome.text = QStringLiteral("No reply and no data moved for %1 seconds.").arg(c.stallMs / 1000);
            break;
        case Client::TooSlow:
            outcome.text = QStringLiteral("The transfer stalled: less than %1 moved in %2 seconds.")
                               .arg(sizeText(c.floorBytes))
                               .arg(c.periodMs / 1000.0);
            break;
        case Client::NoFinalReply:
            outcome.text = QStringLiteral("All the data moved, but the server's final reply did not come.");
            break;
        case Client::LongerThanAnnounced:
            outcome.text = QStringLiteral("The server sent more than the %1 it announced.").arg(sizeText(c.announcedLength()));
            break;
        case Client::TooLarge:
            outcome.text = QStringLiteral("The file is larger than %1; the transfer was stopped.")
                               .arg(sizeText(m_downloadLimit.load()));
            break;
        case Client::Aborted:
            outcome.text = QStringLiteral("Operation aborted.");
            break;
        case Client::None:
            outcome.text = failureText(outcome.code);
            // The server's refusal, when it answers the command that failed.
            if (c.lastCode >= 400 && c.answered)
                outcome.text += QLatin1Char('\n') + c.lastReply;
            break;
        }
        outcome.timedOut = verdict == Client::Stalled || verdict == Client::TooSlow || verdict == Client::NoFinalReply
            || (verdict == Client::None && outcome.code == CURLE_OPERATION_TIMEDOUT);
    } else if (command == Get) {
        // Whole only when every length the server announced was received.
        for (const qint64 announced : { c.announced, c.announcedOnOpen }) {
            if (announced >= 0 && announced != c.received) {
                outcome.code = CURLE_PARTIAL_FILE;
                outcome.text = QStringLiteral("the server announced %1 bytes and sent %2.").arg(announced).arg(c.received);
                break;
            }
        }
    }
    return outcome;
}

// What a libcurl failure means, in the words of the person who asked.
QString FtpClientThread::failureText(int code) const
{
    const Client& c = *m_client;
    switch (CURLcode(code)) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("Host %1 not found.").arg(m_host);
    case CURLE_COULDNT_CONNECT:
    case CURLE_OPERATION_TIMEDOUT: {
        const QString how = code == CURLE_COULDNT_CONNECT ? QStringLiteral("no connection could be made")
                                                          : QStringLiteral("the connection timed out");
        // libcurl names the control connection's port for the data connection too.
        if ((c.lastCode == 227 || c.lastCode == 229) && c.dataPort >= 0)
            return QStringLiteral("Failed to open the data connection to %1 port %2: %3.")
                .arg(m_host)
                .arg(c.dataPort)
                .arg(how);
        return QStringLiteral("Failed to connect to %1 port %2: %3.").arg(m_host).arg(m_port).arg(how);
    }
    case CURLE_LOGIN_DENIED:
        return QStringLiteral("The server refused the login.");
    case CURLE_WRITE_ERROR:
        return QStringLiteral("The file could not be written.");
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        return QStringLiteral("The server closed the connection before the end.");
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_FTP_WEIRD_PASS_REPLY:
    case CURLE_FTP_WEIRD_PASV_REPLY:
    case CURLE_FTP_WEIRD_227_FORMAT:
    case CURLE_FTP_CANT_GET_HOST:
    case CURLE_FTP_BAD_FILE_LIST:
        return QStringLiteral("The server's reply was not understood.");
    case CURLE_REMOTE_FILE_NOT_FOUND:
        return QStringLiteral("The file is not on the server.");
    default:
        return c.lastCode >= 400 && c.answered ? QStringLiteral("The server refused the request.")
                                               : QStringLiteral("The transfer failed.");
    }
}

void FtpClientThread::closeSession(bool announce)
{
    if (!m_client || !m_client->handle)
        return;
    if (isConnected())
        setState(Closing);
    // Cleaning the handle up sends QUIT on a live connection and waits for
    // its reply inside libcurl: the watch breaks the connection once the
    // close has taken its time.
    m_watch->watch(FtpWatch::Mode::Closing, m_client.get(), QuitTimeoutMs);
    curl_easy_cleanup(m_client->handle);
    m_watch->watch(FtpWatch::Mode::Off, nullptr);
    m_client->handle = nullptr;
    if (announce)
        setState(Unconnected);
    else
        m_state = Unconnected;
}

void FtpClientThread::onConnectToHost(const QString& hostAddress, const QString& user, const QString& password)
{
    qInfo() << "Connected to host -" << hostAddress;
    if (!ready())
        return;
    if (refuseUnsafe(QStringLiteral("Connection failed: "), { hostAddress, user, password }))
        return;
    if (isConnected() || m_client->handle)
        closeSession(true);
    m_host = hostAddress;
    m_user = user;
    m_password = password;
    {
        QMutexLocker lock(&m_hostMutex);
        m_hostCopy = hostAddress;
    }
    m_updating = false;
    pace();
    // Only this request reports the login; libcurl logs in again on its own
    // when a later request finds the connection gone.
    m_connecting = true;
    const Outcome outcome = perform(ConnectToHost, QString(), {});
    m_connecting = false;
    if (outcome.ok())
        return;
    const bool loginRefused = outcome.code == CURLE_LOGIN_DENIED;
    report((loginRefused ? QStringLiteral("Login failed: ") : QStringLiteral("Connection failed: ")) + outcome.text,
           outcome.timedOut);
}

void FtpClientThread::onDisconnectFromHost()
{
    qCritical() << "DisConnected from host -" << m_host;
    if (!m_client)
        return;
    closeSession(true);
}

void FtpClientThread::onRequestFileList(const QString& dir)
{
    if (!ready() || refuseUnsafe(QStringLiteral("File listing failed: "), { dir }))
        return;
    m_updating = false;
    m_dir = dir;
    QByteArray listing;
    m_client->listing = true;
    m_client->listingSink = &listing;
    const Outcome outcome = perform(NameList, QString(), { QStringLiteral("CWD ") + dir });
    m_client->listing = false;
    m_client->listingSink = nullptr;

    if (!outcome.ok() && outcome.code == CURLE_QUOTE_ERROR) {
        report(QStringLiteral("Change directory failed: ") + outcome.text, outcome.timedOut);
        return;
    }
    if (m_client->listingTooLong) {
        report(QStringLiteral("File listing failed: the listing is longer than %1 bytes.").arg(m_listingLimit.load()));
        return;
    }
    if (m_client->listingEmpty || outcome.text.contains(QLatin1String("No files found"))) {
        emit fileList(dir, {});
        return;
    }
    if (!outcome.ok()) {
        report(QStringLiteral("File listing failed: ") + outcome.text, outcome.timedOut);
        return;
    }
    const int end = listing.indexOf('\0');
    QString text = QString::fromUtf8(end < 0 ? listing : listing.left(end));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    emit fileList(dir, text.split(QLatin1Char('\n')));
}

void FtpClientThread::onGetFile(const QString& dir, const QString& saveFileName, const QString& fileFullName)
{
    const QString prefix = QStringLiteral("File download failed: ");
    if (!ready() || refuseUnsafe(prefix, { dir, fileFullName }))
        return;
    m_updating = false;
    m_dir = dir;
    m_file = fileFullName;
    // The target is replaced only by a complete download.
    m_download = std::make_unique<QSaveFile>(saveFileName);
    if (!m_download->open(QIODevice::WriteOnly)) {
        qCritical() << "Failed to open buffer" << saveFileName;
        const QString reason = m_download->errorString();
        m_download.reset();
        report(prefix + QStringLiteral("cannot write %1: %2").arg(saveFileName, reason));
        return;
    }
    pace();
    m_client->sink = m_download.get();
    const Outcome outcome = perform(Get, fileFullName, {});
    m_client->sink = nullptr;
    if (!outcome.ok()) {
        m_download->cancelWriting();
        m_download.reset();
        report(prefix + outcome.text, outcome.timedOut);
        return;
    }
    const bool committed = m_download->commit();
    const QString reason = m_download->errorString();
    m_download.reset();
    if (!committed) {
        report(prefix + QStringLiteral("cannot write %1: %2").arg(saveFileName, reason));
        return;
    }
    emit fileDownloaded(fileFullName);
}

void FtpClientThread::putFile(const QByteArray& fileData, const QString& dir, const QString& fileFullName)
{
    const QString prefix = QStringLiteral("File upload failed: ");
    qInfo() << "Put file" << dir << fileFullName;
    m_dir = dir;
    m_file = fileFullName;
    pace();
    m_client->source = &fileData;
    const Outcome outcome = perform(Put, fileFullName, {});
    m_client->source = nullptr;
    m_updating = false;
    if (!outcome.ok()) {
        report(prefix + outcome.text, outcome.timedOut);
        return;
    }
    pace();
    emit actionFinished();
    emit fileUploaded(fileFullName);
}

void FtpClientThread::onPutFile(const QByteArray& fileData, const QString& dir, const QString& fileFullName)
{
    if (!ready() || refuseUnsafe(QStringLiteral("File upload failed: "), { dir, fileFullName }))
        return;
    m_updating = false;
    putFile(fileData, dir, fileFullName);
}

bool FtpClientThread::removeFile(const QString& dir, const QString& fileFullName)
{
    m_dir = dir;
    m_file = fileFullName;
    pace();
    const Outcome outcome = perform(Remove, QString(), { QStringLiteral("DELE ") + fileFullName });
    if (!outcome.ok()) {
        m_updating = false;
        report(QStringLiteral("File remove failed: ") + outcome.text, outcome.timedOut);
        return false;
    }
    if (!m_updating) {
        emit actionFinished();
        emit fileRemoved(fileFullName);
    }
    return true;
}

void FtpClientThread::onRemoveFile(const QString& dir, const QString& fileFullName)
{
    if (!ready() || refuseUnsafe(QStringLiteral("File remove failed: "), { dir, fileFullName }))
        return;
    m_updating = false;
    removeFile(dir, fileFullName);
}

void FtpClientThread::onUpdateFile(const QByteArray& newFileData, const QString& dir, const QString& oldFileFullName,
                                   const QString& newFileFullName)
{
    if (!ready()
        || refuseUnsafe(QStringLiteral("File remove failed: "), { dir, oldFileFullName, newFileFullName }))
        return;
    m_updating = true;
    if (removeFile(dir, oldFileFullName))
        putFile(newFileData, dir, newFileFullName);
}

void FtpClientThread::onRawCommand(const QString& cmd)
{
    if (!ready())
        return;
    const QString line = cmd.trimmed();
    if (line.isEmpty() || !isSafeArgument(line)) {
        qWarning() << "Ftp raw command refused";
        return;
    }
    m_updating = false;
    perform(RawCommand, QString(), { line });
}
