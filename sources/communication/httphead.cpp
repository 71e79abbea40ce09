#include "communication/httphead.h"

#include <cstring>
#include <utility>

HttpHead::Step HttpHead::take(const char* data, size_t length)
{
    m_bytes += int(qMin<size_t>(length, MaxBytes + 1));
    if (m_bytes > MaxBytes)
        return Step::TooLong;
    if (m_complete)
        return Step::More; // a trailer of a chunked body
    QByteArray line(data, int(length));
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    const bool blockStart = std::exchange(m_blockStart, false);
    // As the client library reads it: a line from CR or LF on ends the block.
    const bool blank = length == 0 || data[0] == '\r' || data[0] == '\n';
    if (line.startsWith(' ') || line.startsWith('\t')) {
        // Neither a header nor a status: refused with the whole answer.
        m_malformed = true;
        return Step::More;
    }
    if (blockStart && line.startsWith("HTTP/")) {
        // A new answer: an interim one's headers are forgotten.
        m_headers.clear();
        // Three digits, 100 to 999; anything else is no status.
        const QByteArray code = line.split(' ').value(1);
        const int status = code.size() == 3 ? code.toInt() : 0;
        m_status = status >= 100 ? status : 0;
        return Step::More;
    }
    if (!blank) {
        // A name of other bytes may be read as another name elsewhere (a
        // control byte dropped, say), hiding its header: the line is none.
        const int colon = line.indexOf(':');
        const QByteArray name = line.left(qMax(colon, 0));
        if (isToken(name))
            m_headers.append({ name.toLower(), trimmed(line.mid(colon + 1)) });
        else
            m_malformed = true;
        return Step::More;
    }
    // The end of a header block; an interim answer's is followed by another.
    if (m_status >= 100 && m_status < 200) {
        m_blockStart = true;
        return Step::More;
    }
    m_complete = true;
    return Step::Complete;
}

void HttpHead::clear()
{
    *this = HttpHead();
}

QByteArray HttpHead::header(const QByteArray& name) const
{
    const QByteArray key = name.toLower();
    QByteArray value;
    bool found = false;
    for (const auto& header : m_headers) {
        if (header.first != key)
            continue;
        if (found)
            value += ", ";
        value += header.second;
        found = true;
    }
    return value;
}

qint64 HttpHead::contentLength() const
{
    // Repeated lines count only when they all say the same.
    qint64 length = -1;
    for (const QByteArray& item : header("Content-Length").split(',')) {
        const QByteArray value = trimmed(item);
        if (value.isEmpty() || value.size() > 18)
            return -1;
        for (const char c : value) {
            if (c < '0' || c > '9')
                return -1;
        }
        const qint64 itemLength = value.toLongLong();
        if (length >= 0 && itemLength != length)
            return -1;
        length = itemLength;
    }
    return length;
}

QByteArray HttpHead::trimmed(const QByteArray& text)
{
    int from = 0;
    int to = text.size();
    while (from < to && (text.at(from) == ' ' || text.at(from) == '\t'))
        ++from;
    while (to > from && (text.at(to - 1) == ' ' || text.at(to - 1) == '\t'))
        --to;
    return text.mid(from, to - from);
}

bool HttpHead::isToken(const QByteArray& text)
{
    if (text.isEmpty())
        return false;
    for (const char c : text) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // (strchr finds the terminating NUL too.)
        if (!alnum && (c == '\0' || !std::strchr("!#$%&'*+-.^_`|~", c)))
            return false;
    }
    return true;
}

bool HttpHead::onlyCoding(const QByteArray& list, const QByteArray& token)
{
    for (const QByteArray& coding : list.split(',')) {
        const QByteArray c = trimmed(coding).toLower();
        if (!c.isEmpty() && c != token)
            return false;
    }
    return true;
}

bool HttpHead::isIdentity(const QByteArray& contentEncoding)
{
    return onlyCoding(contentEncoding, "identity");
}

bool HttpHead::isChunkedOnly(const QByteArray& transferEncoding)
{
    return onlyCoding(transferEncoding, "chunked");
}
