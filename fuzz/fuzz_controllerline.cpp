// Feeds one arbitrary line to the desktop controller's line reader. A read
// line has a known verb, a path without aspect suffix and no quote in a field.

#include "base/constants.h"
#include "communication/controllerline.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray line(reinterpret_cast<const char*>(data), int(size));
    DataFromDevice record;
    if (!parseControllerLine(line, record))
        return 0;
    if (record.command != GET && record.command != SUBR && record.command != SET)
        std::abort();
    for (const char* suffix : { "\\$", "\\f", "\\r", "\\%", "\\*" }) {
        if (record.path.contains(QLatin1String(suffix)))
            std::abort();
    }
    for (const QString* field : { &record.path, &record.stringValue, &record.floatValue, &record.percentValue,
                                  &record.realValue }) {
        if (field->contains(QLatin1Char('"')))
            std::abort();
    }
    if (record.percentValue.contains(QLatin1Char('%')))
        std::abort();
    return 0;
}
