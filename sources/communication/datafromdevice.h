#pragma once

#include <QMetaType>
#include <QString>

// One request to or decoded reply from the processor. The values stay text; the
// decoder also converts the three numeric texts once, for every binding of the path.
struct DataFromDevice
{
    QString command;
    QString path;
    QString stringValue;
    QString floatValue;
    QString percentValue;
    QString realValue;
    QString minValue;
    QString maxValue;

    // floatValue, percentValue and realValue converted (0 when not a number);
    // valid only when numbersParsed is set. Records made elsewhere leave it unset.
    float floatNumber = 0.0f;
    float percentNumber = 0.0f;
    double realNumber = 0.0;
    bool numbersParsed = false;
    // Quoted values after the path in a received line. The protocol has no
    // escaping: a double quote inside a value adds one or more.
    int valueCount = 0;
};

Q_DECLARE_METATYPE(DataFromDevice)
Q_DECLARE_METATYPE(DataFromDevice*)
