#include "base/numbertext.h"

#include <cfloat>
#include <cmath>
#include <limits>

double processorNumber(const QStringRef& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

float processorFloat(const QStringRef& text)
{
    const double value = processorNumber(text);
    // A double past the float range has no float: say so without the cast.
    constexpr float infinity = std::numeric_limits<float>::infinity();
    if (std::isfinite(value) && std::fabs(value) > double(FLT_MAX))
        return value > 0 ? infinity : -infinity;
    return float(value);
}
