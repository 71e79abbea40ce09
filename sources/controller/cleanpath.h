#pragma once

#include <QString>

// Splits an SV path from its aspect suffix: removes every "\$", "\f", "\r", "\%",
// "\*" and "\EN" and writes the aspect code ("$" when there is none) to aspect.
QString cleanPath(const QString& path, QString& aspect);

// Gives a path two leading backslashes (one more when it has one, two when none).
QString normalizeLeadingBackslashes(const QString& path);
