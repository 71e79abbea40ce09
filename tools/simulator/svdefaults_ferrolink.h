#pragma once

class SvTable;

// The digital bus outputs: per physical output its bus channel and on/off state.
void addFerroLinkDefaults(SvTable& table);
