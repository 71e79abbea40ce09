/*
 * Registers the records that queued signals carry between threads, so Qt can copy them across.
 */
#include "communication/metatypes.h"

#include "communication/datafromdevice.h"
#include "communication/decodedbatch.h"
#include "communication/deviceinfo.h"
#include "communication/epasswordstate.h"

void registerDeviceLinkMetaTypes()
{
    qRegisterMetaType<DataFromDevice>("DataFromDevice");
    qRegisterMetaType<DataFromDevice*>("DataFromDevice*");
    qRegisterMetaType<DecodedBatch>("DecodedBatch");
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    // Registered under its spelled-out template name, the way signals name the map.
    qRegisterMetaType<DeviceInfoMap>("QMap<QString,DeviceInfo>");
    qRegisterMetaType<EPasswordState>("EPasswordState");
}
