#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// One HTTP GET over libcurl, driven by the event loop of the thread that owns
// it. Nothing is read that was not asked for: no redirect is followed, nothing
// is authenticated, the header block is capped (MaxHeaderBytes), an answer
// other than 200 ends the transfer before its body is read, and abort() closes
// the connection at once. The body arrives a piece at a time (bodyReceived);
// the owner may end the transfer from any of its slots with abort(), and may
// delete it there only with deleteLater().
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Failure
    {
        None,
        Connect,  // no connection (refused, unreachable, name not found, TLS)
        Timeout,  // libcurl's own connect timeout
        Status,   // the answer's status was not 200 (status() says which)
        Protocol, // not an HTTP answer, a header block past the cap, a bad length
        Lost,     // the connection broke or closed before the body was whole
        Aborted,  // by abort()
        Other
    };
    Q_ENUM(Failure)

    // The longest header block, every answer's lines together (interim ones included).
    static constexpr int MaxHeaderBytes = 8 * 1024;

    explicit HttpTransfer(QObject* parent = nullptr);
    ~HttpTransfer() override;

    // Starts a GET of url, whose scheme must be one of schemes ("http", "https");
    // requestHeaders are "Name: value" lines. Announces nothing before it returns;
    // false (and nothing started) for an address it will not fetch.
    bool start(const QUrl& url, const QStringList& schemes, const QList<QByteArray>& requestHeaders = {});
    // Ends the transfer and closes its connection; announces nothing.
    void abort();
    bool isRunning() const;

    // The final answer's status; 0 before its headers.
    int status() const;
    // The last value of a header of the final answer (the name in any case); empty when none.
    QByteArray header(const QByteArray& name) const;
    // The announced Content-Length, -1 when none or not a number.
    qint64 contentLength() const;
    Failure failure() const;
    // What went wrong, for the log.
    QString errorString() const;

signals:
    // The final answer's header block is complete. Its body follows only for
    // a status of 200; any other ends the transfer once this returns.
    void headersReceived();
    // A piece of a 200 answer's body.
    void bodyReceived(const QByteArray& bytes);
    // The transfer ended by itself (never after abort()): failure() says how.
    void finished();

private:
    struct Private;
    std::unique_ptr<Private> d;
};
