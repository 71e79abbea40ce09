#pragma once

class SvTable;

// The mix matrix of every strip, the scene slots and the per-row EQ bypasses.
void addSceneDefaults(SvTable& table);
