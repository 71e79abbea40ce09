#include "controller/processornumber.h"

#include "base/numbertext.h"

#include <cmath>

int processorInt(double value, int low, int high, int fallback)
{
    if (!std::isfinite(value))
        return fallback;
    const double whole = std::trunc(value);
    // Compared as doubles: every int is exact in a double.
    if (whole < double(low) || whole > double(high))
        return fallback;
    return int(whole);
}

int processorInt(const QString& text, int low, int high, int fallback)
{
    return processorInt(processorNumber(text), low, high, fallback);
}
