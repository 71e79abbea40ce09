// Feeds arbitrary datagrams to the discovery answer reader, for both classes.
// An accepted answer names the class; no field is longer than the cap.

#include "base/constants.h"
#include "communication/discoveryanswer.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool installed = (qInstallMessageHandler(quiet), true);
    Q_UNUSED(installed)
    if (size > 65536)
        return 0;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    for (const QString& className : { TARGET_HARDWARE_CLASS_NAME, TARGET_CONTROLLER_CLASS_NAME }) {
        DeviceInfo record;
        const bool accepted = parseDiscoveryAnswer(text, className, record);
        if (accepted != (record.ClassName == className))
            std::abort();
        for (const QString* field : { &record.ClassName, &record.InstanceName, &record.SoftwareVersion,
                                      &record.NodeAddress }) {
            if (field->size() > DiscoveryMaxFieldLength || field->contains(QLatin1Char('"')))
                std::abort();
        }
        if (!record.IPAddress.isEmpty() || !record.HardwareVersion.isEmpty())
            std::abort();
    }
    return 0;
}
