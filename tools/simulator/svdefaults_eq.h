#pragma once

class SvTable;

// The user EQ bands of the 24 output channels and the room EQ bands of every
// output strip.
void addEqDefaults(SvTable& table);
