#pragma once

class SvTable;

// The calibration block: command, status, step enables, per-channel
// selections and result codes, and the subs' distances.
void addAutoEqDefaults(SvTable& table);
