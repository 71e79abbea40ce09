/*
 * Runs the processor session's TCP socket on a thread of its own. The object is moved into the
 * thread it starts, so its queued slots run on that thread's event loop. The public calls only
 * emit signals, and those signals are queued to connect, disconnect and send. The socket is
 * created when the thread starts and deleted when it finishes. Socket events come back through the
 * on* slots and are sent on as signals. Each state change is copied into an atomic, which is what
 * isConnected reads from any thread.
 */
#include "communication/tcpclientthread.h"

#include "communication/socketwrite.h"

#include <QNetworkProxy>
#include <QDebug>
#include <QTcpSocket>

namespace {
// This is the longest time connect blocks the network thread waiting for the previous connection
// to close before it aborts it.
constexpr int OldConnectionWaitMs = 30000;
}

TCPClientThread::TCPClientThread(QObject* parent)
    : QThread(parent)
{
    // After this, slots reached by queued signals run on the network thread's event loop and not
    // in the caller's thread.
    moveToThread(this);
    // Queued from the start, so a request made before the thread runs is kept.
    QObject::connect(this, &QThread::started, this, &TCPClientThread::onStarted, Qt::DirectConnection);
    // Like started, finished is emitted from the new thread itself. With direct connections,
    // onStarted and onFinished therefore both run there, so the socket is created, used and
    // deleted on one thread.
    QObject::connect(this, &QThread::finished, this, &TCPClientThread::onFinished, Qt::DirectConnection);
    QObject::connect(this, &TCPClientThread::connecting, this, &TCPClientThread::connect, Qt::QueuedConnection);
    QObject::connect(this, &TCPClientThread::disconnecting, this, &TCPClientThread::disconnect, Qt::QueuedConnection);
    QObject::connect(this, &TCPClientThread::sending, this, &TCPClientThread::send, Qt::QueuedConnection);
}

TCPClientThread::~TCPClientThread()
{
    // quit stops the event loop, and wait blocks until onFinished has deleted the socket.
    quit();
    wait();
}

void TCPClientThread::connectToHost(const QString& host, short port)
{
    // This is stored in the caller's thread before the queued connect, so hostAddress reports the
    // new host at once, even before the network thread takes the request.
    m_requestedHost = host;
    emit connecting(host, port);
}

void TCPClientThread::disconnectFromHost()
{
    emit disconnecting();
}

void TCPClientThread::sendMessage(const QByteArray& bytes)
{
    emit sending(bytes);
}

bool TCPClientThread::isConnected() const
{
    // Every state other than unconnected counts, so host lookup, connecting and closing all read
    // as connected.
    return m_state.load() != QAbstractSocket::UnconnectedState;
}

QString TCPClientThread::hostAddress() const
{
    return m_requestedHost;
}

void TCPClientThread::onStarted()
{
    m_socket = new QTcpSocket(this);
    // With NoProxy the socket connects directly, whatever proxy the application has set.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    QObject::connect(m_socket, &QTcpSocket::connected, this, &TCPClientThread::onConnected, Qt::UniqueConnection);
    QObject::connect(m_socket, &QTcpSocket::disconnected, this, &TCPClientThread::onDisconnected, Qt::UniqueConnection);
    QObject::connect(m_socket, &QTcpSocket::readyRead, this, &TCPClientThread::onMessageReceived, Qt::UniqueConnection);
    QObject::connect(m_socket, &QTcpSocket::errorOccurred, this, &TCPClientThread::onError, Qt::UniqueConnection);
    QObject::connect(m_socket, &QTcpSocket::stateChanged, this, &TCPClientThread::onStateChanged, Qt::UniqueConnection);
}

void TCPClientThread::onFinished()
{
    if (m_socket) {
        // Removing the socket's connections first keeps abort from reaching onStateChanged and
        // onDisconnected during teardown. For the same reason, m_state is reset by hand below.
        m_socket->disconnect();
        m_socket->abort();
        delete m_socket;
        m_socket = nullptr;
    }
    m_state = QAbstractSocket::UnconnectedState;
}

void TCPClientThread::onConnected()
{
    // LowDelayOption sends short requests at once instead of holding them to merge with later
    // bytes. KeepAliveOption lets a silent, dead peer be noticed.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_socket->setSocketOption(QAbstractSocket::KeepAliveOption, 1);
    qDebug() << Q_FUNC_INFO << QStringLiteral("Connected to %1: %2").arg(m_host).arg(m_port);
    emit connected();
}

void TCPClientThread::onDisconnected()
{
    qDebug() << Q_FUNC_INFO << QStringLiteral("Disconnected from %1: %2").arg(m_host).arg(m_port);
    emit disconnected();
}

void TCPClientThread::onError(QAbstractSocket::SocketError socketError)
{
    // If an error arrives when there is no socket, it is reported with empty text.
    const QString text = m_socket ? m_socket->errorString() : QString();
    qDebug() << Q_FUNC_INFO << "Error code: " << int(socketError) << ", Error String: " << text;
    emit error(text);
}

void TCPClientThread::onMessageReceived()
{
    if (!m_socket)
        return;
    // One chunk may hold part of a reply or several replies, so framing is left to whoever
    // receives messageReceived.
    const QByteArray bytes = m_socket->readAll();
    if (!bytes.isEmpty())
        emit messageReceived(bytes);
}

void TCPClientThread::onStateChanged(QAbstractSocket::SocketState state)
{
    m_state = state;
}

void TCPClientThread::connect(const QString& hostAddress, short messagePort)
{
    // Without a socket (the thread has not started), connectStarted is still emitted ahead of the
    // error, so the request still counts as taken up.
    if (!m_socket) {
        emit connectStarted();
        emit error(QStringLiteral("Network thread is not initialized"));
        return;
    }
    if (m_socket->state() == QAbstractSocket::ClosingState) {
        // waitForDisconnected handles the socket's events on this thread, so whatever the old
        // connection reported is emitted before connectStarted.
        m_socket->waitForDisconnected(OldConnectionWaitMs);
    } else if (m_socket->state() != QAbstractSocket::UnconnectedState) {
        m_socket->disconnectFromHost();
        // disconnectFromHost can finish at once when nothing is left to write. The wait is only
        // for the case where it does not.
        if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->waitForDisconnected(OldConnectionWaitMs);
    }
    if (m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->abort();
    // Anything still buffered belongs to the old connection. A socket never
    // opened has nothing, and reading it would warn.
    if (m_socket->isOpen())
        m_socket->readAll();
    emit connectStarted();

    m_host = hostAddress;
    m_port = messagePort;
    qDebug() << Q_FUNC_INFO << QStringLiteral("Connecting to %1: %2").arg(m_host).arg(m_port);
    m_socket->connectToHost(m_host, quint16(m_port), QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void TCPClientThread::disconnect()
{
    // When the socket is already unconnected, nothing is done. Otherwise disconnectFromHost closes
    // the connection once the bytes waiting to be written have gone out.
    if (m_socket && m_socket->state() != QAbstractSocket::UnconnectedState)
        m_socket->disconnectFromHost();
}

void TCPClientThread::send(const QByteArray& message)
{
    if (!m_socket)
        return;
    const auto state = m_socket->state();
    // While the socket is unconnected or closing, messages are dropped with no error. During host
    // lookup or connecting they are still written, and the socket buffers them.
    if (state == QAbstractSocket::UnconnectedState || state == QAbstractSocket::ClosingState)
        return;
    // If writeWhole fails, error carries the socket's error text and messageSent is not emitted.
    if (!writeWhole(*m_socket, message)) {
        emit error(m_socket->errorString());
        return;
    }
    emit messageSent(message);
}

void TCPClientThread::flush()
{
    // This blocks the network thread for at most one second, and only while a connected socket
    // still has bytes waiting to be written.
    if (m_socket && m_socket->state() == QAbstractSocket::ConnectedState && m_socket->bytesToWrite() > 0)
        m_socket->waitForBytesWritten(1000);
}
