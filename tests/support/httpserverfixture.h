#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for the update tests: serves fixed
// bodies by path and fails on demand (status codes, redirects, stalls,
// truncated and chunked bodies). One request per connection.

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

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
    };
    struct Response
    {
        int status = 200;
        QByteArray body;
        Mode mode = Mode::Normal;
        QByteArray location; // for redirects
    };

    HttpServerFixture() { QObject::connect(&m_server, &QTcpServer::newConnection, this, [this] { accept(); }); }
    ~HttpServerFixture() override { close(); }

    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    void close()
    {
        m_server.close();
        for (const QPointer<QTcpSocket>& s : m_sockets) {
            if (s)
                s->abort();
        }
    }
    quint16 port() const { return m_server.serverPort(); }
    // "127.0.0.1:port", the update host setting that reaches this server.
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }
    QString url(const QString& path) const { return QStringLiteral("http://%1%2").arg(hostAndPort(), path); }

    void serve(const QString& path, const QByteArray& body, Mode mode = Mode::Normal)
    {
        Response r;
        r.body = body;
        r.mode = mode;
        m_routes.insert(path, r);
    }
    void fail(const QString& path, int status) { m_routes.insert(path, Response{status, "error page", Mode::Normal, {}}); }
    void redirect(const QString& path, const QString& target, int status = 302)
    {
        m_routes.insert(path, Response{status, "moved", Mode::Normal, target.toUtf8()});
    }
    // Paths requested so far, in order.
    QStringList requests() const { return m_requests; }

private:
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets.append(socket);
            socket->setParent(this);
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
        Response r = it == m_routes.constEnd() ? Response{404, "not found", Mode::Normal, {}} : *it;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\nConnection: close\r\n";
        if (!r.location.isEmpty())
            head += "Location: " + r.location + "\r\n";
        if (r.mode == Mode::Chunked) {
            socket->write(head + "Transfer-Encoding: chunked\r\n\r\n");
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
        default:
            socket->write(r.body);
            socket->disconnectFromHost();
            break;
        }
    }

    QTcpServer m_server;
    QHash<QString, Response> m_routes;
    QStringList m_requests;
    QList<QPointer<QTcpSocket>> m_sockets;
};
