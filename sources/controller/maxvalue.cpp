/*
 * Reads an SV's maximum once: the \Max pseudo-SV is subscribed, and the answer's maxValue is
 * emitted as maxValueAvailable.
 */
#include "controller/maxvalue.h"

MaxValue::MaxValue(QObject* parent)
    : LimitValue(QStringLiteral("\\Max"), parent)
{
}

void MaxValue::subscribeMaxValue(const QString& maxPath)
{
    subscribe(maxPath);
}

QString MaxValue::limitOf(const DataFromDevice& data) const
{
    return data.maxValue;
}

void MaxValue::announce(const QString& data)
{
    emit maxValueAvailable(data);
}
