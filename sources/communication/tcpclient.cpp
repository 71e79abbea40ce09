/*
 * Runs the processor session from its own thread: a network thread carries the bytes, a
 * FrameDecoder thread turns received chunks into batches, and this object turns the batches into
 * signals. doConnect counts a pending connect, which the network thread's connectStarted report
 * settles; while any connect is pending, reports from the earlier connection are dropped. Each
 * settled connect bumps the generation and resets the decoder, so batches decoded for an older
 * connection are ignored. Outgoing requests and the login password are checked for line breaks and
 * quotes before they are sent.
 */
#include "communication/tcpclient.h"

#include "base/constants.h"
#include "communication/framedecoder.h"
#include "communication/metatypes.h"
#include "base/persistency.h"
#include "communication/tcpclientthread.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSettings>
#include <QTimer>

namespace {

// True for any carriage return, line feed or double quote; empty text gives false. The login line
// quotes its password and ends in a newline, so these characters would change the line.
bool holdsLineBreakOrQuote(const QString& text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('"'))
            return true;
    }
    return false;
}
}

TCPClient* TCPClient::instance()
{
    return Singleton<TCPClient>::instance();
}

// Meta types are registered before any queued connection needs them, and both threads start only
// after every connection is made.
TCPClient::TCPClient()
{
    registerDeviceLinkMetaTypes();

    m_connectTimer = new QTimer(this);
    m_connectTimer->setSingleShot(true);
    m_connectTimer->setInterval(DefaultConnectTimeoutMs);
    connect(m_connectTimer, &QTimer::timeout, this, &TCPClient::onTimeOut);

    m_networkThread = new TCPClientThread();
    m_decoder = new FrameDecoder();

    connect(m_networkThread, &TCPClientThread::error, this, &TCPClient::onError);
    connect(m_networkThread, &TCPClientThread::disconnected, this, &TCPClient::onDisconnected);
    connect(m_networkThread, &TCPClientThread::messageReceived, this, &TCPClient::onMessageReceived);
    connect(m_networkThread, &TCPClientThread::connectStarted, this, &TCPClient::onConnectStarted);

    // One queued batch per chunk carries the login lines, records and lists in
    // line order.
    connect(m_decoder, &FrameDecoder::decoded, this, &TCPClient::onDecoded);

    m_networkThread->start(QThread::InheritPriority);
    m_decoder->start(QThread::InheritPriority);
}

TCPClient::~TCPClient()
{
    // Requests queued before now (the unsubscriptions at exit) still go out.
    if (m_networkThread->isRunning())
        QMetaObject::invokeMethod(m_networkThread, "flush", Qt::BlockingQueuedConnection);
    m_networkThread->quit();
    m_networkThread->wait();
    m_decoder->quit();
    m_decoder->wait();
    // Records still queued to this object are owned by it: free them.
    m_closing = true;
    // With m_closing already set, the handlers run here emit nothing, and onPoSvData still deletes
    // the record it was handed.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    // Deleted only after both threads have returned from wait.
    delete m_networkThread;
    delete m_decoder;
    qDebug() << Q_FUNC_INFO << "TCPClient destroyed.";
}

// The single-shot connect timer is stopped by authentication, an error or a disconnect; otherwise
// onTimeOut reports timeOutError.
void TCPClient::doConnect()
{
    const QString address = Persistency().value(IPADDRESS, QString()).toString();
    qDebug() << Q_FUNC_INFO << "TCP Adaptor: connecting... to " << address;
    m_authenticated = false;
    // Counted before the network thread is asked, so any report of the old connection still queued
    // here is dropped until connectStarted arrives.
    ++m_pendingConnects;
    m_connectTimer->setSingleShot(true);
    m_networkThread->connectToHost(address, short(DEVICE_PORT));
    m_connectTimer->start();
}

void TCPClient::doDisconnect()
{
    m_connectTimer->stop();
    m_networkThread->disconnectFromHost();
}

void TCPClient::whenSettled(const std::function<void()>& done)
{
    // Each hop runs after what its thread was sent before: the network
    // thread's reports reach this thread, their chunks go on to the decoder,
    // and the decoder's batches are queued here ahead of done.
    QMetaObject::invokeMethod(
        m_networkThread,
        [this, done] {
            QMetaObject::invokeMethod(
                this,
                [this, done] {
                    QMetaObject::invokeMethod(
                        m_decoder, [this, done] { QMetaObject::invokeMethod(this, done, Qt::QueuedConnection); },
                        Qt::QueuedConnection);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

// Command and path are always checked; the value only for set and bump, so other commands pass
// whatever their value holds.
bool TCPClient::isSafeRequest(const DataFromDevice& request)
{
    if (holdsLineBreakOrQuote(request.command) || holdsLineBreakOrQuote(request.path))
        return false;
    const bool carriesValue = request.command == QLatin1String("set") || request.command == QLatin1String("bump");
    return !(carriesValue && holdsLineBreakOrQuote(request.stringValue));
}

void TCPClient::sendRequest(const DataFromDevice& request)
{
    if (!isSafeRequest(request)) {
        qDebug() << Q_FUNC_INFO << "request refused: a line break or double quote in" << request.command
                 << request.path;
        return;
    }
    m_networkThread->sendMessage(FrameDecoder::encodeMessage(request));
}

bool TCPClient::isConnected() const
{
    return m_networkThread->isConnected();
}

QString TCPClient::hostAddress() const
{
    return m_networkThread->hostAddress();
}

bool TCPClient::isAuthenticated() const
{
    return m_authenticated;
}

void TCPClient::setConnectTimeout(int ms)
{
    m_connectTimer->setInterval(ms);
}

// Each connect requested in a row ends in one connectStarted, and only the last one brings the
// count to zero. With two doConnect calls, the first report leaves 1 pending; the second reaches
// 0, bumps the generation and resets the decoder.
void TCPClient::onConnectStarted()
{
    if (m_closing)
        return;
    if (m_pendingConnects > 0)
        --m_pendingConnects;
    if (m_pendingConnects == 0) {
        ++m_generation;
        m_decoder->resetState();
    }
}

void TCPClient::onDisconnected()
{
    if (m_closing)
        return;
    if (m_pendingConnects > 0)
        return;
    // A disconnect of the current connection also ends any wait for authentication, so the connect
    // timer stops too.
    m_authenticated = false;
    m_connectTimer->stop();
    emit disconnected();
}

void TCPClient::onAuthentication(bool status)
{
    if (m_closing)
        return;
    if (m_pendingConnects > 0)
        return;
    // A true status stops the connect timer; a false one leaves it running, so it can still report
    // a timeout.
    m_authenticated = status;
    if (status)
        m_connectTimer->stop();
    emit authenticated(status);
}

void TCPClient::onError(const QString& errorString)
{
    if (m_closing)
        return;
    if (m_pendingConnects > 0)
        return;
    // Any error of the current connection ends it: the network thread is told to disconnect, then
    // connectionLost goes out.
    qDebug() << Q_FUNC_INFO << errorString;
    m_authenticated = false;
    m_connectTimer->stop();
    m_networkThread->disconnectFromHost();
    emit connectionLost();
}

void TCPClient::onPoSvData(DataFromDevice* data)
{
    // data is owned here and deleted on every path, including when it is not emitted.
    if (m_pendingConnects == 0 && !m_closing)
        emit dataAvailable(*data);
    delete data;
}

void TCPClient::onDecoded(const DecodedBatch& batch)
{
    DataFromDevice record; // its text buffers serve the whole batch
    for (const DecodedBatch::Entry& entry : batch.entries) {
        // A receiver may start a new connection or end the program meanwhile.
        if (m_closing || m_pendingConnects > 0 || batch.generation != m_generation)
            return;
        switch (entry.kind) {
        case DecodedBatch::Kind::Value:
            // fill overwrites the shared record for each entry, so a receiver must copy whatever
            // it keeps past the emit.
            batch.fill(entry, record);
            emit dataAvailable(record);
            break;
        case DecodedBatch::Kind::MinMax:
            // Delivered twice, as the copy and the record of the decoder's two signals.
            batch.fill(entry, record);
            emit dataAvailable(record);
            // Checked again between the two emits, because the first receiver may have reconnected
            // or begun closing.
            if (!m_closing && m_pendingConnects == 0 && batch.generation == m_generation)
                emit dataAvailable(record);
            break;
        case DecodedBatch::Kind::Authenticated:
            onAuthentication(true);
            break;
        case DecodedBatch::Kind::PasswordState:
            onPasswrodState(entry.passwordState);
            break;
        case DecodedBatch::Kind::Enumeration:
            emit enumsAvailable(batch.lists.at(entry.list), batch.textOf(entry.path));
            break;
        }
    }
}

void TCPClient::onPoMinMaxData(const DataFromDevice& data)
{
    if (m_closing)
        return;
    if (m_pendingConnects == 0)
        emit dataAvailable(data);
}

// Answers PasswordRequested with a login line built from the stored administrator password, logged
// with the password masked. PasswordIncorrect becomes incorrectPassword; any other state is only
// logged.
void TCPClient::onPasswrodState(EPasswordState eState)
{
    if (m_closing)
        return;
    if (m_pendingConnects > 0)
        return;
    qDebug() << Q_FUNC_INFO << int(eState);
    if (eState == PasswordRequested) {
        const QSettings store(QSettings::NativeFormat, QSettings::UserScope, ADMIN_SETTINGS_ORGANISATION,
                              ADMIN_SETTINGS_APPLICATION);
        const QString password = store.value(ADMIN_PASSWORD_KEY, QString()).toString();
        // Such a password is not sent and nothing is emitted, so the outcome is left to the
        // connect timer if it is still running.
        if (holdsLineBreakOrQuote(password)) {
            qDebug() << Q_FUNC_INFO << "the stored login password holds a line break or double quote; login not sent";
            return;
        }
        const QString line = QStringLiteral("connect administrator \"%1\"\n");
        qDebug().noquote() << Q_FUNC_INFO << "connect command -" << line.arg(QStringLiteral("***")).trimmed();
        m_networkThread->sendMessage(line.arg(password).toUtf8());
    } else if (eState == PasswordIncorrect) {
        emit incorrectPassword();
    }
}

void TCPClient::onMessageReceived(const QByteArray& message)
{
    if (m_closing)
        return;
    // Chunks that arrive while a connect is pending belong to the old connection and are dropped
    // before decoding.
    if (m_pendingConnects > 0)
        return;
    m_decoder->parseMessage(message);
}

void TCPClient::onTimeOut()
{
    qDebug() << Q_FUNC_INFO;
    emit timeOutError();
}
