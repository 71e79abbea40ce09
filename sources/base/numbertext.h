#pragma once

#include <QString>
#include <QStringRef>

// The one reading of a peer's value text as a number. A text is a number only
// when the whole of it, blanks around it aside, is one in C notation: an
// optional sign, digits with an optional point, an optional exponent ("3",
// " 3.0 ", "-1e2", ".5"), or "nan" or "inf". Anything else gives not-a-number:
// letters, "3,0", "0x1" (no hex), a sign alone, an empty text, a number beyond
// the range of a double.
double processorNumber(const QStringRef& text);
inline double processorNumber(const QString& text)
{
    return processorNumber(QStringRef(&text));
}

// The same as a float; a number beyond the range of a float is infinite.
float processorFloat(const QStringRef& text);
inline float processorFloat(const QString& text)
{
    return processorFloat(QStringRef(&text));
}
