#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// The header block of an HTTP answer, taken a line at a time as the client
// library hands the lines over: interim (1xx) answers are forgotten, the final
// answer's headers kept, and every line counts against MaxBytes (trailers
// after a chunked body included). Reads server text: nothing in it is trusted.
class HttpHead
{
public:
    // The longest header block, every answer's lines together.
    static constexpr int MaxBytes = 8 * 1024;

    enum class Step
    {
        More,     // take the next line
        Complete, // this line ended the final answer's header block
        TooLong   // the block passed MaxBytes: refuse the answer
    };

    // One line, its line end included.
    Step take(const char* data, size_t length);
    void clear();

    // The last status line's code; 0 before one.
    int status() const { return m_status; }
    bool isComplete() const { return m_complete; }
    int bytes() const { return m_bytes; }
    // A header's value (the name in any case); empty when none. A header
    // written over several lines is one list, its lines joined by ", ".
    QByteArray header(const QByteArray& name) const;
    // The announced Content-Length: -1 when none, not a plain number, or
    // repeated with values that differ.
    qint64 contentLength() const;
    QList<std::pair<QByteArray, QByteArray>> headers() const { return m_headers; }

    // A Content-Encoding list that leaves the body as it is: no coding but
    // "identity" (any case).
    static bool isIdentity(const QByteArray& contentEncoding);
    // A Transfer-Encoding list naming no coding but "chunked", which the
    // client library removes; any other leaves its bytes in the body.
    static bool isChunkedOnly(const QByteArray& transferEncoding);

private:
    // Every item of a comma-separated list, trimmed and lowered, is empty or token.
    static bool onlyCoding(const QByteArray& list, const QByteArray& token);

    QList<std::pair<QByteArray, QByteArray>> m_headers;
    int m_status = 0;
    int m_bytes = 0;
    bool m_complete = false;
};
