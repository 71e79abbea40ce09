#pragma once

#include <QString>

// Why name cannot be a preset folder in the folder store, as the sentence the
// user is shown; empty when it can (a folder right inside store).
QString presetNameProblem(const QString& store, const QString& name);
