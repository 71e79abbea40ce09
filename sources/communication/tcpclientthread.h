#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QString>
#include <QThread>

#include <atomic>

class QTcpSocket;

// The network thread: owns the TCP socket of the processor session. The public
// calls only emit signals; the work runs in this object's own thread.
class TCPClientThread : public QThread
{
    Q_OBJECT
public:
    explicit TCPClientThread(QObject* parent = nullptr);
    ~TCPClientThread() override;

    void connectToHost(const QString& host, short port);
    void disconnectFromHost();
    void sendMessage(const QByteArray& bytes);

    // Safe from any thread: mirrors of the socket state and the last host.
    bool isConnected() const;
    QString hostAddress() const;

signals:
    void connecting(const QString& hostAddress, short messagePort);
    void disconnecting();
    void sending(const QByteArray& message);
    // A connect request has been taken up: the previous connection is gone and
    // everything it reported has been emitted before this signal.
    void connectStarted();
    void connected();
    void disconnected();
    void error(const QString& errorString);
    void messageSent(const QByteArray& message);
    void messageReceived(const QByteArray& message);

public slots:
    // Runs in the network thread: pushes out what is still buffered (at exit).
    void flush();

protected slots:
    void onStarted();
    void onFinished();
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError socketError);
    void onMessageReceived();
    void onStateChanged(QAbstractSocket::SocketState state);
    void connect(const QString& hostAddress, short messagePort);
    void disconnect();
    void send(const QByteArray& message);

private:
    QTcpSocket* m_socket = nullptr; // network thread only
    QString m_host;                 // network thread only
    short m_port = 0;               // network thread only
    std::atomic<int> m_state{QAbstractSocket::UnconnectedState};
    QString m_requestedHost;        // caller's thread
};
