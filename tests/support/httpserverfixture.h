#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the update tests: serves fixed
// bodies by path and fails on demand (status codes, redirects, stalls,
// truncated and chunked bodies, endless bodies, bodies without a length,
// compressed bodies and bombs, hostile catalogues, trickled answers, endless
// 401/407 pages, headers without end, header blocks of a given size, answers
// sent byte for byte as given, then closed or reset; bodies held after their first quarter until
// released or cut). One request per connection; it tells how many
// of its connections are still open.
// As a proxy it answers the tunnel request for a "host:port" route
// (refuseTunnel).

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

// Points https_proxy at a server (host:port) while it lives, then restores it.
class HttpsProxySetting
{
public:
    explicit HttpsProxySetting(const QString& hostAndPort)
        : m_saved(qgetenv("https_proxy"))
    {
        qputenv("https_proxy", "http://" + hostAndPort.toLatin1());
    }
    ~HttpsProxySetting()
    {
        if (m_saved.isNull())
            qunsetenv("https_proxy");
        else
            qputenv("https_proxy", m_saved);
    }
    HttpsProxySetting(const HttpsProxySetting&) = delete;
    HttpsProxySetting& operator=(const HttpsProxySetting&) = delete;

private:
    const QByteArray m_saved;
};

class HttpServerFixture : public QObject
{
public:
    enum class Mode
    {
        Normal,    // Content-Length and the whole body
        Chunked,   // chunked transfer encoding, no length
        Truncated, // announces the whole body, sends half, closes
        Stall,     // headers and a first piece, then nothing
        Paced,     // the whole body in small pieces a few milliseconds apart
        NoLength,  // no Content-Length: the body, then the connection closes
        Endless,   // chunked, the body repeated for ever as fast as it is read
        EndlessNoLength, // no length, the body repeated for ever
        TrickleBody, // Content-Length and the headers, then the body a byte per trickle interval
        TrickleAll,  // the headers (padded long) and the body, a byte per trickle interval
        Flood,       // a huge Content-Length and an authentication challenge, then the body
                     // repeated for ever as fast as the client takes it
        EndlessHeaders, // the status line, then a header line per trickle interval, for ever
        FloodHeaders,   // the status line, then header lines for ever, as fast as the client takes them
        EndlessHeaderLine, // the status line, then one header line that never ends, as fast as the client takes it
        FloodChunked,   // like Flood, the body chunked instead of the length
        GzipChunked,    // the body (given gzipped) sent with "Transfer-Encoding: gzip, chunked"
        HeaderBlock,    // a 200 whose header block is exactly headerBytes long, then the body
        TinyChunks,     // a 200, chunked, its body one-byte chunks for ever, from a thread of its own
        Raw,            // the body is the whole answer, sent as given; then the connection closes
        RawReset,       // like Raw, then the connection is reset instead
        Held,           // headers and a first quarter, the rest only at release()
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Normal;
        QByteArray location; // for redirects
        QByteArray encoding; // Content-Encoding, the body given encoded
        int headerBytes = 0; // HeaderBlock: the header block's length, its last empty line included
        QByteArray headers{}; // lines sent as given (each ending in CRLF), before the mode's own
    };

    // A catalogue of nested elements, the given number of levels deep.
    static QByteArray deepNesting(int levels)
    {
        return "<?xml version=\"1.0\"?>" + QByteArray("<Config>").repeated(levels)
               + QByteArray("</Config>").repeated(levels);
    }
    // A catalogue whose one entity of `size` characters is referenced `count` times.
    static QByteArray entityBomb(int size, int count)
    {
        return "<?xml version=\"1.0\"?><!DOCTYPE Config [<!ENTITY a \"" + QByteArray(size, 'a') + "\">]>"
               "<Config><Brand Name=\"Velmor\">" + QByteArray("&a;").repeated(count) + "</Brand></Config>";
    }
    // `inflated` bytes of `fill` in gzip form (zeros give about 1000 to 1).
    static QByteArray gzip(qint64 inflated, const QByteArray& fill = QByteArray(1 << 20, '\0'))
    {
        z_stream z{};
        deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
        QByteArray out;
        char piece[65536];
        for (qint64 left = inflated; left > 0 || z.avail_in > 0;) {
            const QByteArray in = fill.left(int(std::min<qint64>(left, fill.size())));
            left -= in.size();
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.constData()));
            z.avail_in = uInt(in.size());
            const int flush = left > 0 ? Z_NO_FLUSH : Z_FINISH;
            do {
                z.next_out = reinterpret_cast<Bytef*>(piece);
                z.avail_out = sizeof piece;
                deflate(&z, flush);
                out.append(piece, int(sizeof piece - z.avail_out));
            } while (z.avail_out == 0);
            if (flush == Z_FINISH)
                break;
        }
        deflateEnd(&z);
        return out;
    }

    HttpServerFixture() { QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); }); }
    ~HttpServerFixture() override
    {
        close();
        for (auto& f : m_flooders) {
            f->thread.join();
            ::close(f->fd);
        }
    }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    void close()
    {
        m_server.close();
        for (auto& f : m_flooders) {
            f->stop = true;
            ::shutdown(f->fd, SHUT_RDWR);
        }
        for (const QPointer<QTcpSocket>& s : m_sockets) {
            if (s)
                s->abort();
        }
    }
    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:port", the update host setting that reaches this server.
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString url(const QString& path) const { return QStringLiteral("http://%1%2").arg(hostAndPort(), path); }

    void serve(const QString& path, const QByteArray& body, Mode mode = Mode::Normal, const QByteArray& encoding = {},
               const QByteArray& headers = {})
    {
        Response r;
        r.body = body;
        r.mode = mode;
        r.encoding = encoding;
        r.headers = headers;
        m_routes.insert(path, r);
    }
    void fail(const QString& path, int status) { m_routes.insert(path, Response{status, "error page", Mode::Normal, {}, {}}); }
    void redirect(const QString& path, const QString& target, int status = 302)
    {
        m_routes.insert(path, Response{status, "moved", Mode::Normal, target.toUtf8(), {}});
    }
    // Answers the path with this status and an endless chunked body.
    void endless(const QString& path, int status, const QByteArray& piece)
    {
        m_routes.insert(path, Response{status, piece, Mode::Endless, {}, {}});
    }
    // Answers the path with this status (401 or 407; 200 for a body without
    // end), the header lines given (each ending in CRLF), a challenge, the
    // length 99999999999 and a body without end, sent from a thread of its own
    // as fast as the client takes it.
    void flood(const QString& path, int status, const QByteArray& headers = {})
    {
        Response r{status, QByteArray(256 * 1024, 'x'), Mode::Flood, {}, {}};
        r.headers = headers;
        m_routes.insert(path, r);
    }
    // Answers the path with a 200 whose chunked body is one-byte chunks without
    // end, sent from a thread of its own as fast as the client takes them.
    void tinyChunks(const QString& path)
    {
        m_routes.insert(path, Response{200, QByteArray("1\r\nx\r\n").repeated(4096), Mode::TinyChunks, {}, {}});
    }
    // Answers the path with a status line and header lines that never end,
    // one per trickle interval or as fast as the client takes them.
    void endlessHeaders(const QString& path, bool fast)
    {
        m_routes.insert(path, Response{200, {}, fast ? Mode::FloodHeaders : Mode::EndlessHeaders, {}, {}});
    }
    // Answers the tunnel request for "host:port" as a proxy that wants a
    // password: 407, its challenge and a body without end behind a huge
    // length (or chunked), flooded from a thread of its own.
    void refuseTunnel(const QString& hostAndPort, bool chunked)
    {
        m_routes.insert(hostAndPort, Response{407, QByteArray(256 * 1024, 'x'), chunked ? Mode::FloodChunked : Mode::Flood, {}, {}});
    }
    // Answers the path with one header line that never ends.
    void endlessHeaderLine(const QString& path)
    {
        m_routes.insert(path, Response{200, {}, Mode::EndlessHeaderLine, {}, {}});
    }
    // Answers the path with a 200 whose header block is exactly `bytes` long.
    void headerBlock(const QString& path, int bytes, const QByteArray& body)
    {
        Response r{200, body, Mode::HeaderBlock, {}, {}};
        r.headerBytes = bytes;
        m_routes.insert(path, r);
    }
    // Answers the path with exactly these bytes, then closes the connection
    // (or resets it).
    void raw(const QString& path, const QByteArray& answer, bool reset = false)
    {
        m_routes.insert(path, Response{200, answer, reset ? Mode::RawReset : Mode::Raw, {}, {}});
    }
    // Connections accepted and not yet closed (by either side).
    int openConnections() const { return m_open; }
    // The pause between two trickled bytes (50 ms by default).
    void setTrickleInterval(int ms) { m_trickleMs = ms; }
    // Closes every Held connection, the rest of its body unsent.
    void cutHeld()
    {
        for (const auto& held : std::exchange(m_held, {})) {
            if (held.first)
                held.first->abort();
        }
    }
    // Sends the rest of every Held body to its client, then closes.
    void release()
    {
        for (const auto& [socket, rest] : std::exchange(m_held, {})) {
            if (!socket)
                continue;
            socket->write(rest);
            socket->disconnectFromHost();
        }
    }
    // Bytes written to clients so far (endless bodies included).
    qint64 bytesSent() const { return m_sent; }
    // Connections whose client has closed them, as the system sees it now,
    // whether or not this thread's event loop has run since.
    int closedByClient() const
    {
        int closed = 0;
        for (const QPointer<QTcpSocket>& s : m_sockets) {
            if (!s || s->socketDescriptor() < 0)
                continue;
            pollfd p{int(s->socketDescriptor()), POLLRDHUP, 0};
            if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)))
                ++closed;
        }
        return closed;
    }
    // Paths requested so far, in order.
    QStringList requests() const { return m_requests; }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            socket->setParent(this);
            ++m_open;
            // Counted once when it closes, whoever closed it.
            auto counted = std::make_shared<bool>(false);
            auto closed = [this, counted] {
                if (!*counted) {
                    *counted = true;
                    --m_open;
                }
            };
            QObject::connect(socket, &QAbstractSocket::stateChanged, this,
                             [closed](QAbstractSocket::SocketState state) {
                                 if (state == QAbstractSocket::UnconnectedState)
                                     closed();
                             });
            QObject::connect(socket, &QObject::destroyed, this, closed);
            auto* buffer = new QByteArray;
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
                buffer->append(socket->readAll());
                const int end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QList<QByteArray> first = buffer->left(buffer->indexOf("\r\n")).split(' ');
                buffer->clear();
                respond(socket, first.size() > 1 ? QString::fromUtf8(first.at(1)) : QString());
            });
            QObject::connect(socket, &QObject::destroyed, [buffer] { delete buffer; });
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    void respond(QTcpSocket* socket, const QString& path)
    {
        m_requests.append(path);
        const auto it = m_routes.constFind(path);
        Response r = it == m_routes.constEnd() ? Response{404, "not found", Mode::Normal, {}, {}} : *it;
        if (r.mode == Mode::Raw) {
            socket->write(r.body);
            socket->disconnectFromHost();
            return;
        }
        if (r.mode == Mode::RawReset) {
            // Written to the system at once; closed with no linger, the close is a reset.
            const int fd = int(socket->socketDescriptor());
            for (qint64 at = 0; at < r.body.size();) {
                const ssize_t n = ::send(fd, r.body.constData() + at, size_t(r.body.size() - at), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                at += n;
            }
            const linger reset{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            socket->abort();
            return;
        }
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nConnection: close\r\n";
        if (!r.location.isEmpty())
            head += "Location: " + r.location + "\r\n";
        if (!r.encoding.isEmpty())
            head += "Content-Encoding: " + r.encoding + "\r\n";
        head += r.headers;
        if (r.mode == Mode::EndlessHeaders) {
            socket->write("HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n");
            auto* timer = new QTimer(socket);
            auto line = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket, line] {
                const QByteArray header = "X-Line-" + QByteArray::number((*line)++) + ": more\r\n";
                socket->write(header);
                m_sent += header.size();
            });
            timer->start(m_trickleMs);
            return;
        }
        if (r.mode == Mode::FloodHeaders) {
            const QByteArray lines = QByteArray("X-More: more\r\n").repeated(4096);
            writeWithoutEnd(socket, "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n", lines, 4 * lines.size());
            return;
        }
        if (r.mode == Mode::EndlessHeaderLine) {
            const QByteArray more(64 * 1024, 'x');
            writeWithoutEnd(socket, "HTTP/1.1 200 X\r\nX-Long: ", more, 4 * more.size());
            return;
        }
        if (r.mode == Mode::TinyChunks) {
            floodFromThread(socket, head + "Transfer-Encoding: chunked\r\n\r\n", r.body);
            return;
        }
        if (r.mode == Mode::Flood || r.mode == Mode::FloodChunked) {
            head += r.status == 407 ? "Proxy-Authenticate: Basic realm=\"update\"\r\n"
                                    : "WWW-Authenticate: Basic realm=\"update\"\r\n";
            QByteArray piece = r.body;
            if (r.mode == Mode::Flood) {
                head += "Content-Length: 99999999999\r\n\r\n";
            } else {
                head += "Transfer-Encoding: chunked\r\n\r\n";
                piece = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
            }
            floodFromThread(socket, head, piece);
            return;
        }
        if (r.mode == Mode::HeaderBlock) {
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
            const QByteArray padding = "X-Padding: ";
            const int fill = r.headerBytes - head.size() - padding.size() - 4;
            head += padding + QByteArray(qMax(0, fill), 'p') + "\r\n\r\n";
            socket->write(head + r.body);
            m_sent += r.body.size();
            socket->disconnectFromHost();
            return;
        }
        if (r.mode == Mode::Endless || r.mode == Mode::EndlessNoLength) {
            const bool chunked = r.mode == Mode::Endless;
            const QByteArray piece = chunked ? QByteArray::number(r.body.size(), 16) + "\r\n" + r.body + "\r\n" : r.body;
            writeWithoutEnd(socket, head + (chunked ? "Transfer-Encoding: chunked\r\n\r\n" : "\r\n"), piece, 256 * 1024);
            return;
        }
        if (r.mode == Mode::TrickleBody || r.mode == Mode::TrickleAll) {
            head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
            if (r.mode == Mode::TrickleAll)
                head += "X-Padding: " + QByteArray(4000, 'x') + "\r\n";
            head += "\r\n";
            QByteArray rest = r.body;
            if (r.mode == Mode::TrickleBody) {
                socket->write(head);
                socket->flush();
            } else {
                rest.prepend(head);
            }
            auto* timer = new QTimer(socket);
            auto at = std::make_shared<int>(0);
            QObject::connect(timer, &QTimer::timeout, socket, [this, socket, timer, at, rest] {
                if (*at >= rest.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(rest.mid((*at)++, 1));
                socket->flush();
                ++m_sent;
            });
            timer->start(m_trickleMs);
            return;
        }
        if (r.mode == Mode::NoLength) {
            socket->write(head + "\r\n" + r.body);
            m_sent += r.body.size();
            socket->disconnectFromHost();
            return;
        }
        if (r.mode == Mode::Chunked || r.mode == Mode::GzipChunked) {
            socket->write(head + (r.mode == Mode::Chunked ? "Transfer-Encoding: chunked\r\n\r\n"
                                                          : "Transfer-Encoding: gzip, chunked\r\n\r\n"));
            for (int at = 0; at < r.body.size(); at += 65536) {
                const QByteArray piece = r.body.mid(at, 65536);
                socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            }
            socket->write("0\r\n\r\n");
            socket->disconnectFromHost();
            return;
        }
        socket->write(head + "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n");
        switch (r.mode) {
        case Mode::Truncated:
            socket->write(r.body.left(r.body.size() / 2));
            socket->disconnectFromHost();
            break;
        case Mode::Paced: {
            auto* timer = new QTimer(socket);
            timer->setInterval(5);
            auto at = std::make_shared<int>(0);
            const QByteArray body = r.body;
            QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, at, body] {
                socket->write(body.mid(*at, 16384));
                *at += 16384;
                if (*at >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                }
            });
            timer->start();
            break;
        }
        case Mode::Stall:
            socket->write(r.body.left(r.body.size() / 4));
            socket->flush();
            break;
        case Mode::Held:
            socket->write(r.body.left(r.body.size() / 4));
            socket->flush();
            m_held.append({ socket, r.body.mid(r.body.size() / 4) });
            break;
        default:
            socket->write(r.body);
            socket->disconnectFromHost();
            break;
        }
    }

    // Writes head, then piece again and again as the client reads, so the
    // server holds little.
    void writeWithoutEnd(QTcpSocket* socket, const QByteArray& head, const QByteArray& piece, qint64 queued)
    {
        socket->write(head);
        auto more = [this, socket, piece, queued] {
            while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < queued) {
                socket->write(piece);
                m_sent += piece.size();
            }
        };
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
        more();
    }

    // A thread of its own writes to the connection as fast as the client
    // reads, until the client closes it (or the fixture closes).
    struct Flooder
    {
        std::thread thread;
        int fd = -1;
        std::atomic<bool> stop{false};
    };
    void floodFromThread(QTcpSocket* socket, const QByteArray& head, const QByteArray& piece)
    {
        auto f = std::make_unique<Flooder>();
        f->fd = ::dup(int(socket->socketDescriptor()));
        Flooder* flooder = f.get();
        f->thread = std::thread([this, flooder, bytes = head + piece, piece] {
            qint64 at = 0; // within bytes, then within piece for ever
            QByteArray current = bytes;
            while (!flooder->stop) {
                pollfd p{flooder->fd, POLLOUT, 0};
                if (::poll(&p, 1, 100) <= 0)
                    continue;
                const ssize_t n = ::send(flooder->fd, current.constData() + at, size_t(current.size() - at),
                                         MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
                    break;
                if (n > 0) {
                    m_sent += n;
                    at += n;
                    if (at == current.size()) {
                        current = piece;
                        at = 0;
                    }
                }
            }
        });
        m_flooders.push_back(std::move(f));
    }

    QTcpServer m_server;
    std::vector<std::unique_ptr<Flooder>> m_flooders;
    QHash<QString, Response> m_routes;
    QStringList m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
    QList<std::pair<QPointer<QTcpSocket>, QByteArray>> m_held;
    std::atomic<qint64> m_sent{0};
    int m_open = 0;
    int m_trickleMs = 50;
};
