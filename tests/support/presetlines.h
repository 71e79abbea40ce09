#pragma once

// SV paths and request lines of the session presets as the simulator logs them.

#include "base/constants.h"
#include "svpath.h"

#include <QString>

namespace testsupport {

inline const QString Exchange = QStringLiteral(R"(\\this\Node\PresetImportExport\SV\)");
inline const QString NodePresets = QStringLiteral(R"(\\this\Node\Presets\SV\)");

inline QString slotNamePath(int slot)
{
    return SvPath::parse(PRESET_SV_PATH_FORMAT.arg(slot)).key;
}

inline QString numberSet(const QString& path, int value)
{
    return QStringLiteral("set \"%1\\f\" \"%2\"").arg(path).arg(value);
}

inline QString textSet(const QString& path, const QString& value)
{
    return QStringLiteral("set \"%1\\$\" \"%2\"").arg(path, value);
}

} // namespace testsupport
