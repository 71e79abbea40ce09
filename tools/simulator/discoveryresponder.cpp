/*
 * Answers UDP discovery for one simulated device. Datagrams arriving on the device's own socket,
 * or on an optional second socket bound to a shared broadcast address, are split into lines. Each
 * "get" is answered from the lookup, and each "set" is handed on through setRequested without
 * being applied here. All answers to one datagram go out as a single reply from the own socket,
 * either at once or after a timer. stop(), which each start() also runs first, deletes both
 * sockets.
 */
#include "discoveryresponder.h"

#include "svpath.h"

#include <QNetworkDatagram>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Text between the first and the last double quote, or the whole text.
QString unquoted(const QString& text)
{
    // For "a b" x the quotes sit at 0 and 4, giving a b; with fewer than two quotes the trimmed
    // text is returned.
    const int first = text.indexOf(QLatin1Char('"'));
    const int last = text.lastIndexOf(QLatin1Char('"'));
    if (first < 0 || last <= first)
        return text.trimmed();
    return text.mid(first + 1, last - first - 1);
}

} // namespace

DiscoveryResponder::DiscoveryResponder(Lookup lookup, QObject* parent)
    : QObject(parent)
    , m_lookup(std::move(lookup))
{
}

bool DiscoveryResponder::start(const QHostAddress& address, quint16 port, const QHostAddress& broadcast,
                               QString* error)
{
    // Earlier sockets go first, so a restart never leaves one bound twice.
    stop();
    m_own = new QUdpSocket(this);
    if (!m_own->bind(address, port)) {
        if (error)
            *error = QStringLiteral("UDP %1:%2: %3").arg(address.toString()).arg(port).arg(m_own->errorString());
        stop();
        return false;
    }
    connect(m_own, &QUdpSocket::readyRead, this, [this] { readPending(m_own); });

    if (!broadcast.isNull()) {
        m_broadcast = new QUdpSocket(this);
        // ShareAddress with ReuseAddressHint lets several simulators on one machine bind the same
        // broadcast address and port.
        if (!m_broadcast->bind(broadcast, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
            if (error)
                *error = QStringLiteral("UDP %1:%2: %3")
                             .arg(broadcast.toString())
                             .arg(port)
                             .arg(m_broadcast->errorString());
            // A failed broadcast bind also drops the own socket, so start() leaves both sockets
            // bound or neither.
            stop();
            return false;
        }
        connect(m_broadcast, &QUdpSocket::readyRead, this, [this] { readPending(m_broadcast); });
    }
    return true;
}

void DiscoveryResponder::stop()
{
    delete m_own;
    m_own = nullptr;
    delete m_broadcast;
    m_broadcast = nullptr;
}

void DiscoveryResponder::readPending(QUdpSocket* socket)
{
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        if (datagram.isValid())
            handleDatagram(datagram.data(), datagram.senderAddress(), quint16(datagram.senderPort()));
    }
}

void DiscoveryResponder::handleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort)
{
    QByteArray answer;
    int delayMs = 0;
    const QList<QByteArray> lines = datagram.split('\n');
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (raw.isEmpty())
            continue;
        const QString line = QString::fromUtf8(raw);
        emit lineReceived(line);

        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString rest = line.section(QLatin1Char(' '), 1);
        // The window covers the whole datagram's answer, including gets before this line, and a
        // later delay line replaces it; a zero, negative or non-numeric window leaves it
        // unchanged.
        if (verb == QLatin1String("delay")) {
            // Answer within the given time, at a random moment.
            const int window = rest.trimmed().toInt();
            if (window > 0)
                delayMs = int(QRandomGenerator::global()->bounded(window));
        } else if (verb == QLatin1String("get")) {
            const QString path = unquoted(rest);
            const QString value = m_lookup(SvPath::keyOfNodePath(path));
            if (value.isNull())
                answer += QStringLiteral("error \"%1\" unknown\n").arg(path).toUtf8();
            else
                answer += QStringLiteral("get \"%1\" \"%2\"\n").arg(path, value).toUtf8();
        } else if (verb == QLatin1String("set")) {
            // The search starts at index 1 to skip the opening quote; a set whose path is not
            // quoted is dropped without an answer.
            const int close = rest.indexOf(QLatin1Char('"'), 1);
            if (rest.startsWith(QLatin1Char('"')) && close > 0)
                emit setRequested(SvPath::keyOfNodePath(rest.mid(1, close - 1)), unquoted(rest.mid(close + 1)));
        }
    }

    // A datagram holding only set or delay lines gets no reply.
    if (answer.isEmpty() || m_silent || !m_own)
        return;
    // The QPointer lets a delayed reply find a socket deleted by stop() and send nothing; only
    // answers actually written are counted.
    QPointer<QUdpSocket> own = m_own;
    auto reply = [this, own, answer, sender, senderPort] {
        if (own && own->writeDatagram(answer, sender, senderPort) >= 0)
            ++m_answersSent;
    };
    delayMs += m_extraDelayMs;
    if (delayMs > 0)
        QTimer::singleShot(delayMs, this, reply);
    else
        reply();
}
