#pragma once

#include <QMetaType>
#include <QString>

// One request to or decoded reply from the processor. All values stay text.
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
};

Q_DECLARE_METATYPE(DataFromDevice)
Q_DECLARE_METATYPE(DataFromDevice*)
