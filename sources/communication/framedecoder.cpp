/*
 * Turns raw transport chunks into decoded entries on the decoder's own thread, reached only
 * through queued signals so chunks and resets keep their order. Chunks are joined into LF-ended
 * lines, with CR LF and lone CR made LF, and each line becomes an entry in a DecodedBatch whose
 * text fields are ranges into one shared text buffer. Lines of get, subr, set and setr give value
 * or min/max entries, lines between lc and endlc give an enumeration list, and fixed login lines
 * give password or authentication entries. Per-entry signals fire only when connected, the batch
 * goes out after each chunk, and a reset clears partial lines and bumps the batch generation.
 */
#include "communication/framedecoder.h"

#include "base/constants.h"
#include "base/numbertext.h"

#include <QDebug>
#include <QMetaMethod>

#include <cstring>
#include <utility>

namespace {

// Login-state lines, compared byte for byte with a whole line after its line end and any leading
// byte order mark are removed.
const QByteArray ConsoleLine = KIVNET_CONSOLE.toUtf8();
const QByteArray AuthenticatedLine = AUTHENTICATED.toUtf8();
const QByteArray AdminLoginLine = CONNECT_ADMIN_LOGIN.toUtf8();
const QByteArray AdminLoginFailLine = ADMIN_LOGIN_FAIL.toUtf8();

const QString VerbGet = QStringLiteral("get");
const QString VerbSubr = QStringLiteral("subr");
const QString VerbSet = QStringLiteral("set");
const QString VerbSetr = QStringLiteral("setr");

// Lc opens an enumeration list; Other lines are ignored.
enum class Verb { Other, Get, Subr, Set, Setr, Lc };

// Quotes needed to delimit the first six fields; later ones are never read.
constexpr int MaxQuotes = 10;

// True when the bytes start with the three-byte UTF-8 byte order mark; input shorter than three
// bytes never matches.
bool isUtf8Bom(const char* begin, int length)
{
    return length >= 3 && static_cast<uchar>(begin[0]) == 0xEF && static_cast<uchar>(begin[1]) == 0xBB
        && static_cast<uchar>(begin[2]) == 0xBF;
}

// QString::fromUtf8 drops a leading byte order mark; inside a line it is text
// and must stay.
QString text(const char* begin, int length)
{
    // Example: bytes EF BB BF 41 give U+FEFF followed by A, two characters, rather than A alone.
    if (isUtf8Bom(begin, length))
        return QChar(0xFEFF) + QString::fromUtf8(begin, length);
    return QString::fromUtf8(begin, length);
}

// Exact match of a byte range with the literal; the lengths must agree, so a prefix never counts.
bool equals(const char* begin, int length, const QByteArray& literal)
{
    return length == literal.size() && std::memcmp(begin, literal.constData(), size_t(length)) == 0;
}

bool equals(const char* begin, int length, const char* literal)
{
    return length == int(std::strlen(literal)) && std::memcmp(begin, literal, size_t(length)) == 0;
}

// The C locale white space: space and the codes 9 to 13 (tab, LF, vertical tab, form feed, CR).
bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Slow path for a verb already decoded and trimmed as Unicode text.
Verb verbOf(const QString& word)
{
    if (word == VerbGet)
        return Verb::Get;
    if (word == VerbSubr)
        return Verb::Subr;
    if (word == VerbSet)
        return Verb::Set;
    if (word == VerbSetr)
        return Verb::Setr;
    if (word == QLatin1String("lc"))
        return Verb::Lc;
    return Verb::Other;
}

// The verb is the text before the first quote, trimmed of white space.
Verb verbOf(const char* begin, int length)
{
    const char* end = begin + length;
    // Any byte of 0x80 or above sends the verb through UTF-8 decoding and Unicode trimming; pure
    // ASCII is trimmed and compared in place with no allocation.
    for (const char* p = begin; p != end; ++p) {
        if (static_cast<uchar>(*p) >= 0x80) // Unicode white space may surround it
            return verbOf(text(begin, length).trimmed());
    }
    while (begin != end && isAsciiSpace(*begin))
        ++begin;
    while (end != begin && isAsciiSpace(end[-1]))
        --end;
    const int size = int(end - begin);
    // Lengths must match, so setr is never taken for set, nor set for setr.
    if (equals(begin, size, "subr"))
        return Verb::Subr;
    if (equals(begin, size, "get"))
        return Verb::Get;
    if (equals(begin, size, "set"))
        return Verb::Set;
    if (equals(begin, size, "setr"))
        return Verb::Setr;
    if (equals(begin, size, "lc"))
        return Verb::Lc;
    return Verb::Other;
}

// Removes every backslash + `letter` pair, scanning left to right; returns the
// new size.
int removeEscape(QChar* data, int size, char16_t letter)
{
    // The first pair is looked for before anything moves, so a field without one is returned
    // untouched. Example: a, backslash, $, b, backslash, $ with letter $ becomes ab, size 2.
    int first = 0;
    while (first + 1 < size && !(data[first] == QLatin1Char('\\') && data[first + 1].unicode() == letter))
        ++first;
    if (first + 1 >= size)
        return size;
    int to = first;
    for (int from = first; from < size;) {
        if (from + 1 < size && data[from] == QLatin1Char('\\') && data[from + 1].unicode() == letter) {
            from += 2;
            continue;
        }
        // A backslash not followed by the letter is copied as it is.
        data[to++] = data[from++];
    }
    return to;
}

// Entry k is matched by bit 1 << k in aspectsIn's result, so this order must follow the switch
// there and AspectBit; the * entry (bit 16) has no named bit and is only removed.
constexpr char16_t AspectLetters[] = {u'$', u'f', u'r', u'%', u'*'};
enum AspectBit : unsigned { StringBit = 1u, FloatBit = 2u, RealBit = 4u, PercentBit = 8u };

// One bit per entry of AspectLetters that follows a backslash somewhere in the path.
unsigned aspectsIn(const QChar* data, int size)
{
    unsigned found = 0;
    // Stops one short of the end so data[i + 1] stays in range; a trailing backslash counts for
    // nothing, and size 0 runs no iteration.
    for (int i = 0, last = size - 1; i < last; ++i) {
        if (data[i] != QLatin1Char('\\'))
            continue;
        switch (data[i + 1].unicode()) {
        case u'$': found |= 1u; break;
        case u'f': found |= 2u; break;
        case u'r': found |= 4u; break;
        case u'%': found |= 8u; break;
        case u'*': found |= 16u; break;
        default: break;
        }
    }
    return found;
}

// Removes "\$", then "\f", "\r", "\%" and "\*", each kind in one pass; a pair
// formed by an earlier removal is removed by a later pass of its kind. Returns
// the new size.
int removeAspects(QChar* data, int size, unsigned found)
{
    // After each pass only later kinds are rescanned: (2u << kind) - 1 masks off bits 0 to kind.
    // Example: backslash, backslash, $, f loses its $ pair and becomes backslash f, which the f
    // pass then removes, leaving nothing. The loop ends as soon as no later bit is left.
    for (unsigned kind = 0; found != 0; ++kind) {
        if (!(found & (1u << kind)))
            continue;
        size = removeEscape(data, size, AspectLetters[kind]);
        found = aspectsIn(data, size) & ~((2u << kind) - 1u);
    }
    return size;
}

// Drops every % anywhere in the field, keeping the order of the rest; 50% becomes 50 before it is
// read as a number.
int removePercentSigns(QChar* data, int size)
{
    int to = 0;
    for (int from = 0; from < size; ++from) {
        if (data[from] != QLatin1Char('%'))
            data[to++] = data[from];
    }
    return to;
}

// Case-sensitive comparison of the last strlen(literal) characters with an ASCII literal; Min does
// not match min.
bool endsWith(const QChar* data, int size, const char* literal)
{
    const int n = int(std::strlen(literal));
    if (size < n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (data[size - n + i] != QLatin1Char(literal[i]))
            return false;
    }
    return true;
}

// ORs all bytes together, so one high bit anywhere marks the range non-ASCII; an empty range
// counts as ASCII.
bool isAscii(const char* data, int size)
{
    uchar high = 0;
    for (int i = 0; i < size; ++i)
        high |= static_cast<uchar>(data[i]);
    return !(high & 0x80);
}

// Plain decimals ("-12.5") the quick way: an exact integer over an exact power
// of ten rounds once, so the result equals the full conversion's. Anything
// else is left to it.
bool quickDecimal(const QChar* text, int size, double* value)
{
    // Every power up to 1e15 is exact in a double, which the single rounding relies on.
    static constexpr double Powers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    int i = 0;
    // Only a leading minus is taken; a plus sign, exponent or white space makes the function
    // return false.
    const bool negative = size > 0 && text[0] == QLatin1Char('-');
    if (negative)
        i = 1;
    quint64 mantissa = 0;
    int digits = 0;
    int fraction = 0;
    bool point = false;
    for (; i < size; ++i) {
        const ushort c = text[i].unicode();
        if (c >= '0' && c <= '9') {
            mantissa = mantissa * 10 + (c - '0');
            ++digits;
            if (point)
                ++fraction;
        } else if (c == '.' && !point && digits > 0) {
            point = true;
        } else {
            return false;
        }
    }
    // Example: -12.5 gives mantissa 125 and fraction 1, so 125 / 10 negated is -12.5. Up to 15
    // digits the mantissa stays below 2^53 and is exact; 12. with no digit after the point is
    // refused.
    if (digits == 0 || digits > 15 || (point && fraction == 0))
        return false;
    const double magnitude = double(mantissa) / Powers[fraction];
    *value = negative ? -magnitude : magnitude;
    return true;
}

// Appends a chunk with CR LF and lone CR turned into LF.
void appendNormalised(QByteArray& buffer, const char* data, int size)
{
    // Without a CR the chunk is appended in one copy.
    if (!std::memchr(data, '\r', size_t(size))) {
        buffer.append(data, size);
        return;
    }
    const int oldSize = buffer.size();
    // The output is never longer than the input, so it is written straight into room sized for the
    // whole chunk and shrunk afterwards.
    buffer.resize(oldSize + size);
    char* out = buffer.data() + oldSize;
    for (int i = 0; i < size; ++i) {
        if (data[i] == '\r') {
            *out++ = '\n';
            // A CR LF pair inside the chunk becomes a single LF.
            if (i + 1 < size && data[i + 1] == '\n')
                ++i;
        } else {
            *out++ = data[i];
        }
    }
    buffer.resize(int(out - buffer.constData()));
}

// Index of the first CR or LF, or -1.
int lineEnd(const char* data, int size)
{
    const void* lf = std::memchr(data, '\n', size_t(size));
    const int lfAt = lf ? int(static_cast<const char*>(lf) - data) : size;
    const void* cr = std::memchr(data, '\r', size_t(lfAt));
    const int end = cr ? int(static_cast<const char*>(cr) - data) : lfAt;
    return end < size ? end : -1;
}

} // namespace

FrameDecoder::FrameDecoder(QObject* parent)
    : QThread(parent)
{
    // The object belongs to its own thread, so its queued slots run there once the thread's event
    // loop is running.
    moveToThread(this);
    // Queued even before the thread runs: the events wait for its loop, in order.
    connect(this, &FrameDecoder::enqueeForParsing, this, &FrameDecoder::onTransportMsgReceived,
            Qt::QueuedConnection);
    connect(this, &FrameDecoder::resetRequested, this, &FrameDecoder::onResetState, Qt::QueuedConnection);
}

FrameDecoder::~FrameDecoder()
{
    // Stops the event loop and blocks until the thread has ended, so no queued slot runs on a
    // destroyed object.
    if (isRunning()) {
        quit();
        wait();
    }
}

// One command line: the command, a space and the quoted path, then for set and bump a space and
// the quoted value, ended by LF. Example: set with path P and value 5 gives set "P" "5" and LF.
QByteArray FrameDecoder::encodeMessage(const DataFromDevice& request)
{
    const bool withValue = request.command == QLatin1String("set") || request.command == QLatin1String("bump");
    QByteArray line = request.command.toUtf8();
    line += " \"";
    line += request.path.toUtf8();
    line += '"';
    if (withValue) {
        line += " \"";
        line += request.stringValue.toUtf8();
        line += '"';
    }
    line += '\n';
    return line;
}

// Only queues the chunk; it is decoded later on the decoder thread, in the order chunks were
// queued.
void FrameDecoder::parseMessage(const QByteArray& message)
{
    emit enqueeForParsing(message);
}

// Queued like the chunks, so chunks queued before it are decoded first and those queued after
// start from a cleared state.
void FrameDecoder::resetState()
{
    emit resetRequested();
}

void FrameDecoder::onResetState()
{
    m_buffer.clear();
    m_bufferStart = 0;
    m_discardingLine = false;
    m_enumerationMode = false;
    m_enumerationPath.clear();
    m_enumerationList.clear();
    m_enumerationBytes = 0;
    m_batch = DecodedBatch();
    // Batches after the reset carry a higher generation than any batch before it.
    m_batch.generation = ++m_generation;
}

// The decoder holds no resources tied to its thread.
void FrameDecoder::onStarted() {}

void FrameDecoder::onFinished() {}

void FrameDecoder::onTransportMsgReceived(const QByteArray& message)
{
    const char* data = message.constData();
    int size = message.size();

    // A line already too long when an earlier chunk ended is skipped up to its CR or LF; a chunk
    // with neither is dropped whole.
    if (m_discardingLine) {
        const int end = lineEnd(data, size);
        if (end < 0)
            return;
        m_discardingLine = false;
        int next = end + 1;
        // A CR LF pair at the cut counts as a single line end.
        if (data[end] == '\r' && next < size && data[next] == '\n')
            ++next;
        data += next;
        size -= next;
    }

    // The shortcut needs an empty buffer and a chunk with no discarded head, as data may have
    // moved past a skipped line tail.
    if (m_buffer.isEmpty() && size == message.size() && !std::memchr(data, '\r', size_t(size)))
        m_buffer = message; // shares the chunk, no copy
    else
        appendNormalised(m_buffer, data, size);

    // Reserves room for this chunk's text and about one entry per 64 bytes, so appending lines
    // does not keep regrowing the buffers.
    if (m_batch.text.capacity() < size)
        m_batch.text.reserve(size);
    if (m_batch.entries.capacity() < size / 64)
        m_batch.entries.reserve(size / 64);
    static const QMetaMethod record = QMetaMethod::fromSignal(&FrameDecoder::poSvData);
    static const QMetaMethod minMax = QMetaMethod::fromSignal(&FrameDecoder::minMaxValue);
    // Receivers are checked once per chunk, so finishEntry builds a DataFromDevice only when
    // someone listens.
    m_recordsConnected = isSignalConnected(record);
    m_minMaxConnected = isSignalConnected(minMax);

    // Receivers connected directly may reset or feed the decoder while a line is
    // handled, so the buffer is looked up again for every line.
    for (;;) {
        const int start = m_bufferStart;
        const int bufferSize = m_buffer.size();
        if (start >= bufferSize)
            break;
        const char* base = m_buffer.constData();
        // Only complete lines are handled; bytes after the last LF wait for the next chunk.
        const void* lf = std::memchr(base + start, '\n', size_t(bufferSize - start));
        if (!lf)
            break;
        const int end = int(static_cast<const char*>(lf) - base);
        // The start moves past the LF before the line is handled, so a call made from a receiver
        // sees this line as already consumed.
        m_bufferStart = end + 1;
        // A complete line over the limit is skipped whole and nothing is decoded from it.
        if (end - start > MaxBufferedBytes) {
            qWarning().nospace() << Q_FUNC_INFO << ": dropped a line longer than " << MaxBufferedBytes
                                 << " bytes";
            continue;
        }
        handleLine(base + start, end - start);
    }
    // One batch per chunk, sent after all of its lines.
    flushBatch();

    const int pending = m_buffer.size() - m_bufferStart;
    // An unfinished tail over the limit is thrown away now, and the rest of that line is skipped
    // by the discard step of later chunks.
    if (pending > MaxBufferedBytes) {
        qWarning().nospace() << Q_FUNC_INFO << ": dropped a line longer than " << MaxBufferedBytes
                             << " bytes";
        m_discardingLine = true;
        m_buffer.clear();
        m_bufferStart = 0;
        return;
    }
    // Consumed bytes are cut off, so the buffer keeps only the unfinished tail; with none pending
    // it is cleared.
    if (m_bufferStart > 0) {
        if (pending == 0)
            m_buffer.clear();
        else
            m_buffer = m_buffer.mid(m_bufferStart);
        m_bufferStart = 0;
    }
}

void FrameDecoder::flushBatch()
{
    // A batch with no entries is neither sent nor reset.
    if (m_batch.entries.isEmpty())
        return;
    static const QMetaMethod signal = QMetaMethod::fromSignal(&FrameDecoder::decoded);
    // With no receiver the buffers are emptied but keep their capacity for the next chunk.
    if (isSignalConnected(signal)) {
        emit decoded(m_batch);
        // The receivers share the buffers now; the next chunk starts new ones.
        const quint64 generation = m_batch.generation;
        m_batch = DecodedBatch();
        // The generation is carried over, so it changes only on a reset.
        m_batch.generation = generation;
    } else {
        m_batch.text.resize(0);
        m_batch.entries.resize(0);
        m_batch.lists.clear();
    }
}

// Adds the bytes as text to the batch and returns where they landed; ASCII bytes are widened
// directly without UTF-8 decoding.
DecodedBatch::Range FrameDecoder::append(const char* begin, int length)
{
    QString& text = m_batch.text;
    const int from = text.size();
    if (isAscii(begin, length))
        text.append(QLatin1String(begin, length));
    else
        text += ::text(begin, length);
    return {from, text.size() - from};
}

void FrameDecoder::finishEntry(const DecodedBatch::Entry& entry)
{
    // Every entry enters the batch; a separate record is built only when minMaxValue, for MinMax
    // entries, or poSvData has a receiver.
    m_batch.entries.append(entry);
    const bool wantsMinMax = entry.kind == DecodedBatch::Kind::MinMax && m_minMaxConnected;
    const bool wantsRecord = m_recordsConnected;
    if (!wantsMinMax && !wantsRecord)
        return;
    DataFromDevice data;
    // fill copies the ranges into strings of their own, so the record outlives the batch buffers.
    m_batch.fill(entry, data);
    if (wantsMinMax)
        emit minMaxValue(data);
    // The receiver owns the record.
    if (wantsRecord)
        emit poSvData(new DataFromDevice(std::move(data)));
}

void FrameDecoder::handleLine(const char* begin, int length)
{
    if (isUtf8Bom(begin, length)) { // a decoded line starts after it
        begin += 3;
        length -= 3;
    }

    // Inside an enumeration only endlc closes it and only tab-led lines add an item; any other
    // line, value lines included, is ignored.
    if (m_enumerationMode) {
        if (equals(begin, length, "endlc")) {
            QStringList entries;
            QString path;
            entries.swap(m_enumerationList);
            path.swap(m_enumerationPath);
            m_enumerationMode = false;
            m_enumerationBytes = 0;
            DecodedBatch::Entry entry;
            entry.kind = DecodedBatch::Kind::Enumeration;
            // The path is copied into the batch text and the list kept by index, so this entry has
            // ranges like the others.
            entry.path = {m_batch.text.size(), path.size()};
            m_batch.text += path;
            entry.list = m_batch.lists.size();
            m_batch.lists.append(entries);
            m_batch.entries.append(entry);
            emit enumsReceived(entries, path);
        } else if (length > 0 && begin[0] == '\t') {
            // Counted with the leading tab. Once over MaxEnumerationBytes the list is dropped with
            // no enumeration entry, and later lines are read as normal lines again.
            m_enumerationBytes += length;
            if (m_enumerationBytes > MaxEnumerationBytes) {
                qWarning().nospace() << Q_FUNC_INFO << ": dropped an enumeration list of "
                                     << m_enumerationPath << " longer than " << MaxEnumerationBytes << " bytes";
                m_enumerationMode = false;
                m_enumerationBytes = 0;
                m_enumerationPath.clear();
                m_enumerationList.clear();
                return;
            }
            m_enumerationList.append(text(begin + 1, length - 1));
        }
        return;
    }

    // Login lines are matched whole before any field parsing; the first pair gives a password
    // state, the second a successful login.
    if (equals(begin, length, ConsoleLine) || equals(begin, length, AdminLoginFailLine)) {
        DecodedBatch::Entry entry;
        entry.kind = DecodedBatch::Kind::PasswordState;
        entry.passwordState = equals(begin, length, ConsoleLine) ? PasswordRequested : PasswordIncorrect;
        m_batch.entries.append(entry);
        emit passwordState(entry.passwordState);
        return;
    }
    if (equals(begin, length, AuthenticatedLine) || equals(begin, length, AdminLoginLine)) {
        DecodedBatch::Entry entry;
        entry.kind = DecodedBatch::Kind::Authenticated;
        m_batch.entries.append(entry);
        emit authentication(true);
        return;
    }
    // Lines starting with a brace are skipped.
    if (length > 0 && begin[0] == '{')
        return;

    // Fields: the verb before the first quote, then every quoted text.
    int quotes[MaxQuotes];
    int quoteCount = 0;
    for (int i = 0; i < length; ++i) { // fields are short: a plain scan beats memchr calls
        if (begin[i] == '"') {
            quotes[quoteCount] = i;
            // Scanning stops at MaxQuotes, so quotes after the tenth are never looked at.
            if (++quoteCount == MaxQuotes)
                break;
        }
    }

    // Without any quote the whole line is taken as the verb.
    const Verb verb = verbOf(begin, quoteCount > 0 ? quotes[0] : length);
    switch (verb) {
    case Verb::Lc:
        // lc needs an opening quote; without a closing one the path runs to the line end, and each
        // backslash EN is stripped from it.
        if (quoteCount >= 1) {
            const int from = quotes[0] + 1;
            const int to = quoteCount >= 2 ? quotes[1] : length;
            m_enumerationMode = true;
            m_enumerationBytes = 0;
            m_enumerationPath = text(begin + from, to - from).remove(QLatin1String("\\EN"));
            m_enumerationList.clear();
        }
        return;
    case Verb::Get:
        return handleValueLine(0, begin, length, quotes, quoteCount);
    case Verb::Subr:
        return handleValueLine(1, begin, length, quotes, quoteCount);
    case Verb::Set:
        return handleValueLine(2, begin, length, quotes, quoteCount);
    case Verb::Setr:
        return handleValueLine(3, begin, length, quotes, quoteCount);
    case Verb::Other:
        return;
    }
}

// verb: index into DecodedBatch::verb(), 3 being "setr".
void FrameDecoder::handleValueLine(int verb, const char* begin, int length, const int* quotes, int quoteCount)
{
    // The verb plus one field per pair of quotes, an unclosed quote counting as a field. Example:
    // get "P" "v" has 4 quotes, so 1 + 2 = 3 fields; setr needs only the path, the other verbs a
    // path and a value.
    const int fieldCount = 1 + (quoteCount + 1) / 2;
    const bool setr = verb == 3;
    if (fieldCount < (setr ? 2 : 3))
        return;
    QString& text = m_batch.text;

    // An ASCII line is widened into the buffer once from its first quote on,
    // and its fields are ranges of that; other lines are decoded field by field.
    const int quoted = quotes[0] + 1;
    int lineAt = -1;
    if (isAscii(begin + quoted, length - quoted)) {
        // lineAt is set so that byte i of the line lies at lineAt + i in the text; the bytes up to
        // the first quote are never copied.
        lineAt = text.size() - quoted;
        text.append(QLatin1String(begin + quoted, length - quoted));
    }
    const auto field = [&](int index) {
        // Field i, 1 being the path, lies between quote 2i - 2 and quote 2i - 1, or runs to the
        // line end when the closing quote is missing. Example: field 2 uses quotes[2] and
        // quotes[3].
        const int from = quotes[2 * index - 2] + 1;
        const int to = 2 * index - 1 < quoteCount ? quotes[2 * index - 1] : length;
        return lineAt >= 0 ? DecodedBatch::Range{lineAt + from, to - from} : append(begin + from, to - from);
    };
    // Fields are edited in place: they only shrink.
    const auto shrink = [](DecodedBatch::Range& range, int size) { range.size = size; };
    const auto percentField = [&](int index) {
        DecodedBatch::Range range = field(index);
        shrink(range, removePercentSigns(text.data() + range.from, range.size));
        return range;
    };
    const auto number = [&text](DecodedBatch::Range range) {
        double value = 0;
        if (quickDecimal(text.constData() + range.from, range.size, &value))
            return value;
        return processorNumber(QStringRef(&text, range.from, range.size));
    };
    const auto floatNumber = [&text](DecodedBatch::Range range) {
        double value = 0;
        if (quickDecimal(text.constData() + range.from, range.size, &value))
            return float(value); // within float range: at most 15 digits
        return processorFloat(QStringRef(&text, range.from, range.size));
    };

    DecodedBatch::Entry entry;
    entry.verb = quint8(verb);
    // Fields after the path: get "P" "v" gives 1.
    entry.values = quint8(fieldCount - 2);
    entry.path = field(1);

    // Paths of get, subr and set ending in Min or Max become MinMax entries; setr paths never do.
    if (!setr) {
        const QChar* path = text.constData() + entry.path.from;
        const bool min = endsWith(path, entry.path.size, "Min");
        if (min || endsWith(path, entry.path.size, "Max")) {
            // Drops four characters, the suffix and the one before it: A backslash Min, size 5,
            // keeps A.
            shrink(entry.path, qMax(0, entry.path.size - 4));
            entry.kind = DecodedBatch::Kind::MinMax;
            (min ? entry.minValue : entry.maxValue) = field(2);
            finishEntry(entry);
            return;
        }
    }

    // Escape pairs in the path say which number slot a setr value fills; they are removed from the
    // path of every value line that reaches here.
    const unsigned aspects = aspectsIn(text.constData() + entry.path.from, entry.path.size);
    if (aspects)
        shrink(entry.path, removeAspects(text.data() + entry.path.from, entry.path.size, aspects));

    // The number fields the line holds, empty or not.
    bool floatGiven = false;
    bool percentGiven = false;
    bool realGiven = false;
    if (setr) {
        if (fieldCount >= 3) {
            // A setr line carries one value; the first of percent, float, string and real found in
            // the path picks its slot, and with none of them the value is not kept.
            if ((percentGiven = aspects & PercentBit))
                entry.percentValue = percentField(2);
            else if ((floatGiven = aspects & FloatBit))
                entry.floatValue = field(2);
            else if (aspects & StringBit)
                entry.stringValue = field(2);
            else if ((realGiven = aspects & RealBit))
                entry.realValue = field(2);
        }
    } else {
        // Other verbs give their fields in fixed order: string, float, percent, real.
        entry.stringValue = field(2);
        if ((floatGiven = fieldCount >= 4))
            entry.floatValue = field(3);
        if ((percentGiven = fieldCount >= 5))
            entry.percentValue = percentField(4);
        if ((realGiven = fieldCount >= 6))
            entry.realValue = field(5);
    }
    // A given field is read even when empty: it is then not-a-number, which
    // the bindings take as a value; an absent one stays 0 and is skipped.
    if (floatGiven)
        entry.floatNumber = floatNumber(entry.floatValue);
    if (percentGiven)
        entry.percentNumber = floatNumber(entry.percentValue);
    if (realGiven)
        entry.realNumber = number(entry.realValue);
    finishEntry(entry);
}

// Index 0 to 3 maps to get, subr, set and setr, as handleValueLine numbers them.
const QString& DecodedBatch::verb(int index)
{
    static const QString verbs[] = {VerbGet, VerbSubr, VerbSet, VerbSetr};
    return verbs[index];
}

void DecodedBatch::fill(const Entry& entry, DataFromDevice& record) const
{
    const auto set = [this](QString& to, Range range) { to.setUnicode(text.constData() + range.from, range.size); };
    // Enumeration entries carry no verb.
    record.command = entry.kind == Kind::Enumeration ? QString() : verb(entry.verb);
    set(record.path, entry.path);
    set(record.stringValue, entry.stringValue);
    set(record.floatValue, entry.floatValue);
    set(record.percentValue, entry.percentValue);
    set(record.realValue, entry.realValue);
    set(record.minValue, entry.minValue);
    set(record.maxValue, entry.maxValue);
    record.floatNumber = entry.floatNumber;
    record.percentNumber = entry.percentNumber;
    record.realNumber = entry.realNumber;
    // The numbers come from the entry, so the record is marked as already parsed.
    record.numbersParsed = true;
    record.valueCount = entry.values;
}
