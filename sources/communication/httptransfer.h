#pragma once

#include "communication/httphead.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

// One HTTP GET over libcurl, run on a thread of its own: the owner's thread
// never waits on libcurl, and reads the answer from signals. Nothing is read
// that was not asked for: no redirect is followed, nothing is authenticated,
// the header block is capped (MaxHeaderBytes), an answer other than 200 ends
// the transfer before its body is read, a 200 whose header block has a line
// that is no header (folded, or its name no token) is refused, and a 200 answer's body waits for the owner to take its
// headers. The thread gathers the body and hands it over in
// batches: the owner is woken once per batch, never once per piece. The body
// the owner has not taken costs at most PendingBodyBytes of buffer room; at
// that bound the transfer pauses until the owner takes it. The thread sleeps
// until its socket is ready, the owner wakes it, or a batch or time limit is
// due (once a second at the latest). The owner may end
// the transfer from any of its slots with abort(), and may delete it there
// only with deleteLater().
class HttpTransfer : public QObject
{
    Q_OBJECT
public:
    enum class Failure
    {
        None,
        Connect,  // no connection (refused, unreachable, name not found, TLS)
        Timeout,  // libcurl's own connect timeout
        Status,   // the answer's status (or the proxy's to the tunnel request) was not 200: status() says which;
                  // also when a line of its header block is no header
        Protocol, // not an HTTP answer, a header block past the cap; the server's connection closed or
                  // reset before its header block ended (nothing sent, a status line cut, an interim answer only)
        Malformed, // a 200 answer's (or an interim one's) header block has a line that is no header:
                   // refused unannounced, its body unread
        Lost,     // the connection broke or closed inside the body, or on the way to the server (a proxy)
        Aborted,  // by abort()
        Deadline, // a time limit of setTimeLimits() passed
        Other
    };
    Q_ENUM(Failure)

    static constexpr int MaxHeaderBytes = HttpHead::MaxBytes;
    // The room (capacity) of the buffers holding body the owner has not taken,
    // at which the transfer pauses.
    static constexpr int PendingBodyBytes = 1024 * 1024;

    explicit HttpTransfer(QObject* parent = nullptr);
    // Ends a running transfer; its thread stops at once.
    ~HttpTransfer() override;

    // Time limits from start(), held by the transfer's own thread even while
    // libcurl is inside one call: the final headers within headersMs, the
    // whole transfer within totalMs (0: none). Used by the next start().
    void setTimeLimits(int headersMs, int totalMs);

    // Starts a GET of url, whose scheme must be one of schemes ("http", "https");
    // requestHeaders are "Name: value" lines. Announces nothing before it returns;
    // false (and nothing started) for an address it will not fetch, and when
    // called from one of this transfer's own signals (use a new transfer there).
    // When no thread can be made, the transfer still starts and then finishes
    // with Failure::Other.
    bool start(const QUrl& url, const QStringList& schemes, const QList<QByteArray>& requestHeaders = {});
    // Ends the transfer and closes its connection; announces nothing, and
    // nothing more arrives, also when called from one of its signals.
    void abort();
    bool isRunning() const;

    // The final answer's status (or the proxy's refusal of the tunnel); 0 before it.
    int status() const;
    // A header of the final answer (the name in any case), its lines joined as one list; empty when none.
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
    // The next bytes of a 200 answer's body: all that arrived since the last.
    void bodyReceived(const QByteArray& bytes);
    // The transfer ended by itself (never after abort()): failure() says how.
    void finished();

private:
    struct Private;
    struct Run;
    std::unique_ptr<Private> d;
};
