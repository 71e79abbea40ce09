#pragma once

#include <QString>

// Why name cannot be a preset folder in the folder store, as the sentence the
// user is shown; empty when it can (a folder right inside store).
QString presetNameProblem(const QString& store, const QString& name);

// A name as a message quotes it: between double quotes, control characters
// shown as U+FFFD and a long name cut in the middle ("Front row xx…ge"), so
// that the rest of the message stays in view.
QString quotedName(const QString& name);
