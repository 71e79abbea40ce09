#pragma once

class SvTable;

// Strip tuning values (delay, level, polarity, limiter, generator mute), the
// user EQ flatten and restore, the signal generator and the SPL calibration.
void addTuningDefaults(SvTable& table);
