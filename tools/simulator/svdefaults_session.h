#pragma once

class SvTable;

// The 30 session-preset names of the processor.
void addSessionDefaults(SvTable& table);

// A starting state a user recognises: named inputs, outputs, scenes and
// session presets, some trims, groups and mix levels. The sorellan-sim program
// starts with it; the built-in table stays plain for the tests.
void addDemoState(SvTable& table);
