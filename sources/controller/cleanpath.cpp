/*
 * Splits an SV path from its aspect and gives it the leading backslashes used as keys: "Node\SV\f"
 * becomes "Node\SV" with aspect "f", then "\\Node\SV".
 */
#include "controller/cleanpath.h"

#include <QLatin1String>

QString cleanPath(const QString& path, QString& aspect)
{
    QString cleaned = path;
    for (const char* suffix : {"\\$", "\\f", "\\r", "\\%", "\\*", "\\EN"})
        cleaned.remove(QLatin1String(suffix));

    aspect = path;
    // When the whole path is suffix text, the aspect is the path without backslashes: "\%" gives
    // "%".
    if (!cleaned.isEmpty())
        aspect.remove(cleaned);
    aspect.remove(QLatin1Char('\\'));
    if (aspect.isEmpty())
        aspect = QStringLiteral("$");
    return cleaned;
}

QString normalizeLeadingBackslashes(const QString& path)
{
    if (path.isEmpty())
        return path;
    if (path.startsWith(QLatin1String("\\\\")))
        return path;
    if (path.startsWith(QLatin1Char('\\')))
        return QLatin1Char('\\') + path;
    return QLatin1String("\\\\") + path;
}
