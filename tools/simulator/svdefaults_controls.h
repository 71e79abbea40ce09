#pragma once

class SvTable;

// The live controls: front-panel lamps, scene slots and moves, master and aux
// strip settings.
void addControlsDefaults(SvTable& table);
