// Compares two arbitrary versions (split at the first NUL byte). "Newer" is a
// strict order: never of a version with itself, never both ways. A plain
// version is digits and dots only.

#include "fwupdate/versionorder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    const size_t cut = nul ? size_t(static_cast<const char*>(nul) - bytes) : size;
    const QString a = QString::fromUtf8(bytes, int(cut));
    const QString b = cut < size ? QString::fromUtf8(bytes + cut + 1, int(size - cut - 1)) : QString();

    if (isNewerVersion(a, a) || isNewerVersion(b, b))
        std::abort();
    if (isNewerVersion(a, b) && isNewerVersion(b, a))
        std::abort();
    for (const QString& v : { a, b }) {
        if (isPlainVersion(v)
            && std::any_of(v.begin(), v.end(), [](QChar c) { return c != QLatin1Char('.') && !c.isDigit(); }))
            std::abort();
    }
    return 0;
}
