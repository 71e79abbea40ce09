/*
 * Tests a frame decoder by feeding it byte chunks, with a Reset marker standing for a reset, and
 * comparing what it emits with expected text lines. A Recorder renders every per-signal result and
 * every batched result into the same line format, so both outputs must match one table. It also
 * checks the numbers the decoder converts against processorFloat and processorNumber. Table-driven
 * cases cover framing, login lines, dropped lines, value fields, suffixes, Min/Max, setr,
 * enumeration blocks and resets. Further cases cover the size caps with warnings captured,
 * decoding on the decoder's own thread, and the encoded request lines.
 */
#include "communication/framedecoder.h"
#include "communication/metatypes.h"
#include "base/numbertext.h"

#include <QtTest>

#include "waits.h"

#include <atomic>

namespace {

// Stands for a reset between chunks in the tables.
const QByteArray Reset = QByteArrayLiteral("<reset>");

// Joins all eight fields with '|' so that one record compares as one string, and empty fields
// still keep their slot; e.g. command "get", path "a", string "1" gives "get|a|1|||||".
QString fields(const DataFromDevice& d)
{
    return QStringList{d.command, d.path, d.stringValue, d.floatValue, d.percentValue, d.realValue, d.minValue,
                       d.maxValue}
        .join(QLatin1Char('|'));
}

// Builds the expected text of a value record in the same form Recorder::onData and onBatch
// produce; fields not given stay empty.
QString data(const QString& command, const QString& path, const QString& string = {}, const QString& floating = {},
             const QString& percent = {}, const QString& real = {}, const QString& min = {}, const QString& max = {})
{
    return QStringLiteral("data ") + fields({command, path, string, floating, percent, real, min, max});
}

// A Min/Max pseudo-SV: the copy comes first, then the record itself.
QStringList minMax(const QString& command, const QString& path, const QString& min, const QString& max)
{
    // Both lines carry identical fields, so a Min or Max value appears once as the minmax event
    // and again as a data event.
    const QString f = fields({command, path, {}, {}, {}, {}, min, max});
    return {QStringLiteral("minmax ") + f, QStringLiteral("data ") + f};
}

// Renders an enumeration as "enums <path> [a|b]"; an empty entry keeps its slot, so {"Flat", ""}
// gives "[Flat|]".
QString enums(const QString& path, const QStringList& entries)
{
    return QStringLiteral("enums ") + path + QStringLiteral(" [") + entries.join(QLatin1Char('|')) + QLatin1Char(']');
}

// These texts have the form that onPasswordState and onBatch produce, with the enum cast to int.
const QString Requested = QStringLiteral("password 1");
const QString Incorrect = QStringLiteral("password 2");
// onAuthentication(true) and a batch Authenticated entry both render as this text.
const QString Authenticated = QStringLiteral("auth true");

// Records every signal of a decoder as one line of text, in order; owns the records.
class Recorder : public QObject
{
    Q_OBJECT
public:
    // Lines from the individual signals, in the order they arrive.
    QStringList events;
    // Paths of value records only; overlongLine compares just these.
    QStringList paths;
    // The same, rendered from the batches the session reads.
    QStringList batchEvents;
    // Fields of each record whose converted numbers disagree with a fresh reading of its texts.
    QStringList numberMismatches;
    // Generation of the last batch seen; decode compares it with the number of resets fed.
    quint64 generation = 0;

    // The caller picks the connection type: Direct makes all events land before feed returns,
    // while Auto queues them to this object's thread in the threaded test.
    void attach(FrameDecoder& decoder, Qt::ConnectionType type)
    {
        connect(&decoder, &FrameDecoder::authentication, this, &Recorder::onAuthentication, type);
        connect(&decoder, &FrameDecoder::passwordState, this, &Recorder::onPasswordState, type);
        connect(&decoder, &FrameDecoder::enumsReceived, this, &Recorder::onEnums, type);
        connect(&decoder, &FrameDecoder::minMaxValue, this, &Recorder::onMinMax, type);
        connect(&decoder, &FrameDecoder::poSvData, this, &Recorder::onData, type);
        connect(&decoder, &FrameDecoder::decoded, this, &Recorder::onBatch, type);
    }

public slots:
    void onAuthentication(bool status) { events << QStringLiteral("auth %1").arg(status ? "true" : "false"); }
    void onPasswordState(EPasswordState state) { events << QStringLiteral("password %1").arg(int(state)); }
    void onEnums(const QStringList& entries, const QString& path) { events << enums(path, entries); }
    void onMinMax(const DataFromDevice& d) { events << QStringLiteral("minmax ") + fields(d); }
    // Takes ownership of the heap record and deletes it once its path and fields are recorded.
    void onData(DataFromDevice* d)
    {
        paths << d->path;
        events << QStringLiteral("data ") + fields(*d);
        delete d;
    }
    // A single DataFromDevice is reused and refilled by batch.fill for each Min/Max or value
    // entry. A MinMax entry yields a minmax line followed by a data line, matching the order of
    // the minMax helper.
    void onBatch(const DecodedBatch& batch)
    {
        generation = batch.generation;
        DataFromDevice d;
        for (const DecodedBatch::Entry& e : batch.entries) {
            switch (e.kind) {
            case DecodedBatch::Kind::Authenticated: batchEvents << Authenticated; break;
            case DecodedBatch::Kind::PasswordState: batchEvents << QStringLiteral("password %1").arg(int(e.passwordState)); break;
            // Enumeration entries hold indices: the path is looked up through textOf and the
            // entries through lists.at.
            case DecodedBatch::Kind::Enumeration: batchEvents << enums(batch.textOf(e.path), batch.lists.at(e.list)); break;
            case DecodedBatch::Kind::MinMax:
            case DecodedBatch::Kind::Value:
                batch.fill(e, d);
                if (e.kind == DecodedBatch::Kind::MinMax)
                    batchEvents << QStringLiteral("minmax ") + fields(d);
                batchEvents << QStringLiteral("data ") + fields(d);
                checkNumbers(d, e.kind == DecodedBatch::Kind::Value);
                break;
            }
        }
    }

private:
    // The numbers converted in the decoder are what the one reading of a
    // value text gives. An empty text is 0 for a field the line lacks (and on
    // a Min or Max line) and not-a-number for one it holds empty; a line other
    // than setr holds them in order.
    void checkNumbers(const DataFromDevice& d, bool value)
    {
        // NaN never equals itself, so two NaNs count as the same here.
        const auto same = [](double a, double b) { return qIsNaN(a) ? qIsNaN(b) : a == b; };
        // A setr line fills one field chosen by its suffixes, so the field count says nothing
        // about which fields it holds.
        const bool inOrder = value && d.command != QLatin1String("setr");
        // Field 2 is the float, 3 the percent and 4 the real, which alone is read with
        // processorNumber. For a value line with valueCount 3, an empty percent text must give
        // NaN, while the absent real field must give 0.
        const auto matches = [&](double number, const QString& text, int field) {
            // A non-empty text must give exactly what one reading of it gives.
            if (!text.isEmpty())
                return same(number, field == 4 ? processorNumber(text) : double(processorFloat(text)));
            // Min and Max records hold empty number texts as 0.
            if (!value)
                return number == 0;
            // For setr either 0 or NaN is accepted.
            if (!inOrder)
                return number == 0 || qIsNaN(number);
            return same(number, d.valueCount >= field ? qQNaN() : 0.0);
        };
        // A record whose numbersParsed is unset counts as a mismatch, whatever its numbers.
        if (!d.numbersParsed || !matches(d.floatNumber, d.floatValue, 2) || !matches(d.percentNumber, d.percentValue, 3)
            || !matches(d.realNumber, d.realValue, 4))
            numberMismatches << fields(d);
    }
};

// The Reset marker becomes a call to onResetState; every other chunk, empty ones included, is
// handed over as received bytes.
void feed(FrameDecoder& decoder, const QByteArrayList& chunks)
{
    for (const QByteArray& chunk : chunks) {
        if (chunk == Reset)
            decoder.onResetState();
        else
            decoder.onTransportMsgReceived(chunk);
    }
}

// Warnings collected while overlongLine feeds the decoder.
QStringList g_warnings;
// The handler in place before capturing, restored once feeding ends.
QtMessageHandler g_previousHandler = nullptr;

// Keeps warnings for counting and forwards every other message type to the earlier handler.
void captureWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg)
        g_warnings << message;
    else
        g_previousHandler(type, context, message);
}

} // namespace

class TestFrameDecoder : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before all tests; the threaded test passes its signal arguments through queued
    // connections.
    void initTestCase() { registerDeviceLinkMetaTypes(); }

    void decode_data();
    void decode();
    void overlongLine_data();
    void overlongLine();
    void decodesInOwnThreadInOrder();
    void encode_data();
    void encode();
};

// Each row pairs input chunks with the lines expected from the individual signals, and the same
// list must come from the batches too.
void TestFrameDecoder::decode_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("expected");

    const QString subr = QStringLiteral("subr");
    const QString get = QStringLiteral("get");
    const QString setr = QStringLiteral("setr");
    // The path as it appears once aspect suffixes and the Min/Max part are removed.
    const QString gain = QStringLiteral(R"(\\this\Config\BassManager\SV\Input_7_Gain)");

    // Framing
    QTest::newRow("line split inside a value")
        << QByteArrayList{R"(subr "\\this\Config\BassManager\SV\Input_7_Gain\f" "-3)", ".5\"", "\n"}
        << QStringList{data(subr, gain, "-3.5")};
    // A trailing line without a line end stays buffered and produces nothing.
    QTest::newRow("several lines in one chunk, last one pending")
        << QByteArrayList{"subr \"a\\f\" \"1\"\nsubr \"b\\f\" \"2\"\nsubr \"c\\f\" \"3\""}
        << QStringList{data(subr, "a", "1"), data(subr, "b", "2")};
    QTest::newRow("lines and a partial line in each chunk")
        << QByteArrayList{"subr \"a\" \"1\"\nsubr \"b", "\" \"2\"\nget \"c\" \"3\"\nget", " \"d\" \"4\"\n"}
        << QStringList{data(subr, "a", "1"), data(subr, "b", "2"), data(get, "c", "3"), data(get, "d", "4")};
    // A lone CR ends a line just as LF and CR LF do.
    QTest::newRow("CR, LF and CR LF end lines alike")
        << QByteArrayList{"subr \"a\" \"1\"\rsubr \"b\" \"2\"\r\nsubr \"c\" \"3\"\n"}
        << QStringList{data(subr, "a", "1"), data(subr, "b", "2"), data(subr, "c", "3")};
    // The LF arriving after a CR in the previous chunk adds no event.
    QTest::newRow("CR LF split across chunks")
        << QByteArrayList{"Kivnet Console\r", "\nsubr \"a\" \"1\"\r", "\n"}
        << QStringList{Requested, data(subr, "a", "1")};
    // Empty chunks and empty lines produce no event.
    QTest::newRow("empty chunks and empty lines") << QByteArrayList{"", "\n\n\r\n", "", "get \"a\" \"1\"\n"}
                                                  << QStringList{data(get, "a", "1")};

    // The BOM bytes at a line start are dropped so the greeting still matches; inside a quoted
    // value they decode to U+FEFF.
    QTest::newRow("byte order mark: dropped at a line start, kept inside")
        << QByteArrayList{"\xEF\xBB\xBFKivnet Console\nsubr \"a\" \"\xEF\xBB\xBFx\"\n"}
        << QStringList{Requested, data(subr, "a", QChar(0xFEFF) + QStringLiteral("x"))};

    // Login lines match only whole and untrimmed
    QTest::newRow("login lines")
        << QByteArrayList{"Kivnet Console\nerror security is not enabled\n"
                          "connect logged in as administrator\nerror could not connect as administrator\n"}
        << QStringList{Requested, Authenticated, Authenticated, Incorrect};
    // None of these variants matches a login line, so no event results.
    QTest::newRow("login lines with extra spaces or case")
        << QByteArrayList{"Kivnet Console \n Kivnet Console\nkivnet console\n"
                          "error security is not enabled \nconnect logged in as administrator\t\n"
                          "error could not connect as administrator.\n"}
        << QStringList{};

    // Dropped lines
    QTest::newRow("dropped lines")
        << QByteArrayList{"{\"get\" \"a\" \"1\"}\n"
                          "bump \"a\" \"1\"\n"
                          "sub \"a\" \"1\"\n"
                          "error unknown command\n"
                          "get \"a\"\n"
                          "get a 1\n"
                          "lc\n"
                          "setr\n"
                          "setr \\this\\X\\f 5\n"}
        << QStringList{};

    // Values by field count
    QTest::newRow("value fields by count")
        << QByteArrayList{R"(get "\\this\X\f" "s")" "\n"
                          R"(get "\\this\X\f" "s" "f")" "\n"
                          R"(set "\\this\X\f" "s" "f" "4%1%")" "\n"
                          R"(subr "\\this\X\f" "s" "f" "41%" "r" "extra" "more")" "\n"}
        << QStringList{data(get, R"(\\this\X)", "s"), data(get, R"(\\this\X)", "s", "f"),
                       data("set", R"(\\this\X)", "s", "f", "41"), data(subr, R"(\\this\X)", "s", "f", "41", "r")};
    // Numbers: converted once, by the one reading (what is not a number gives NaN)
    QTest::newRow("numbers of every form")
        << QByteArrayList{R"(subr "\\this\N" "x" " -6.5 " "12.5%" "1e-3")" "\n"
                          R"(subr "\\this\N" "x" "abc" "%" "1e400")" "\n"
                          R"(subr "\\this\N" "x" "1e39" "-0" "nan")" "\n"
                          R"(subr "\\this\N" "x" "0.1" "-80.000000" "123456789012345")" "\n"
                          R"(subr "\\this\N" "x" "-.5" "5." "1234567890123456789")" "\n"
                          R"(subr "\\this\N" "x" "007.25" "+3" "0.000000000000001")" "\n"}
        << QStringList{data(subr, R"(\\this\N)", "x", " -6.5 ", "12.5", "1e-3"),
                       data(subr, R"(\\this\N)", "x", "abc", "", "1e400"),
                       data(subr, R"(\\this\N)", "x", "1e39", "-0", "nan"),
                       data(subr, R"(\\this\N)", "x", "0.1", "-80.000000", "123456789012345"),
                       data(subr, R"(\\this\N)", "x", "-.5", "5.", "1234567890123456789"),
                       data(subr, R"(\\this\N)", "x", "007.25", "+3", "0.000000000000001")};
    // Leading whitespace, a tab after the verb and text between quoted fields are skipped.
    QTest::newRow("text between quoted fields and around the verb")
        << QByteArrayList{"  subr\t\"a\"junk\"1\" \"2\"\n"} << QStringList{data(subr, "a", "1", "2")};
    // Quotes are not escaped: "say " closes at the inner quote, hi is skipped as text between
    // fields, "" is an empty float field, and "2" lands in the percent field.
    QTest::newRow("quote inside a value shifts later fields")
        << QByteArrayList{R"(get "p" "say "hi"" "2")" "\n"} << QStringList{data(get, "p", "say ", "", "2")};
    // The $ suffix is removed, and the value bytes decode as UTF-8.
    QTest::newRow("UTF-8 value") << QByteArrayList{"subr \"\\this\\Name\\$\" \"K\xC3\xBC" "che\"\n"}
                                 << QStringList{data(subr, R"(\this\Name)", QString::fromUtf8("K\xC3\xBC" "che"))};

    // Aspect suffixes
    QTest::newRow("aspect suffixes removed everywhere in the path")
        << QByteArrayList{R"(get "\\this\A\$\f" "1")" "\n"
                          R"(get "\\this\B\r" "1")" "\n"
                          R"(get "\\this\C\%" "1")" "\n"
                          R"(get "\\this\D\*" "1")" "\n"
                          R"(get "\\this\E\F\" "1")" "\n"}
        << QStringList{data(get, R"(\\this\A)", "1"), data(get, R"(\\this\B)", "1"), data(get, R"(\\this\C)", "1"),
                       data(get, R"(\\this\D)", "1"), data(get, R"(\\this\E\F\)", "1")};
    // Removing \$ from \a\\$f leaves \a\f, and removing \f then leaves \a, so the \$ kind goes
    // before the \f kind.
    QTest::newRow("suffixes removed one kind after the other")
        << QByteArrayList{R"(get "\a\\$f" "1")" "\n"} << QStringList{data(get, R"(\a)", "1")};

    // Min and Max pseudo-SVs
    QTest::newRow("Min and Max: copy first, path cut, value placed")
        << QByteArrayList{R"(subr "\\this\Config\BassManager\SV\Input_7_Gain\Min" "-80" "ignored")" "\n"
                          R"(get "\\this\Config\BassManager\SV\Input_7_Gain\Max" "12")" "\n"}
        << minMax(subr, gain, "-80", {}) + minMax(get, gain, {}, "12");
    // Min is matched on the path as received, so \XMin\f stays a plain value; \XMin ends in Min,
    // and cutting four characters removes "XMin", leaving \\this\.
    QTest::newRow("path merely ending in Min loses four characters")
        << QByteArrayList{R"(get "\\this\XMin\f" "1")" "\n" R"(get "\\this\XMin" "1")" "\n"}
        << QStringList{data(get, R"(\\this\XMin)", "1")} + minMax(get, R"(\\this\)", "1", {});

    // setr: one value field, chosen by the path's suffixes
    QTest::newRow("setr priorities")
        << QByteArrayList{R"(setr "\\this\A\f\%" "50%")" "\n"
                          R"(setr "\\this\B\$\f" "2.5")" "\n"
                          R"(setr "\\this\C\r\$" "text")" "\n"
                          R"(setr "\\this\D\r" "0.25")" "\n"
                          R"(setr "\\this\E" "lost")" "\n"
                          R"(setr "\\this\F\f")" "\n"}
        << QStringList{data(setr, R"(\\this\A)", {}, {}, "50"),   data(setr, R"(\\this\B)", {}, "2.5"),
                       data(setr, R"(\\this\C)", "text"),         data(setr, R"(\\this\D)", {}, {}, {}, "0.25"),
                       data(setr, R"(\\this\E)"),                 data(setr, R"(\\this\F)")};

    // Enumeration blocks
    QTest::newRow("lc block")
        << QByteArrayList{R"(lc "\\this\Config\Mono_Strip_1\SV\SpeakerTuning\EN")" "\n\tFlat\n\t Room  A \n",
                          R"(subr "\\this\X\f" "1")" "\nKivnet Console\n\t\nendlc\n",
                          R"(subr "\\this\X\f" "2")" "\n"}
        << QStringList{enums(R"(\\this\Config\Mono_Strip_1\SV\SpeakerTuning)", {"Flat", " Room  A ", ""}),
                       data(subr, R"(\\this\X)", "2")};
    // Without quotes the lc line is dropped, so the tab line and endlc are dropped too and the
    // greeting decodes.
    QTest::newRow("lc without a quoted path starts no block")
        << QByteArrayList{"lc \\this\\X\\EN\n\tA\nendlc\nKivnet Console\n"} << QStringList{Requested};
    // While a block is open, the greeting is not decoded as a login line.
    QTest::newRow("greeting inside an open lc block is dropped")
        << QByteArrayList{"lc \"\\this\\X\\EN\"\n\tA\n", "Kivnet Console\n"} << QStringList{};

    // Reset for a new connection
    QTest::newRow("reset ends an open lc block")
        << QByteArrayList{"lc \"\\this\\X\\EN\"\n\tA\n", Reset, "Kivnet Console\nendlc\n"}
        << QStringList{Requested};
    // The partial "a" line is discarded, so the next chunk starts a fresh line.
    QTest::newRow("reset drops a pending partial line")
        << QByteArrayList{"subr \"a\" \"1", Reset, "subr \"b\" \"2\"\n"} << QStringList{data(subr, "b", "2")};
}

// Both the per-signal output and the batched output must equal the table, and every converted
// number must match.
void TestFrameDecoder::decode()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, expected);

    FrameDecoder decoder;
    Recorder recorder;
    recorder.attach(decoder, Qt::DirectConnection);
    feed(decoder, chunks);
    QCOMPARE(recorder.events, expected);
    QCOMPARE(recorder.batchEvents, expected);
    QVERIFY2(recorder.numberMismatches.isEmpty(), qPrintable(recorder.numberMismatches.join('\n')));
    // Rows without a reset expect generation 0, and each reset adds one; a row with no events has
    // no batch to set it.
    if (!expected.isEmpty())
        QCOMPARE(recorder.generation, quint64(chunks.count(Reset)));
}

// Each row gives chunks, the value paths still decoded, and the number of warnings expected.
void TestFrameDecoder::overlongLine_data()
{
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<int>("warnings");

    const int limit = FrameDecoder::MaxBufferedBytes;
    const QByteArray next = "subr \"next\" \"1\"\n";
    // Cuts the bytes into 64 KiB chunks so that a long line arrives across many calls.
    const auto inPieces = [](const QByteArray& bytes) {
        QByteArrayList pieces;
        for (int at = 0; at < bytes.size(); at += 64 * 1024)
            pieces << bytes.mid(at, 64 * 1024);
        return pieces;
    };
    // Builds a value line of exactly length bytes, without a line end; e.g. path "edge" and length
    // 20 give the 13-byte prefix, 6 x's and the closing quote.
    const auto valueLine = [](const char* path, int length) {
        QByteArray line = "subr \"" + QByteArray(path) + "\" \"";
        line += QByteArray(length - line.size() - 1, 'x');
        return line + '"';
    };

    // The limit counts the line without its end, so this line and the following one both decode
    // with no warning.
    QTest::newRow("line of exactly the limit is kept")
        << inPieces(valueLine("edge", limit) + '\n') + QByteArrayList{next} << QStringList{"edge", "next"} << 0;
    // One byte over the limit drops the line with a single warning, and the following line in the
    // same chunk still decodes.
    QTest::newRow("complete line over the limit in one chunk")
        << QByteArrayList{valueLine("long", limit + 1) + '\n' + next} << QStringList{"next"} << 1;
    // The rest of the dropped line looks like a value line and must not decode.
    QTest::newRow("endless line skipped up to its line end")
        << inPieces(valueLine("long", limit + 1)) + QByteArrayList{"subr \"tail\" \"1\""}
            + inPieces(QByteArray(300 * 1024, 'x')) + QByteArrayList{"\r", "\n" + next}
        << QStringList{"next"} << 1;
    // After a reset the skipping ends, so the next line decodes straight away.
    QTest::newRow("reset stops the skipping")
        << inPieces(valueLine("long", limit + 1)) + QByteArrayList{Reset, next} << QStringList{"next"} << 1;

    // An enumeration block that never ends stops growing at the cap and is dropped.
    QByteArray entries;
    // Lines of 1002 bytes each, stay well under the line limit while the block grows past
    // MaxEnumerationBytes.
    while (entries.size() <= FrameDecoder::MaxEnumerationBytes + 64 * 1024)
        entries += '\t' + QByteArray(1000, 'e') + '\n';
    // The block is dropped with one warning and no enums event, and the line after endlc decodes.
    QTest::newRow("endless enumeration block")
        << QByteArrayList{"lc \"\\\\this\\X\\EN\"\n"} + inPieces(entries) + QByteArrayList{"endlc\n" + next}
        << QStringList{"next"} << 1;
}

// The handler is installed only around feed, so the comparison failures below are not captured.
void TestFrameDecoder::overlongLine()
{
    QFETCH(QByteArrayList, chunks);
    QFETCH(QStringList, paths);
    QFETCH(int, warnings);

    FrameDecoder decoder;
    Recorder recorder;
    recorder.attach(decoder, Qt::DirectConnection);

    g_warnings.clear();
    g_previousHandler = qInstallMessageHandler(captureWarnings);
    feed(decoder, chunks);
    qInstallMessageHandler(g_previousHandler);

    QCOMPARE(recorder.paths, paths);
    // None of these rows may produce an enumeration.
    QVERIFY2(!recorder.events.join(" ").contains(QLatin1String("enums ")), qPrintable(recorder.events.join(" ").left(200)));
    QCOMPARE(g_warnings.size(), warnings);
    // Every captured warning must start with a FrameDecoder member's signature, so any warning
    // from elsewhere fails the row.
    for (const QString& warning : qAsConst(g_warnings))
        QVERIFY2(warning.startsWith(QLatin1String("void FrameDecoder::")), qPrintable(warning));
}

// The decoder is a QThread; input handed over before start must be kept and handled in call order
// once the thread runs.
void TestFrameDecoder::decodesInOwnThreadInOrder()
{
    FrameDecoder decoder;
    Recorder recorder;
    recorder.attach(decoder, Qt::AutoConnection);
    std::atomic<QThread*> decodingThread{nullptr};
    // A direct connection runs in the emitting thread, which records the thread that decodes.
    connect(
        &decoder, &FrameDecoder::authentication, &recorder,
        [&decodingThread](bool) { decodingThread = QThread::currentThread(); }, Qt::DirectConnection);

    // Queued before the thread runs: nothing may be lost and the reset must
    // come between the two connections' bytes.
    decoder.parseMessage("subr \"a\" \"1\"\nlc \"\\this\\X\\EN\"\n\tA\n");
    // This reset closes the lc block left open, so no enums event appears and the greeting that
    // follows decodes.
    decoder.resetState();
    decoder.parseMessage("Kivnet Console\n");
    decoder.start();
    decoder.parseMessage("connect logged in as administrator\n");
    decoder.parseMessage("subr \"b\\Min\" \"-8\"\n");

    const QStringList expected =
        QStringList{data("subr", "a", "1"), Requested, Authenticated} + minMax("subr", "b", "-8", {});
    // Events reach the recorder through queued connections, so the comparison is retried while the
    // event loop runs.
    QTRY_COMPARE(recorder.events, expected);
    // Authentication must have been emitted from the decoder's own thread.
    QCOMPARE(decodingThread.load(), static_cast<QThread*>(&decoder));
}

// Each row gives the request fields and the exact bytes expected from encodeMessage.
void TestFrameDecoder::encode_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("line");

    const QString path = QStringLiteral(R"(\\this\Config\BassManager\SV\Input_7_Gain\f)");
    QTest::newRow("set") << "set" << path << "-3.5" << QByteArray(R"(set "\\this\Config\BassManager\SV\Input_7_Gain\f" "-3.5")" "\n");
    QTest::newRow("bump") << "bump" << path << "1" << QByteArray(R"(bump "\\this\Config\BassManager\SV\Input_7_Gain\f" "1")" "\n");
    // A get line carries only the path, and the value is left out.
    QTest::newRow("get ignores the value") << "get" << path << "9" << QByteArray(R"(get "\\this\Config\BassManager\SV\Input_7_Gain\f")" "\n");
    // "SET" does not match set, so the value is not sent.
    QTest::newRow("verb compared case-sensitively") << "SET" << "p" << "9" << QByteArray("SET \"p\"\n");
    // An empty set value is still sent as a pair of quotes.
    QTest::newRow("empty set value") << "set" << "p" << "" << QByteArray("set \"p\" \"\"\n");
    // The value is sent as UTF-8, and its quotes are written as they stand.
    QTest::newRow("UTF-8 value, nothing escaped")
        << "set" << R"(\this\IOManager\SV\InputName_1\$)" << QString::fromUtf8("K\xC3\xBC" "che \"1\"")
        << QByteArray(R"(set "\this\IOManager\SV\InputName_1\$" "K)" "\xC3\xBC" R"(che "1"")" "\n");
}

// Float, percent and real carry "never sent", so the comparison shows only stringValue reaches the
// line.
void TestFrameDecoder::encode()
{
    QFETCH(QString, command);
    QFETCH(QString, path);
    QFETCH(QString, value);
    QFETCH(QByteArray, line);

    DataFromDevice request;
    request.command = command;
    request.path = path;
    request.stringValue = value;
    request.floatValue = request.percentValue = request.realValue = QStringLiteral("never sent");
    QCOMPARE(FrameDecoder::encodeMessage(request), line);
}

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestFrameDecoder)
#include "tst_framedecoder.moc"
