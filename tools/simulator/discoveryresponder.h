#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <functional>

class QUdpSocket;

// Answers discovery queries on UDP and takes one-shot "set" lines.
//
// One socket is bound to the device's own address; with a broadcast address
// a second one, shared with other simulators on the machine, receives the
// broadcasts. Answers always leave from the own address.
class DiscoveryResponder : public QObject
{
    Q_OBJECT
public:
    // Reads an attribute for an answer: SV key -> text, null if unknown.
    using Lookup = std::function<QString(const QString& key)>;

    DiscoveryResponder(Lookup lookup, QObject* parent = nullptr);

    bool start(const QHostAddress& address, quint16 port, const QHostAddress& broadcast, QString* error);
    void stop();

    void setSilent(bool silent) { m_silent = silent; }
    bool isSilent() const { return m_silent; }
    // Added to the random delay the query asks for.
    void setExtraDelay(int ms) { m_extraDelayMs = ms; }
    // Answers sent so far.
    int answersSent() const { return m_answersSent; }

signals:
    void lineReceived(const QString& line);
    // A "set" line arrived; the key is that of the device's own node.
    void setRequested(const QString& key, const QString& value);

private:
    void readPending(QUdpSocket* socket);
    void handleDatagram(const QByteArray& datagram, const QHostAddress& sender, quint16 senderPort);

    Lookup m_lookup;
    QUdpSocket* m_own = nullptr;
    QUdpSocket* m_broadcast = nullptr;
    bool m_silent = false;
    int m_extraDelayMs = 0;
    int m_answersSent = 0;
};
