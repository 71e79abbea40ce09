/*
 * Simulates a processor's control interface: a TCP server whose accepted sockets are wrapped in
 * SimConnection, and a DiscoveryResponder for UDP that reads the same SvTable. Each TCP line goes
 * through handleLine: it is logged, offered to an optional line hook, then split into verb, path
 * and optional value and answered by handleRequest against the table. Changes from set, bump,
 * setValue, reloads and datagram sets go through pushChange, which emits valueChanged and sends
 * SUBR lines to each connection subscribed to the key. All replies pass through sendLine, which
 * drops them while silent and otherwise adds the reply delay and line ending.
 */
#include "devicesimulator.h"

#include "base/constants.h"
#include "discoveryresponder.h"
#include "simconnection.h"

#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

namespace {

// setClassName defines this key when the table lacks it.
const QString classNameKey = QStringLiteral(R"(\\this\Node\AT\Class_Name)");
// The only user name handleLogin accepts.
const QString loginUser = QStringLiteral("administrator");

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// The responder reads values through this lambda, so it always sees the current table, even after
// a reload.
DeviceSimulator::DeviceSimulator(const QHostAddress& address, QObject* parent)
    : QObject(parent)
    , m_address(address)
    , m_port(DEVICE_PORT)
    , m_svs(SvTable::processorDefaults(TARGET_HARDWARE_CLASS_NAME))
    , m_server(new QTcpServer(this))
    , m_responder(new DiscoveryResponder([this](const QString& key) { return m_svs.text(key); }, this))
{
    connect(m_server, &QTcpServer::newConnection, this, &DeviceSimulator::onNewConnection);
    connect(m_responder, &DiscoveryResponder::lineReceived, this, [this](const QString& line) {
        logLine(line, true);
    });
    connect(m_responder, &DiscoveryResponder::setRequested, this, &DeviceSimulator::applyUdpSet);
}

// Cuts the connections' signals to this object, so their finished and lineReceived handlers cannot
// reach a simulator that is being destroyed.
DeviceSimulator::~DeviceSimulator()
{
    for (SimConnection* connection : qAsConst(m_connections))
        connection->disconnect(this);
}

// Calling stop first makes a restart drop every existing connection. After listening, m_port holds
// the port actually bound; with port 0, the kernel picks one, and the responder and later
// setListening use it. If UDP fails, TCP is closed again, so the start succeeds on both or on
// neither.
bool DeviceSimulator::start(QString* error)
{
    stop();
    if (!m_server->listen(m_address, m_port)) {
        if (error)
            *error = QStringLiteral("TCP %1:%2: %3").arg(m_address.toString()).arg(m_port).arg(m_server->errorString());
        return false;
    }
    m_port = m_server->serverPort();
    applyReceiveBuffer();
    if (!m_responder->start(m_address, m_port, m_broadcast, error)) {
        m_server->close();
        return false;
    }
    return true;
}

// The list is cleared and the signals are cut before each abort, so the finished handler neither
// removes nor deletes the connection a second time, and no clientDisconnected is emitted.
void DeviceSimulator::stop()
{
    m_server->close();
    m_responder->stop();
    const QList<SimConnection*> connections = m_connections;
    m_connections.clear();
    for (SimConnection* connection : connections) {
        connection->disconnect(this);
        connection->abortNow();
        connection->deleteLater();
    }
}

// Switching off closes only the listening socket; accepted connections stay up. Switching on
// reuses m_port and reapplies the receive buffer.
bool DeviceSimulator::setListening(bool listening, QString* error)
{
    if (!listening) {
        m_server->close();
        return true;
    }
    if (m_server->isListening())
        return true;
    if (m_server->listen(m_address, m_port)) {
        applyReceiveBuffer();
        return true;
    }
    if (error)
        *error = m_server->errorString();
    return false;
}

// Applies to current connections here and to later ones in onNewConnection; negative values become
// 0.
void DeviceSimulator::setReplySpacing(int ms)
{
    m_spacingMs = qMax(0, ms);
    for (SimConnection* connection : qAsConst(m_connections))
        connection->setSpacing(m_spacingMs);
}

void DeviceSimulator::setReceiveBuffer(int bytes)
{
    m_receiveBuffer = qMax(0, bytes);
    applyReceiveBuffer();
}

// Nothing is set while not listening or with a size of 0; start calls this again, so a size set
// before start still takes effect.
void DeviceSimulator::applyReceiveBuffer()
{
    // Accepted connections inherit the listening socket's buffer size.
    const qintptr fd = m_server->isListening() ? m_server->socketDescriptor() : -1;
    if (fd < 0 || m_receiveBuffer <= 0)
        return;
    const int size = m_receiveBuffer;
    ::setsockopt(int(fd), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

bool DeviceSimulator::isListening() const
{
    return m_server->isListening();
}

void DeviceSimulator::setClassName(const QString& className)
{
    if (!m_svs.contains(classNameKey))
        m_svs.defineString(classNameKey, QString());
    setValue(classNameKey, className);
}

QString DeviceSimulator::className() const
{
    return m_svs.text(classNameKey);
}

// A change is pushed to every subscriber with no writer excluded. Returns true for unchanged
// values as well; false means the table reported the key unknown or the value invalid.
bool DeviceSimulator::setValue(const QString& path, const QString& value)
{
    const SvPath p = SvPath::parse(path);
    const SvTable::Change change = m_svs.set(p.key, value, p.aspect);
    if (change == SvTable::Change::Changed)
        pushChange(p.key, nullptr);
    return change == SvTable::Change::Changed || change == SvTable::Change::Unchanged;
}

// Gives the largest queue among the connections, not their sum, so one slow reader is enough to
// throttle the flood.
qint64 DeviceSimulator::bytesToWrite() const
{
    qint64 most = 0;
    for (const SimConnection* connection : m_connections)
        most = qMax(most, connection->bytesToWrite());
    return most;
}

// The table is bypassed: the fields go out as given, under the path each subscriber wrote. The
// count includes lines that sendLine drops while silent.
int DeviceSimulator::pushRawFields(const QString& path, const QStringList& fields)
{
    const QString key = SvPath::parse(path).key;
    int sent = 0;
    const QList<SimConnection*> connections = m_connections;
    for (SimConnection* connection : connections) {
        const auto it = connection->subscriptions().constFind(key);
        if (it == connection->subscriptions().constEnd())
            continue;
        QString line = SUBR + QLatin1Char(' ') + quoted(it.value());
        for (const QString& field : fields)
            line += QLatin1Char(' ') + quoted(field);
        sendLine(connection, line);
        ++sent;
    }
    return sent;
}

// Only the key is used, so an aspect in the path is ignored.
QString DeviceSimulator::value(const QString& path) const
{
    return m_svs.text(SvPath::parse(path).key);
}

bool DeviceSimulator::loadSvs(const QString& jsonFile, QString* error)
{
    return reloadWithPush([&](SvTable& table, QString* e) { return table.loadJsonFile(jsonFile, e); }, error);
}

bool DeviceSimulator::loadSvsFromJson(const QByteArray& json, QString* error)
{
    return reloadWithPush([&](SvTable& table, QString* e) { return table.loadJson(json, e); }, error);
}

// Reply values of every subscribed key are snapshotted before loading. After a successful load,
// only keys whose values differ and still give values are pushed, so a key gone from the new table
// is not pushed. A failed load pushes nothing.
bool DeviceSimulator::reloadWithPush(const std::function<bool(SvTable&, QString*)>& load, QString* error)
{
    QMap<QString, QStringList> before;
    for (const QString& key : subscriptions())
        before.insert(key, m_svs.replyValues(key));
    if (!load(m_svs, error))
        return false;
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const QStringList after = m_svs.replyValues(it.key());
        if (!after.isEmpty() && after != it.value())
            pushChange(it.key(), nullptr);
    }
    return true;
}

// Replies already queued are discarded when silence starts and are not restored when it ends.
void DeviceSimulator::setSilent(bool silent)
{
    m_silent = silent;
    if (silent) {
        for (SimConnection* connection : qAsConst(m_connections))
            connection->discardQueued();
    }
}

void DeviceSimulator::setUdpSilent(bool silent)
{
    m_responder->setSilent(silent);
}

void DeviceSimulator::setUdpReplyDelay(int ms)
{
    m_responder->setExtraDelay(qMax(0, ms));
}

// Keyed by the parsed key, so every aspect of the path goes unanswered, whatever the verb.
void DeviceSimulator::setUnanswered(const QString& path, bool unanswered)
{
    const QString key = SvPath::parse(path).key;
    if (unanswered)
        m_unanswered.insert(key);
    else
        m_unanswered.remove(key);
}

// A kept value ignores "set" and datagram sets, but not "bump".
void DeviceSimulator::setKeepsValue(const QString& path, bool keeps)
{
    const QString key = SvPath::parse(path).key;
    if (keeps)
        m_keptValues.insert(key);
    else
        m_keptValues.remove(key);
}

// Used only by a plain get; asyncget and sub answer at once. A value of 0 or less removes the
// delay.
void DeviceSimulator::setGetReplyDelay(const QString& path, int ms)
{
    const QString key = SvPath::parse(path).key;
    if (ms > 0)
        m_getDelays.insert(key, ms);
    else
        m_getDelays.remove(key);
}

bool DeviceSimulator::isUdpSilent() const
{
    return m_responder->isSilent();
}

int DeviceSimulator::discoveryAnswersSent() const
{
    return m_responder->answersSent();
}

// Only connections open now stop reading; later ones read normally.
void DeviceSimulator::stopReading()
{
    for (SimConnection* connection : qAsConst(m_connections))
        connection->setReadPace(0, 0);
}

// The list is copied because a connection's finished handler removes it from m_connections.
void DeviceSimulator::dropConnections()
{
    const QList<SimConnection*> connections = m_connections;
    for (SimConnection* connection : connections)
        connection->abortNow();
}

void DeviceSimulator::closeConnections()
{
    const QList<SimConnection*> connections = m_connections;
    for (SimConnection* connection : connections)
        connection->closeNow();
}

void DeviceSimulator::clearReceivedLines()
{
    m_receivedLines.clear();
    m_receivedDatagramLines.clear();
}

bool DeviceSimulator::setLogFile(const QString& fileName, QString* error)
{
    m_logFile.close();
    m_logFile.setFileName(fileName);
    if (m_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return true;
    if (error)
        *error = QStringLiteral("%1: %2").arg(fileName, m_logFile.errorString());
    return false;
}

// Each key subscribed on any connection, listed once and sorted.
QStringList DeviceSimulator::subscriptions() const
{
    QSet<QString> keys;
    for (const SimConnection* connection : m_connections) {
        for (auto it = connection->subscriptions().constBegin(); it != connection->subscriptions().constEnd(); ++it)
            keys.insert(it.key());
    }
    QStringList sorted(keys.begin(), keys.end());
    sorted.sort();
    return sorted;
}

// Every pending socket is taken in one call. The greeting goes out only when the device is not
// silent and greeting is on, after the reply delay.
void DeviceSimulator::onNewConnection()
{
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        auto* connection = new SimConnection(socket, this);
        connection->setSpacing(m_spacingMs);
        m_connections.append(connection);
        connect(connection, &SimConnection::lineReceived, this, [this, connection](const QString& line) {
            handleLine(connection, line);
        });
        connect(connection, &SimConnection::finished, this, [this, connection] {
            m_connections.removeOne(connection);
            connection->deleteLater();
            emit clientDisconnected();
        });
        if (!m_silent && m_greet)
            connection->send((KIVNET_CONSOLE + QLatin1String("\r\n")).toUtf8(), m_delayMs);
        emit clientConnected();
    }
}

// Datagram lines get a "udp " prefix in the log file, which is flushed after each line.
void DeviceSimulator::logLine(const QString& line, bool udp)
{
    if (udp)
        m_receivedDatagramLines.append(line);
    else
        m_receivedLines.append(line);
    if (m_logFile.isOpen()) {
        m_logFile.write(((udp ? QStringLiteral("udp ") : QString()) + line + QLatin1Char('\n')).toUtf8());
        m_logFile.flush();
    }
    if (udp)
        emit datagramLineReceived(line);
    else
        emit lineReceived(line);
}

// Parsing examples: set "\\a\b" "5" gives verb set, path \\a\b and value 5; get foo bar gives path
// "foo bar" and no value. With no closing quote, the path keeps the whole rest, quote included.
// The value runs from the first to the last quote after the path.
void DeviceSimulator::handleLine(SimConnection* connection, const QString& line)
{
    logLine(line, false);
    if (!m_connections.contains(connection))
        return; // dropped by a receiver of lineReceived
    if (m_lineHook && m_lineHook(connection, line))
        return;

    const QString trimmed = line.trimmed();
    if (trimmed.isEmpty())
        return;
    if (trimmed == QLatin1String("connect") || trimmed.startsWith(QLatin1String("connect "))) {
        handleLogin(connection, trimmed);
        return;
    }

    // verb "path" ["value"]; a path without quotes runs to the end of the line.
    const int space = trimmed.indexOf(QLatin1Char(' '));
    const QString verb = space < 0 ? trimmed : trimmed.left(space);
    const QString rest = space < 0 ? QString() : trimmed.mid(space + 1).trimmed();
    QString path = rest;
    std::optional<QString> value;
    if (rest.startsWith(QLatin1Char('"'))) {
        const int close = rest.indexOf(QLatin1Char('"'), 1);
        if (close > 0) {
            path = rest.mid(1, close - 1);
            const QString tail = rest.mid(close + 1);
            const int first = tail.indexOf(QLatin1Char('"'));
            const int last = tail.lastIndexOf(QLatin1Char('"'));
            if (first >= 0 && last > first)
                value = tail.mid(first + 1, last - first - 1);
        }
    }
    handleRequest(connection, verb, path, value);
}

// For connect administrator "pw", the user is administrator and the password is pw; with no
// quotes, the password is the whole rest. A bare "connect" has an empty user and is refused. The
// password is checked only if one was set.
void DeviceSimulator::handleLogin(SimConnection* connection, const QString& line)
{
    const QString user = line.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
    const QString rest = line.section(QLatin1Char(' '), 2, -1, QString::SectionSkipEmpty);
    QString password = rest;
    const int first = rest.indexOf(QLatin1Char('"'));
    const int last = rest.lastIndexOf(QLatin1Char('"'));
    if (first >= 0 && last > first)
        password = rest.mid(first + 1, last - first - 1);

    const bool accepted = !m_refuseLogin && user == loginUser && (!m_password || *m_password == password);
    connection->setLoggedIn(accepted);
    sendLine(connection, accepted ? CONNECT_ADMIN_LOGIN : ADMIN_LOGIN_FAIL);
    emit loginAttempted(password, accepted);
}

// A limit read (Min or Max) is answered with the GET verb, even for sub, and subscribes nothing. A
// sub stores the path as written, and later pushes use that path.
void DeviceSimulator::handleRequest(SimConnection* connection, const QString& verb, const QString& path,
                                    const std::optional<QString>& value)
{
    const SvPath p = SvPath::parse(path);
    if (m_unanswered.contains(p.key))
        return;
    const bool known = m_svs.contains(p.key);

    if (verb == GET || verb == ASYNCGET || verb == SUB) {
        if (!known) {
            sendError(connection, path, QStringLiteral("unknown"));
        } else if (p.aspect == SvPath::Aspect::Min || p.aspect == SvPath::Aspect::Max) {
            const QString limit = m_svs.limitText(p.key, p.aspect == SvPath::Aspect::Max);
            if (limit.isNull())
                sendError(connection, path, QStringLiteral("no limit"));
            else
                sendLine(connection, GET + QLatin1Char(' ') + quoted(path) + QLatin1Char(' ') + quoted(limit));
        } else if (verb == SUB) {
            connection->subscriptions().insert(p.key, path);
            sendValues(connection, SUBR, path, p.key);
        } else {
            sendValues(connection, GET, path, p.key, verb == GET ? m_getDelays.value(p.key) : 0);
        }
        return;
    }

    // An unsub of a key that is not subscribed is ignored without an answer.
    if (verb == UNSUB) {
        // A limit is read once; ending its read leaves the value subscribed.
        if (p.aspect != SvPath::Aspect::Min && p.aspect != SvPath::Aspect::Max)
            connection->subscriptions().remove(p.key);
        return;
    }

    // A "set" of a known kept key only echoes the current values. A bump ignores keeping and is
    // seen by the writer only through a subscription. The echo is queued before the push, and for
    // a "set" the writer is left out of the push.
    if (verb == SET || verb == QLatin1String("bump")) {
        if (!value) {
            sendError(connection, path, QStringLiteral("missing value"));
            return;
        }
        const bool bump = verb != SET;
        if (!bump && known && m_keptValues.contains(p.key)) {
            sendValues(connection, SET, path, p.key);
            return;
        }
        const SvTable::Change change = bump ? m_svs.bump(p.key, *value) : m_svs.set(p.key, *value, p.aspect);
        if (change == SvTable::Change::Unknown) {
            sendError(connection, path, QStringLiteral("unknown"));
            return;
        }
        if (change == SvTable::Change::Invalid) {
            sendError(connection, path, QStringLiteral("invalid value"));
            return;
        }
        // The writer of a "set" gets the echo; a bump is seen through the
        // subscriptions only, the writer's included.
        if (!bump)
            sendValues(connection, SET, path, p.key);
        if (change == SvTable::Change::Changed)
            pushChange(p.key, bump ? nullptr : connection);
        return;
    }

    // The entries are sent one per tab-indented line, closed by "endlc". The drop switch fires
    // once: it sends the header and the first entry, then aborts once the queue is sent.
    if (verb == LC) {
        const Sv* sv = m_svs.find(p.key);
        if (!sv) {
            sendError(connection, path, QStringLiteral("unknown"));
            return;
        }
        if (sv->enumeration.isEmpty()) {
            sendError(connection, path, QStringLiteral("no enumeration"));
            return;
        }
        sendLine(connection, LC + QLatin1Char(' ') + quoted(path));
        if (m_dropInEnumeration) {
            m_dropInEnumeration = false;
            sendLine(connection, QLatin1Char('\t') + sv->enumeration.first());
            connection->abortAfterQueued(m_delayMs);
            return;
        }
        for (const QString& entry : sv->enumeration)
            sendLine(connection, QLatin1Char('\t') + entry);
        sendLine(connection, QStringLiteral("endlc"));
        return;
    }

    sendError(connection, verb, QStringLiteral("unknown command"));
}

// The delay is the base reply delay plus the extra delay.
void DeviceSimulator::sendLine(SimConnection* connection, const QString& line, int extraDelayMs)
{
    if (!m_silent)
        connection->send(line.toUtf8() + m_lineEnding, m_delayMs + extraDelayMs);
}

void DeviceSimulator::sendError(SimConnection* connection, const QString& path, const QString& reason)
{
    sendLine(connection, QStringLiteral("error ") + quoted(path) + QLatin1Char(' ') + reason);
}

// Each value from the table's reply values becomes its own quoted field.
void DeviceSimulator::sendValues(SimConnection* connection, const QString& verb, const QString& path,
                                 const QString& key, int extraDelayMs)
{
    QString line = verb + QLatin1Char(' ') + quoted(path);
    for (const QString& value : m_svs.replyValues(key))
        line += QLatin1Char(' ') + quoted(value);
    sendLine(connection, line, extraDelayMs);
}

// valueChanged is emitted before any line is queued. Each subscriber is answered under the path it
// subscribed with.
void DeviceSimulator::pushChange(const QString& key, SimConnection* except)
{
    emit valueChanged(key);
    const QList<SimConnection*> connections = m_connections;
    for (SimConnection* connection : connections) {
        if (connection == except)
            continue;
        const auto it = connection->subscriptions().constFind(key);
        if (it != connection->subscriptions().constEnd())
            sendValues(connection, SUBR, it.value(), key);
    }
}

// With a delay, the kept-value check runs when the set is applied, so a key kept during the wait
// is not changed.
void DeviceSimulator::applyUdpSet(const QString& key, const QString& value)
{
    // A datagram gets no answer either way.
    if (m_datagramSetDelayMs > 0) {
        QTimer::singleShot(m_datagramSetDelayMs, Qt::PreciseTimer, this, [this, key, value] {
            if (!m_keptValues.contains(SvPath::parse(key).key))
                setValue(key, value);
        });
        return;
    }
    if (!m_keptValues.contains(SvPath::parse(key).key))
        setValue(key, value);
}
