#include "communication/framedecoder.h"

#include "base/constants.h"

#include <QDebug>
#include <QMetaMethod>

#include <cstring>
#include <utility>

namespace {

const QByteArray ConsoleLine = KIVNET_CONSOLE.toUtf8();
const QByteArray AuthenticatedLine = AUTHENTICATED.toUtf8();
const QByteArray AdminLoginLine = CONNECT_ADMIN_LOGIN.toUtf8();
const QByteArray AdminLoginFailLine = ADMIN_LOGIN_FAIL.toUtf8();

const QString VerbGet = QStringLiteral("get");
const QString VerbSubr = QStringLiteral("subr");
const QString VerbSet = QStringLiteral("set");
const QString VerbSetr = QStringLiteral("setr");

enum class Verb { Other, Get, Subr, Set, Setr, Lc };

// Quotes needed to delimit the first six fields; later ones are never read.
constexpr int MaxQuotes = 10;

bool isUtf8Bom(const char* begin, int length)
{
    return length >= 3 && static_cast<uchar>(begin[0]) == 0xEF && static_cast<uchar>(begin[1]) == 0xBB
        && static_cast<uchar>(begin[2]) == 0xBF;
}

// QString::fromUtf8 drops a leading byte order mark; inside a line it is text
// and must stay.
QString text(const char* begin, int length)
{
    if (isUtf8Bom(begin, length))
        return QChar(0xFEFF) + QString::fromUtf8(begin, length);
    return QString::fromUtf8(begin, length);
}

bool equals(const char* begin, int length, const QByteArray& literal)
{
    return length == literal.size() && std::memcmp(begin, literal.constData(), size_t(length)) == 0;
}

bool equals(const char* begin, int length, const char* literal)
{
    return length == int(std::strlen(literal)) && std::memcmp(begin, literal, size_t(length)) == 0;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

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
    for (const char* p = begin; p != end; ++p) {
        if (static_cast<uchar>(*p) >= 0x80) // Unicode white space may surround it
            return verbOf(text(begin, length).trimmed());
    }
    while (begin != end && isAsciiSpace(*begin))
        ++begin;
    while (end != begin && isAsciiSpace(end[-1]))
        --end;
    const int size = int(end - begin);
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

// Removes every backslash + `letter` pair, scanning left to right.
void removeEscape(QString& path, char16_t letter)
{
    const QChar* read = path.constData();
    const int size = path.size();
    int first = 0;
    while (first + 1 < size && !(read[first] == QLatin1Char('\\') && read[first + 1].unicode() == letter))
        ++first;
    if (first + 1 >= size)
        return;
    QChar* data = path.data();
    int to = first;
    for (int from = first; from < size;) {
        if (from + 1 < size && data[from] == QLatin1Char('\\') && data[from + 1].unicode() == letter) {
            from += 2;
            continue;
        }
        data[to++] = data[from++];
    }
    path.truncate(to);
}

constexpr char16_t AspectLetters[] = {u'$', u'f', u'r', u'%', u'*'};

// One bit per entry of AspectLetters that follows a backslash somewhere in the path.
unsigned aspectsIn(const QString& path)
{
    unsigned found = 0;
    const QChar* data = path.constData();
    for (int i = 0, last = path.size() - 1; i < last; ++i) {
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
// formed by an earlier removal is removed by a later pass of its kind.
void removeAspects(QString& path)
{
    unsigned found = aspectsIn(path);
    for (unsigned kind = 0; found != 0; ++kind) {
        if (!(found & (1u << kind)))
            continue;
        removeEscape(path, AspectLetters[kind]);
        found = aspectsIn(path) & ~((2u << kind) - 1u);
    }
}

// Appends a chunk with CR LF and lone CR turned into LF.
void appendNormalised(QByteArray& buffer, const char* data, int size)
{
    if (!std::memchr(data, '\r', size_t(size))) {
        buffer.append(data, size);
        return;
    }
    const int oldSize = buffer.size();
    buffer.resize(oldSize + size);
    char* out = buffer.data() + oldSize;
    for (int i = 0; i < size; ++i) {
        if (data[i] == '\r') {
            *out++ = '\n';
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
    moveToThread(this);
    // Queued even before the thread runs: the events wait for its loop, in order.
    connect(this, &FrameDecoder::enqueeForParsing, this, &FrameDecoder::onTransportMsgReceived,
            Qt::QueuedConnection);
    connect(this, &FrameDecoder::resetRequested, this, &FrameDecoder::onResetState, Qt::QueuedConnection);
}

FrameDecoder::~FrameDecoder()
{
    if (isRunning()) {
        quit();
        wait();
    }
}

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

void FrameDecoder::parseMessage(const QByteArray& message)
{
    emit enqueeForParsing(message);
}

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
}

// The decoder holds no resources tied to its thread.
void FrameDecoder::onStarted() {}

void FrameDecoder::onFinished() {}

void FrameDecoder::onTransportMsgReceived(const QByteArray& message)
{
    const char* data = message.constData();
    int size = message.size();

    if (m_discardingLine) {
        const int end = lineEnd(data, size);
        if (end < 0)
            return;
        m_discardingLine = false;
        int next = end + 1;
        if (data[end] == '\r' && next < size && data[next] == '\n')
            ++next;
        data += next;
        size -= next;
    }

    if (m_buffer.isEmpty() && size == message.size() && !std::memchr(data, '\r', size_t(size)))
        m_buffer = message; // shares the chunk, no copy
    else
        appendNormalised(m_buffer, data, size);

    // Receivers connected directly may reset or feed the decoder while a line is
    // handled, so the buffer is looked up again for every line.
    for (;;) {
        const int start = m_bufferStart;
        const int bufferSize = m_buffer.size();
        if (start >= bufferSize)
            break;
        const char* base = m_buffer.constData();
        const void* lf = std::memchr(base + start, '\n', size_t(bufferSize - start));
        if (!lf)
            break;
        const int end = int(static_cast<const char*>(lf) - base);
        m_bufferStart = end + 1;
        if (end - start > MaxBufferedBytes) {
            qWarning().nospace() << Q_FUNC_INFO << ": dropped a line longer than " << MaxBufferedBytes
                                 << " bytes";
            continue;
        }
        handleLine(base + start, end - start);
    }

    const int pending = m_buffer.size() - m_bufferStart;
    if (pending > MaxBufferedBytes) {
        qWarning().nospace() << Q_FUNC_INFO << ": dropped a line longer than " << MaxBufferedBytes
                             << " bytes";
        m_discardingLine = true;
        m_buffer.clear();
        m_bufferStart = 0;
        return;
    }
    if (m_bufferStart > 0) {
        if (pending == 0)
            m_buffer.clear();
        else
            m_buffer = m_buffer.mid(m_bufferStart);
        m_bufferStart = 0;
    }
}

void FrameDecoder::handleLine(const char* begin, int length)
{
    if (isUtf8Bom(begin, length)) { // a decoded line starts after it
        begin += 3;
        length -= 3;
    }

    if (m_enumerationMode) {
        if (equals(begin, length, "endlc")) {
            QStringList entries;
            QString path;
            entries.swap(m_enumerationList);
            path.swap(m_enumerationPath);
            m_enumerationMode = false;
            emit enumsReceived(entries, path);
        } else if (length > 0 && begin[0] == '\t') {
            m_enumerationList.append(text(begin + 1, length - 1));
        }
        return;
    }

    if (equals(begin, length, ConsoleLine)) {
        emit passwordState(PasswordRequested);
        return;
    }
    if (equals(begin, length, AuthenticatedLine) || equals(begin, length, AdminLoginLine)) {
        emit authentication(true);
        return;
    }
    if (equals(begin, length, AdminLoginFailLine)) {
        emit passwordState(PasswordIncorrect);
        return;
    }
    if (length > 0 && begin[0] == '{')
        return;

    // Fields: the verb before the first quote, then every quoted text.
    int quotes[MaxQuotes];
    int quoteCount = 0;
    for (int from = 0; quoteCount < MaxQuotes && from < length;) {
        const void* quote = std::memchr(begin + from, '"', size_t(length - from));
        if (!quote)
            break;
        quotes[quoteCount] = int(static_cast<const char*>(quote) - begin);
        from = quotes[quoteCount] + 1;
        ++quoteCount;
    }
    const int fieldCount = 1 + (quoteCount + 1) / 2;
    const auto field = [&](int index) {
        const int from = quotes[2 * index - 2] + 1;
        const int to = 2 * index - 1 < quoteCount ? quotes[2 * index - 1] : length;
        return text(begin + from, to - from);
    };

    const Verb verb = verbOf(begin, quoteCount > 0 ? quotes[0] : length);
    switch (verb) {
    case Verb::Lc:
        if (fieldCount >= 2) {
            m_enumerationMode = true;
            m_enumerationPath = field(1).remove(QLatin1String("\\EN"));
            m_enumerationList.clear();
        }
        return;
    case Verb::Get:
    case Verb::Subr:
    case Verb::Set: {
        if (fieldCount < 3)
            return;
        DataFromDevice record;
        record.command = verb == Verb::Get ? VerbGet : verb == Verb::Subr ? VerbSubr : VerbSet;
        record.path = field(1);
        if (record.path.endsWith(QLatin1String("Min"))) {
            record.path.chop(4);
            record.minValue = field(2);
            emit minMaxValue(record);
            emitRecord(std::move(record));
            return;
        }
        if (record.path.endsWith(QLatin1String("Max"))) {
            record.path.chop(4);
            record.maxValue = field(2);
            emit minMaxValue(record);
            emitRecord(std::move(record));
            return;
        }
        removeAspects(record.path);
        record.stringValue = field(2);
        if (fieldCount >= 4)
            record.floatValue = field(3);
        if (fieldCount >= 5)
            record.percentValue = field(4).remove(QLatin1Char('%'));
        if (fieldCount >= 6)
            record.realValue = field(5);
        emitRecord(std::move(record));
        return;
    }
    case Verb::Setr: {
        if (fieldCount < 2)
            return;
        DataFromDevice record;
        record.command = VerbSetr;
        record.path = field(1);
        const bool percent = record.path.contains(QLatin1String("\\%"));
        const bool floating = record.path.contains(QLatin1String("\\f"));
        const bool string = record.path.contains(QLatin1String("\\$"));
        const bool real = record.path.contains(QLatin1String("\\r"));
        removeAspects(record.path);
        if (fieldCount >= 3) {
            if (percent)
                record.percentValue = field(2).remove(QLatin1Char('%'));
            else if (floating)
                record.floatValue = field(2);
            else if (string)
                record.stringValue = field(2);
            else if (real)
                record.realValue = field(2);
        }
        emitRecord(std::move(record));
        return;
    }
    case Verb::Other:
        return;
    }
}

void FrameDecoder::emitRecord(DataFromDevice&& record)
{
    // The receiver owns the record; with nobody listening it would leak.
    static const QMetaMethod signal = QMetaMethod::fromSignal(&FrameDecoder::poSvData);
    if (isSignalConnected(signal))
        emit poSvData(new DataFromDevice(std::move(record)));
}
