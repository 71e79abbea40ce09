#pragma once

#include "communication/datafromdevice.h"
#include "communication/epasswordstate.h"

#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVector>

// What the decoder made of one received chunk, in line order. Every text lives
// in one buffer and the entries hold ranges of it, so a chunk crosses to the
// main thread with a few allocations whatever its number of lines.
struct DecodedBatch
{
    struct Range
    {
        int from = 0;
        int size = 0;
    };

    enum class Kind : quint8 {
        Value,         // a value line
        MinMax,        // a value line of a "Min" or "Max" pseudo-SV
        Authenticated, // a login line reporting success
        PasswordState, // the greeting or the login refusal
        Enumeration,   // a closed enumeration block
    };

    struct Entry
    {
        Kind kind = Kind::Value;
        quint8 verb = 0; // index into verbs()
        quint8 values = 0; // quoted values after the path
        EPasswordState passwordState = PasswordRequested;
        int list = -1;   // index into lists (Enumeration)
        Range path;
        Range stringValue;
        Range floatValue;
        Range percentValue;
        Range realValue;
        Range minValue;
        Range maxValue;
        float floatNumber = 0.0f;
        float percentNumber = 0.0f;
        double realNumber = 0.0;
    };

    // Set by the decoder's reset: entries of an older connection carry an older one.
    quint64 generation = 0;
    QString text;
    QVector<Entry> entries;
    QVector<QStringList> lists;

    static const QString& verb(int index);
    QString textOf(Range range) const { return text.mid(range.from, range.size); }
    // Writes the entry into record, reusing the record's text buffers.
    void fill(const Entry& entry, DataFromDevice& record) const;
};

Q_DECLARE_METATYPE(DecodedBatch)
