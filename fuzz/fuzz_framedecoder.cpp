// Feeds arbitrary bytes to the decoder in chunks.
//
// Byte 0 steers the cutting, the rest is the stream:
//   bits 0-4  base chunk length - 1
//   bit  5    vary the chunk lengths (1 .. 2 * base)
//   bits 6-7  0: no resets; n: reset after every (2n - 1)th chunk
// Without resets the events must equal those of the whole stream given as one
// chunk: cutting may only add empty lines, which decode to nothing.

#include "communication/framedecoder.h"

#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Fields are joined in a fixed order with U+001F, so two event lists can be compared as plain
// QStringLists.
QString fieldsOf(const DataFromDevice& d)
{
    return QStringList{d.command, d.path, d.stringValue, d.floatValue, d.percentValue, d.realValue, d.minValue,
                       d.maxValue}
        .join(QChar(0x1F));
}

// The batches the session reads, rendered like the signals.
void recordBatches(FrameDecoder& decoder, QStringList& events)
{
    // Renders each batch entry exactly as the per-signal handlers in record do. The direct
    // connection puts the events in the list before onTransportMsgReceived returns.
    QObject::connect(
        &decoder, &FrameDecoder::decoded, &decoder,
        [&events](const DecodedBatch& batch) {
            DataFromDevice d;
            for (const DecodedBatch::Entry& e : batch.entries) {
                switch (e.kind) {
                // A batch entry of this kind renders as arg(true), matching the authentication
                // handler's text for status true.
                case DecodedBatch::Kind::Authenticated: events << QStringLiteral("auth %1").arg(true); break;
                case DecodedBatch::Kind::PasswordState:
                    events << QStringLiteral("password %1").arg(int(e.passwordState));
                    break;
                case DecodedBatch::Kind::Enumeration:
                    events << QStringLiteral("enums ") + batch.textOf(e.path) + QChar(0x1E)
                            + batch.lists.at(e.list).join(QChar(0x1F));
                    break;
                case DecodedBatch::Kind::MinMax:
                case DecodedBatch::Kind::Value:
                    batch.fill(e, d);
                    // A MinMax entry yields "minmax" followed by "data" for the same record, so
                    // the per-signal side must produce the same pair in the same order.
                    if (e.kind == DecodedBatch::Kind::MinMax)
                        events << QStringLiteral("minmax ") + fieldsOf(d);
                    events << QStringLiteral("data ") + fieldsOf(d);
                    break;
                }
            }
        },
        Qt::DirectConnection);
}

void record(FrameDecoder& decoder, QStringList& events)
{
    QObject::connect(
        &decoder, &FrameDecoder::authentication, &decoder,
        [&events](bool status) { events << QStringLiteral("auth %1").arg(status); }, Qt::DirectConnection);
    QObject::connect(
        &decoder, &FrameDecoder::passwordState, &decoder,
        [&events](EPasswordState state) { events << QStringLiteral("password %1").arg(int(state)); },
        Qt::DirectConnection);
    QObject::connect(
        &decoder, &FrameDecoder::enumsReceived, &decoder,
        [&events](const QStringList& entries, const QString& path) {
            events << QStringLiteral("enums ") + path + QChar(0x1E) + entries.join(QChar(0x1F));
        },
        Qt::DirectConnection);
    QObject::connect(
        &decoder, &FrameDecoder::minMaxValue, &decoder,
        [&events](const DataFromDevice& d) { events << QStringLiteral("minmax ") + fieldsOf(d); },
        Qt::DirectConnection);
    QObject::connect(
        &decoder, &FrameDecoder::poSvData, &decoder,
        [&events](DataFromDevice* d) {
            events << QStringLiteral("data ") + fieldsOf(*d);
            // Each poSvData record arrives on the heap and is freed here once rendered.
            delete d;
        },
        Qt::DirectConnection);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input lacks the control byte.
    if (size == 0 || size > 16 * 1024 * 1024)
        return 0;
    const uint8_t control = data[0];
    const char* stream = reinterpret_cast<const char*>(data + 1);
    const int length = int(size - 1);

    // base ranges from 1 to 32.
    const int base = (control & 0x1F) + 1;
    const bool vary = control & 0x20;
    // Control bits 6-7 set to 1, 2 or 3 give a reset after every 1st, 3rd or 5th chunk.
    const int resetEvery = (control >> 6) == 0 ? 0 : 2 * (control >> 6) - 1;
    // control fits in 8 bits, so the seed's high bits stay set and the xorshift state never
    // becomes zero.
    uint32_t random = 0x9E3779B9u ^ control;

    QStringList chunked;
    QStringList batched;
    {
        FrameDecoder decoder;
        record(decoder, chunked);
        recordBatches(decoder, batched);
        int chunks = 0;
        for (int at = 0; at < length;) {
            int piece = base;
            if (vary) {
                random ^= random << 13;
                random ^= random >> 17;
                random ^= random << 5;
                // piece ranges from 1 to 2 * base.
                piece = 1 + int(random % uint32_t(2 * base));
            }
            // The final piece is clipped to the bytes that remain.
            piece = qMin(piece, length - at);
            decoder.onTransportMsgReceived(QByteArray(stream + at, piece));
            at += piece;
            // With resetEvery = 3, resets follow chunks 3, 6, 9 and so on.
            if (resetEvery && ++chunks % resetEvery == 0)
                decoder.onResetState();
        }
    }

    // Both recorders watch the same decoder, so the batch and signal views must agree even when
    // resets occur.
    if (batched != chunked)
        std::abort();

    // The comparison with the whole stream holds only without resets, since a reset can discard a
    // partly received line.
    if (resetEvery == 0) {
        QStringList whole;
        FrameDecoder decoder;
        record(decoder, whole);
        decoder.onTransportMsgReceived(QByteArray(stream, length));
        if (whole != chunked)
            std::abort();
    }
    return 0;
}
