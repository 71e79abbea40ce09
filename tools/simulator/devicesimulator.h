#pragma once

#include "svtable.h"

#include <QFile>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

class DiscoveryResponder;
class QTcpServer;
class SimConnection;

// A simulated processor (or desktop controller) on one IPv4 address: the TCP
// control protocol with login, value requests, subscriptions and enumeration
// lists, and the UDP discovery answers, all driven by the event loop of the
// thread that owns it. Switches make it misbehave on purpose.
class DeviceSimulator : public QObject
{
    Q_OBJECT
public:
    explicit DeviceSimulator(const QHostAddress& address, QObject* parent = nullptr);
    ~DeviceSimulator() override;

    // Configuration; takes effect at the next start().
    void setPort(quint16 port) { m_port = port; }
    quint16 port() const { return m_port; }
    QHostAddress address() const { return m_address; }
    // Also listen for discovery broadcasts sent to this address.
    void setBroadcastAddress(const QHostAddress& broadcast) { m_broadcast = broadcast; }

    // Starts the TCP server and the UDP responder.
    bool start(QString* error = nullptr);
    // Closes every connection and socket.
    void stop();

    // The password the login must carry; without one every password is taken.
    void setPassword(const QString& password) { m_password = password; }
    void clearPassword() { m_password.reset(); }

    // The class name reported by the node (processor by default).
    void setClassName(const QString& className);
    QString className() const;

    // The SV table. Changes made through svTable() directly reach nobody;
    // setValue() and loadSvs() push them to the subscribers.
    SvTable& svTable() { return m_svs; }
    const SvTable& svTable() const { return m_svs; }
    // Stores a value (path with or without aspect) and pushes it; false if
    // the SV is unknown or the value does not fit it.
    bool setValue(const QString& path, const QString& value);
    // The display text of an SV; null if unknown.
    QString value(const QString& path) const;
    bool loadSvs(const QString& jsonFile, QString* error = nullptr);
    bool loadSvsFromJson(const QByteArray& json, QString* error = nullptr);

    // Switches.
    void setSilent(bool silent);          // accept connections, never send
    bool isSilent() const { return m_silent; }
    void setRefuseLogin(bool refuse) { m_refuseLogin = refuse; }
    bool refusesLogin() const { return m_refuseLogin; }
    void setReplyDelay(int ms) { m_delayMs = qMax(0, ms); } // also delays the greeting
    // Each reply goes out at least ms after the one before on its connection.
    void setReplySpacing(int ms);
    // The kernel receive buffer of connections accepted from now on (0: the
    // system's); a small one makes a reader that falls behind hold up the sender.
    void setReceiveBuffer(int bytes);
    int replyDelay() const { return m_delayMs; }
    void setUdpSilent(bool silent);
    bool isUdpSilent() const;
    void setUdpReplyDelay(int ms);        // answer discovery queries this much later
    // A "set" by datagram takes effect this much later; session requests
    // meanwhile are answered with the value before it (two queues).
    void setDatagramSetDelay(int ms) { m_datagramSetDelayMs = qMax(0, ms); }
    int discoveryAnswersSent() const;
    // Requests for this SV (path with or without aspect) get no answer at all.
    void setUnanswered(const QString& path, bool unanswered);
    // A "set" of this SV (path with or without aspect), also one by datagram,
    // changes nothing and is answered with the value as it stands: a write
    // the processor does not take.
    void setKeepsValue(const QString& path, bool keeps);
    // A "get" of this SV is answered this much later (0: as every reply).
    void setGetReplyDelay(const QString& path, int ms);
    // Every connection stops reading (its kernel buffers fill) and is kept open.
    void stopReading();
    void dropConnections();               // reset every connection now
    void closeConnections();              // close every connection cleanly
    void setDropInNextEnumeration(bool drop) { m_dropInEnumeration = drop; }
    bool setListening(bool listening, QString* error = nullptr); // off: connections are refused
    bool isListening() const;
    // Whether a new connection is greeted (a processor is, a controller is not).
    void setGreeting(bool greet) { m_greet = greet; }
    // Sees every received line first; a line it returns true for is taken.
    using LineHook = std::function<bool(SimConnection* connection, const QString& line)>;
    void setLineHook(LineHook hook) { m_lineHook = std::move(hook); }
    // Pushes a value line with these fields, as they are, to every subscriber
    // of path; the table is left alone (a faulty processor's numbers).
    // Returns the number of connections it went to.
    int pushRawFields(const QString& path, const QStringList& fields);
    // The most bytes any connection has still to send.
    qint64 bytesToWrite() const;
    // Sends one line (with the line ending) on a connection.
    void reply(SimConnection* connection, const QString& line) { sendLine(connection, line); }
    // End of the lines sent after the greeting ("\n" by default).
    void setLineEnding(const QByteArray& ending) { m_lineEnding = ending; }

    // Received TCP lines, in arrival order across connections.
    QStringList receivedLines() const { return m_receivedLines; }
    // Received UDP lines.
    QStringList receivedDatagramLines() const { return m_receivedDatagramLines; }
    void clearReceivedLines();
    // Also append every received line to a file ("udp " before UDP lines).
    bool setLogFile(const QString& fileName, QString* error = nullptr);

    int connectionCount() const { return m_connections.size(); }
    QList<SimConnection*> connections() const { return m_connections; }
    // SV keys subscribed by any connection, sorted, once each.
    QStringList subscriptions() const;

signals:
    void lineReceived(const QString& line);
    void datagramLineReceived(const QString& line);
    void clientConnected();
    void clientDisconnected();
    void loginAttempted(const QString& password, bool accepted);
    // An SV changed its value (normalised key).
    void valueChanged(const QString& key);

private:
    void onNewConnection();
    void handleLine(SimConnection* connection, const QString& line);
    void handleLogin(SimConnection* connection, const QString& line);
    void handleRequest(SimConnection* connection, const QString& verb, const QString& path,
                       const std::optional<QString>& value);
    void sendLine(SimConnection* connection, const QString& line, int extraDelayMs = 0);
    void sendError(SimConnection* connection, const QString& path, const QString& reason);
    void sendValues(SimConnection* connection, const QString& verb, const QString& path, const QString& key,
                    int extraDelayMs = 0);
    void pushChange(const QString& key, SimConnection* except);
    void applyUdpSet(const QString& key, const QString& value);
    void logLine(const QString& line, bool udp);
    void applyReceiveBuffer();
    bool reloadWithPush(const std::function<bool(SvTable&, QString*)>& load, QString* error);

    QHostAddress m_address;
    QHostAddress m_broadcast;
    quint16 m_port;
    SvTable m_svs;
    QTcpServer* m_server;
    DiscoveryResponder* m_responder;
    QList<SimConnection*> m_connections;
    std::optional<QString> m_password;
    bool m_silent = false;
    bool m_refuseLogin = false;
    bool m_dropInEnumeration = false;
    bool m_greet = true;
    LineHook m_lineHook;
    QSet<QString> m_unanswered;
    QSet<QString> m_keptValues;
    int m_datagramSetDelayMs = 0;
    QHash<QString, int> m_getDelays;
    int m_delayMs = 0;
    int m_spacingMs = 0;
    int m_receiveBuffer = 0;
    QByteArray m_lineEnding = "\n";
    QStringList m_receivedLines;
    QStringList m_receivedDatagramLines;
    QFile m_logFile;
};
