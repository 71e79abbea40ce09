#include "communication/httphead.h"

HttpHead::Step HttpHead::take(const char* data, size_t length)
{
    m_bytes += int(qMin<size_t>(length, MaxBytes + 1));
    if (m_bytes > MaxBytes)
        return Step::TooLong;
    if (m_complete)
        return Step::More; // a trailer of a chunked body
    const QByteArray line = QByteArray(data, int(length)).trimmed();
    if (line.startsWith("HTTP/")) {
        // A new answer: an interim one's headers are forgotten.
        m_headers.clear();
        // Three digits, 100 to 999; anything else is no status.
        const QByteArray code = line.split(' ').value(1);
        const int status = code.size() == 3 ? code.toInt() : 0;
        m_status = status >= 100 ? status : 0;
        return Step::More;
    }
    if (!line.isEmpty()) {
        const int colon = line.indexOf(':');
        if (colon > 0)
            m_headers.append({ line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed() });
        return Step::More;
    }
    // The end of a header block; an interim answer's is followed by another.
    if (m_status >= 100 && m_status < 200)
        return Step::More;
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
        const QByteArray value = item.trimmed();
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

bool HttpHead::onlyCoding(const QByteArray& list, const QByteArray& token)
{
    for (const QByteArray& coding : list.split(',')) {
        const QByteArray c = coding.trimmed().toLower();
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
