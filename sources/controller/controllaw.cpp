/*
 * Converts between fader percent and level along two lines. 15 gives -120 + 15 × 6.6666665 ≈ -20,
 * 100 gives -20 + 85 × 0.23529412 ≈ 0, and doubleToPercent(-20) gives 100 × 0.15 = 15.
 */
#include "controller/controllaw.h"

#include "controller/processornumber.h"

ControlLaw::ControlLaw(QObject* parent)
    : QObject(parent)
{
}

float ControlLaw::percentToDouble(int val) const
{
    if (val > 15)
        return float(val - 15) * 0.23529412f + -20.0f;
    return float(val) * 6.6666665f + -120.0f;
}

int ControlLaw::doubleToPercent(float val) const
{
    if (val <= -20.0f)
        return processorInt((val + 120.0f) * 0.15f);
    return processorInt((val + 20.0f) * 4.25f + 15.0f);
}
