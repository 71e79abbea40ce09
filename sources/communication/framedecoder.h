#pragma once

#include "communication/datafromdevice.h"
#include "communication/decodedbatch.h"
#include "communication/epasswordstate.h"

#include <QByteArray>
#include <QStringList>
#include <QThread>

// Codec of the processor's line protocol. Encoding is stateless and runs on the
// caller's thread; decoding runs in this object's own thread, one chunk at a time.
class FrameDecoder : public QThread
{
    Q_OBJECT
public:
    // Longest partial line kept while waiting for its line feed.
    static constexpr int MaxBufferedBytes = 4 * 1024 * 1024;
    // Most text an enumeration block may collect before it is dropped.
    static constexpr int MaxEnumerationBytes = MaxBufferedBytes;

    explicit FrameDecoder(QObject* parent = nullptr);
    ~FrameDecoder() override;

    // The request line: verb "path" ["value"] LF, UTF-8, nothing escaped.
    static QByteArray encodeMessage(const DataFromDevice& request);

    // Queues a received chunk to the decoder thread.
    void parseMessage(const QByteArray& message);

    // Queues a reset of the receive buffer and the enumeration state; chunks
    // queued after it belong to a new connection. Each reset raises the
    // generation that later batches carry by one.
    void resetState();

signals:
    void enqueeForParsing(const QByteArray& message);
    void authentication(bool status);
    void poSvData(DataFromDevice* data);
    void enumsReceived(const QStringList& enums, const QString& svPath);
    void passwordState(EPasswordState eState);
    void minMaxValue(const DataFromDevice& data);
    void resetRequested();
    // Everything decoded from one chunk, in line order; emitted once per chunk
    // that produced anything, only while connected.
    void decoded(const DecodedBatch& batch);

public slots:
    // Decodes one chunk synchronously; runs in the decoder thread when queued.
    void onTransportMsgReceived(const QByteArray& message);
    void onResetState();

protected slots:
    void onStarted();
    void onFinished();

private:
    void handleLine(const char* begin, int length);
    void handleValueLine(int verb, const char* begin, int length, const int* quotes, int quoteCount);
    DecodedBatch::Range append(const char* begin, int length);
    void finishEntry(const DecodedBatch::Entry& entry);
    void flushBatch();

    QByteArray m_buffer;
    int m_bufferStart = 0; // first unconsumed byte of m_buffer
    bool m_discardingLine = false; // an overlong line is being skipped up to its LF
    bool m_enumerationMode = false;
    QString m_enumerationPath;
    QStringList m_enumerationList;
    qint64 m_enumerationBytes = 0;
    quint64 m_generation = 0;
    DecodedBatch m_batch; // entries of the chunk being decoded
    // Whether the per-line signals have receivers, looked up once per chunk.
    bool m_recordsConnected = false;
    bool m_minMaxConnected = false;
};
