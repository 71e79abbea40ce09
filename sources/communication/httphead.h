#pragma once

#include <QByteArray>
#include <QList>

#include <utility>

// The header block of an HTTP answer, taken a line at a time as the client
// library hands the lines over: interim (1xx) answers are forgotten, the final
// answer's headers kept, and every line counts against MaxBytes (trailers
// after a chunked body included). A status line is only ever the first line
// of a block. Any other line is a header: a name of token characters, right
// before a colon. A line that is not (folded, one starting with a space or a
// tab, which HTTP/1.1 forbids in an answer; a name with a control byte or a
// space, an empty name, no colon) is no header and no status: it marks the
// answer as malformed, to be refused. Reads server text: nothing in it is
// trusted.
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
    // A line of any block so far was neither a status line nor a header.
    bool isMalformed() const { return m_malformed; }
    bool isComplete() const { return m_complete; }
    // A block's first line was taken and the block has not ended: a line
    // refused now is one of its headers.
    bool isInsideBlock() const { return !m_blockStart && !m_complete; }
    int bytes() const { return m_bytes; }
    // A header's value (the name in any case), without the spaces and tabs
    // around it (no other character counts as one); empty when none. A header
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
    // Without the spaces and tabs at either end.
    static QByteArray trimmed(const QByteArray& text);
    // One or more token characters (letters, digits, !#$%&'*+-.^_`|~).
    static bool isToken(const QByteArray& text);
    // Every item of a comma-separated list, trimmed and lowered, is empty or token.
    static bool onlyCoding(const QByteArray& list, const QByteArray& token);

    QList<std::pair<QByteArray, QByteArray>> m_headers;
    int m_status = 0;
    int m_bytes = 0;
    bool m_complete = false;
    bool m_blockStart = true; // the next line is the first of a block
    bool m_malformed = false;
};
