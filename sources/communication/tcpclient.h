#pragma once

#include "base/singleton.h"
#include "communication/datafromdevice.h"
#include "communication/decodedbatch.h"
#include "communication/epasswordstate.h"

#include <QObject>
#include <QStringList>

#include <functional>

class FrameDecoder;
class QTimer;
class TCPClientThread;

// The one TCP session with the processor: login, requests out, decoded replies in.
// Lives in the main thread; socket work and decoding run in their own threads.
class TCPClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int DefaultConnectTimeoutMs = 5000;

    static TCPClient* instance();

    void doConnect();
    void doDisconnect();
    // Refuses (with a debug line) a request whose sent fields hold CR, LF or a
    // double quote: the protocol has no escaping.
    void sendRequest(const DataFromDevice& request);
    bool isConnected() const;
    QString hostAddress() const;
    bool isAuthenticated() const;

    // Calls done in this thread once the network thread has handled every
    // request made before and what it reported meanwhile has been delivered,
    // the decoded reports (values, login, lists) included.
    void whenSettled(const std::function<void()>& done);

    // The time allowed from doConnect to an authenticated session.
    void setConnectTimeout(int ms);

    static bool isSafeRequest(const DataFromDevice& request);

signals:
    void disconnected();
    void dataAvailable(const DataFromDevice& data);
    void timeOutError();
    void incorrectPassword();
    void enumsAvailable(const QStringList& enums, const QString& svPath);
    void connectionLost();
    void authenticated(bool status);

protected slots:
    void onDisconnected();
    void onAuthentication(bool status);
    void onError(const QString& errorString);
    void onPoSvData(DataFromDevice* data);
    void onPoMinMaxData(const DataFromDevice& data);
    void onPasswrodState(EPasswordState eState);
    void onMessageReceived(const QByteArray& message);
    // Hands on what the decoder made of one chunk, unless it came from a
    // connection that has been replaced since.
    void onDecoded(const DecodedBatch& batch);
    void onTimeOut();
    void onConnectStarted();

private:
    TCPClient();
    ~TCPClient() override;
    friend class Singleton<TCPClient>;

    TCPClientThread* m_networkThread = nullptr;
    FrameDecoder* m_decoder = nullptr;
    bool m_authenticated = false;
    QTimer* m_connectTimer = nullptr;
    // Connect requests not yet taken up by the network thread; what arrives
    // meanwhile belongs to the connection being replaced and is ignored.
    int m_pendingConnects = 0;
    // Raised with every decoder reset; batches of an older one are dropped.
    quint64 m_generation = 0;
    bool m_closing = false; // in the destructor
};
