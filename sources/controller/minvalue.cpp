/*
 * Reads an SV's minimum once: the \Min pseudo-SV is subscribed, and the answer's minValue is
 * emitted as minValueAvailable.
 */
#include "controller/minvalue.h"

MinValue::MinValue(QObject* parent)
    : LimitValue(QStringLiteral("\\Min"), parent)
{
}

void MinValue::subscribeMinValue(const QString& minPath)
{
    subscribe(minPath);
}

QString MinValue::limitOf(const DataFromDevice& data) const
{
    return data.minValue;
}

void MinValue::announce(const QString& data)
{
    emit minValueAvailable(data);
}
