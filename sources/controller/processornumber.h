#pragma once

#include <QString>

#include <climits>

// The one way a number from the processor becomes an int. A fraction is cut
// toward zero; a value that is not a number, infinite or outside [low, high]
// gives fallback, as does text that is not a number as a whole
// (processorNumber, base/numbertext.h).
int processorInt(double value, int low, int high, int fallback);
int processorInt(const QString& text, int low, int high, int fallback);

// Any int the value fits in; the rest gives fallback.
inline int processorInt(double value, int fallback = 0)
{
    return processorInt(value, INT_MIN, INT_MAX, fallback);
}
