#include "communication/ftpclientthread.h"
#include "communication/curlglobal.h"
#include "communication/socketqueue.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>

namespace {

constexpr long ConnectTimeoutMs = 10000;
constexpr long QuitTimeoutS = 2;
// libcurl's own limit on a reply would also cut the wait for the final reply
// of an upload the server is still reading; the stall rule (onProgress) ends
// every wait, this only backs it up.
constexpr long ReplyBackstopS = 24 * 3600;
constexpr qint64 ProgressIntervalMs = 100;
const QString PasswordMask = QStringLiteral("******");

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
// the control connection open between runs, so a session logs in once.
struct FtpClientThread::Client
{
    CURL* handle = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    // Per run.
    QString lastReply;
    int lastCode = 0;
    bool greeted = false;
    bool listing = false;
    bool listingEmpty = false; // NLST answered 450
    bool listingTooLong = false;
    bool expectSize = false; // a download's SIZE is on its way
    qint64 announced = -1; // by the SIZE reply
    qint64 announcedOnOpen = -1; // by the reply that opens the transfer
    int dataPort = -1; // by the passive-mode reply
    qint64 received = 0;
    // The stall rule: a run ends when no reply line came and no byte moved
    // for the stall limit.
    QElapsedTimer sinceActivity;
    qint64 stallMs = 0;
    bool stalled = false;
    qint64 lastDone = -1; // bytes the peer has taken (upload) or sent (download)
    qint64 lastReported = -1;
    // The data connection: the socket libcurl opens after a passive-mode
    // reply, and an upload's once libcurl has closed it (kept till the run's end).
    bool dataSocketNext = false;
    curl_socket_t dataSocket = CURL_SOCKET_BAD;
    curl_socket_t keptDataSocket = CURL_SOCKET_BAD;
    QIODevice* sink = nullptr;
    QByteArray* listingSink = nullptr;
    const QByteArray* source = nullptr;
    qint64 sourceOffset = 0;
    QElapsedTimer progressClock;
    FtpClientThread* owner = nullptr;

    ~Client()
    {
        if (handle)
            curl_easy_cleanup(handle);
    }

    static size_t onReply(char* data, size_t size, size_t count, void* user);
    static size_t onData(char* data, size_t size, size_t count, void* user);
    static size_t onRead(char* buffer, size_t size, size_t count, void* user);
    static int onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow);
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

size_t FtpClientThread::Client::onReply(char* data, size_t size, size_t count, void* user)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    const size_t length = size * count;
    const QString line = QString::fromUtf8(data, int(length)).trimmed();
    client->sinceActivity.restart();
    // A final reply line is three digits and a blank.
    if (line.size() >= 3 && line.at(0).isDigit() && line.at(1).isDigit() && line.at(2).isDigit()
        && (line.size() == 3 || line.at(3) == QLatin1Char(' '))) {
        client->lastCode = line.leftRef(3).toInt();
        client->lastReply = line;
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
    if (client->listingSink) {
        // Held in memory: refused past the limit, before it is appended.
        if (qint64(client->listingSink->size()) + qint64(length) > client->owner->m_listingLimit.load()) {
            client->listingTooLong = true;
            return 0;
        }
        client->listingSink->append(data, int(length));
        return length;
    }
    if (!client->sink)
        return 0;
    // A short write ends the transfer with an error.
    const qint64 written = client->sink->write(data, qint64(length));
    if (written > 0)
        client->received += written;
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

// Called by libcurl at least once a second, also while it waits for a reply;
// a non-zero result aborts the run.
int FtpClientThread::Client::onProgress(void* user, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal, curl_off_t upNow)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    FtpClientThread* owner = client->owner;
    if (owner->m_abort || owner->m_abortRequest)
        return 1;
    const bool upload = client->source != nullptr;
    qint64 done = qint64(upload ? upNow : downNow);
    qint64 total = qint64(upload ? upTotal : downTotal);
    if (!upload && total <= 0)
        total = qMax<qint64>(0, client->announced >= 0 ? client->announced : client->announcedOnOpen);
    if (upload) {
        // What was handed over counts once the server has acknowledged it:
        // the system may hold much of an upload, also after libcurl has
        // closed the data connection and waits for the final reply.
        const curl_socket_t data =
            client->keptDataSocket != CURL_SOCKET_BAD ? client->keptDataSocket : client->dataSocket;
        if (data != CURL_SOCKET_BAD) {
            const ConnectionView view = viewConnection(qintptr(data), done);
            if (view.unacknowledged >= 0)
                done = qMax<qint64>(0, done - view.unacknowledged);
        }
    }
    if (done > client->lastDone) {
        client->lastDone = done;
        client->sinceActivity.restart();
    }
    if (client->sinceActivity.elapsed() >= client->stallMs) {
        client->stalled = true;
        return 1;
    }
    if (done != client->lastReported
        && ((total > 0 && done == total) || client->progressClock.elapsed() >= ProgressIntervalMs)) {
        client->progressClock.restart();
        client->lastReported = done;
        emit owner->dataTransferProgress(done, total);
    }
    return 0;
}

int FtpClientThread::Client::onSocketOpen(void* user, curl_socket_t socket, curlsocktype)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    if (client->dataSocketNext) {
        client->dataSocketNext = false;
        client->dataSocket = socket;
    }
    return CURL_SOCKOPT_OK;
}

// libcurl closes an upload's data connection once it has handed every byte
// over, and then waits for the final reply, which the server sends only
// after it has read the rest: its sending side is ended instead (the server
// sees the same end) and the socket kept, so what the server still takes
// counts as progress.
int FtpClientThread::Client::onSocketClose(void* user, curl_socket_t socket)
{
    auto* client = static_cast<FtpClientThread::Client*>(user);
    if (socket == client->dataSocket) {
        client->dataSocket = CURL_SOCKET_BAD;
        if (client->source && client->keptDataSocket == CURL_SOCKET_BAD) {
            endSending(qintptr(socket));
            client->keptDataSocket = socket;
            return 0;
        }
    }
    closeDescriptor(qintptr(socket), false);
    return 0;
}

FtpClientThread::FtpClientThread(QObject* parent)
    : QThread(parent)
{
    Q_ASSERT_X(isCurlInitialised(), "FtpClientThread", "initialiseCurl() was not called by the program first");
    moveToThread(this);
    connect(this, &QThread::started, this, &FtpClientThread::onStarted, Qt::DirectConnection);
    connect(this, &QThread::finished, this, &FtpClientThread::onFinished, Qt::DirectConnection);
}

FtpClientThread::~FtpClientThread()
{
    stop();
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
    quit();
    return wait(unsigned(qMax(0, timeoutMs)));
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
    c.greeted = isConnected();
    c.listingEmpty = false;
    c.listingTooLong = false;
    c.expectSize = false;
    c.announced = -1;
    c.announcedOnOpen = -1;
    c.dataPort = -1;
    c.received = 0;
    c.stallMs = qint64(m_stallTimeoutS.load()) * 1000;
    c.stalled = false;
    c.lastDone = -1;
    c.lastReported = -1;
    c.dataSocketNext = false;
    c.dataSocket = CURL_SOCKET_BAD;
    c.keptDataSocket = CURL_SOCKET_BAD;
    c.sinceActivity.start();
    c.sourceOffset = 0;
    c.errorBuffer[0] = 0;
    c.progressClock.start();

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
    outcome.code = curl_easy_perform(h);
    curl_slist_free_all(quoteList);
    curl_slist_free_all(preQuote);
    c.dataSocket = CURL_SOCKET_BAD;
    if (c.keptDataSocket != CURL_SOCKET_BAD) {
        // A failed upload's rest is dropped, and the server sees a reset.
        closeDescriptor(qintptr(c.keptDataSocket), outcome.code != CURLE_OK);
        c.keptDataSocket = CURL_SOCKET_BAD;
    }

    // libcurl drops the connection on most failures; mirror what is left.
    curl_socket_t socket = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(h, CURLINFO_ACTIVESOCKET, &socket) != CURLE_OK)
        socket = CURL_SOCKET_BAD;
    setState(socket != CURL_SOCKET_BAD ? LoggedIn : Unconnected);

    qDebug() << "Command finished:" << commandName(command) << "Is Error -" << (outcome.ok() ? "false" : "true");
    if (!outcome.ok()) {
        const bool connectFailed = outcome.code == CURLE_COULDNT_CONNECT || outcome.code == CURLE_OPERATION_TIMEDOUT;
        const bool dataConnectionFailed = connectFailed && (c.lastCode == 227 || c.lastCode == 229) && c.dataPort >= 0;
        if (c.stalled)
            outcome.text = QStringLiteral("No reply and no data moved for %1 seconds.").arg(c.stallMs / 1000);
        else if (outcome.code == CURLE_ABORTED_BY_CALLBACK)
            outcome.text = QStringLiteral("Operation aborted.");
        else if (dataConnectionFailed)
            // libcurl names the control connection's port here.
            outcome.text = QStringLiteral("Failed to open the data connection to %1 port %2: %3")
                               .arg(m_host)
                               .arg(c.dataPort)
                               .arg(QString::fromUtf8(curl_easy_strerror(outcome.code)));
        else
            outcome.text = c.errorBuffer[0] ? QString::fromUtf8(c.errorBuffer)
                                            : QString::fromUtf8(curl_easy_strerror(outcome.code));
        if (c.lastCode >= 400)
            outcome.text += QLatin1Char('\n') + c.lastReply;
        outcome.timedOut = c.stalled || outcome.code == CURLE_OPERATION_TIMEDOUT;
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

void FtpClientThread::closeSession(bool announce)
{
    if (!m_client || !m_client->handle)
        return;
    if (isConnected())
        setState(Closing);
    // Cleaning the handle up sends QUIT on a live connection; its reply has
    // its own limit (the progress callback still runs, its count from now).
    m_client->sinceActivity.start();
    curl_easy_setopt(m_client->handle, CURLOPT_SERVER_RESPONSE_TIMEOUT, QuitTimeoutS);
    curl_easy_cleanup(m_client->handle);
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
