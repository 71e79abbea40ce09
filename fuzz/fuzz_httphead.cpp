// Feeds an answer's header block, a line at a time as the HTTP client hands
// it over, to HttpHead: it never holds more than its cap, the status is a
// three-digit code or 0, a length is a number or -1, the coding checks read
// any header value, a header over several lines as one list, a folded line
// or a line whose name is no token is always seen (so no coding hides behind
// a control byte), every header kept has a token name, and no value keeps a
// space or tab at either end.

#include "communication/httphead.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool isTokenByte(unsigned char c)
{
    if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return true;
    for (const char t : {'!', '#', '$', '%', '&', '\'', '*', '+', '-', '.', '^', '_', '`', '|', '~'}) {
        if (c == static_cast<unsigned char>(t))
            return true;
    }
    return false;
}

// Not blank, not a status line, and not "token:" at its start.
bool isBadHeaderLine(const char* line, size_t length)
{
    if (length == 0 || line[0] == '\r' || line[0] == '\n')
        return false;
    if (length >= 5 && std::memcmp(line, "HTTP/", 5) == 0)
        return false;
    size_t i = 0;
    while (i < length && isTokenByte(static_cast<unsigned char>(line[i])))
        ++i;
    return i == 0 || i == length || line[i] != ':';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    HttpHead head;
    size_t at = 0;
    while (at < size) {
        const void* end = std::memchr(bytes + at, '\n', size - at);
        const size_t length = end ? size_t(static_cast<const char*>(end) - (bytes + at)) + 1 : size - at;
        const bool bad = isBadHeaderLine(bytes + at, length) && !head.isComplete();
        const HttpHead::Step step = head.take(bytes + at, length);
        if (bad && step != HttpHead::Step::TooLong && !head.isMalformed())
            std::abort();
        at += length;
        if (step == HttpHead::Step::TooLong) {
            if (head.bytes() <= HttpHead::MaxBytes)
                std::abort();
            return 0;
        }
        if (head.bytes() > HttpHead::MaxBytes)
            std::abort();
        if (step == HttpHead::Step::Complete && !head.isComplete())
            std::abort();
    }
    if (head.status() != 0 && (head.status() < 100 || head.status() > 999))
        std::abort();
    if (head.contentLength() < -1)
        std::abort();
    const bool identity = HttpHead::isIdentity(head.header("Content-Encoding"));
    const bool chunkedOnly = HttpHead::isChunkedOnly(head.header("Transfer-Encoding"));
    // A header over several lines is one list: refused when any line is.
    for (const auto& header : head.headers()) {
        if (header.first.isEmpty() || header.first != header.first.toLower())
            std::abort();
        for (const char c : header.first) {
            if (!isTokenByte(static_cast<unsigned char>(c)))
                std::abort();
        }
        const QByteArray& value = header.second;
        if (!value.isEmpty() && (value.front() == ' ' || value.front() == '\t' || value.back() == ' '
                                 || value.back() == '\t'))
            std::abort();
        if (header.first == "content-encoding" && identity && !HttpHead::isIdentity(header.second))
            std::abort();
        if (header.first == "transfer-encoding" && chunkedOnly && !HttpHead::isChunkedOnly(header.second))
            std::abort();
    }
    if (head.header("Content-Encoding").isEmpty() && !identity)
        std::abort();
    if (head.header("Transfer-Encoding").isEmpty() && !chunkedOnly)
        std::abort();
    return 0;
}
