// Checks arbitrary preset names against a fixed store folder. A name that
// passes is a folder right inside the store.

#include "model/presetname.h"

#include <QDir>
#include <QFileInfo>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static const QString store = QStringLiteral("/store/LocalPresets/1");
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    const QString problem = presetNameProblem(store, name);
    if (!problem.isEmpty())
        return 0;
    const QString path = QDir::cleanPath(store + QLatin1Char('/') + name);
    if (QFileInfo(path).absolutePath() != store || QFileInfo(path).fileName().isEmpty())
        std::abort();
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.trimmed().isEmpty())
        std::abort();
    return 0;
}
