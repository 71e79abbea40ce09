#include "metatypes.h"

#include "datafromdevice.h"
#include "decodedbatch.h"
#include "deviceinfo.h"
#include "epasswordstate.h"

void registerDeviceLinkMetaTypes()
{
    qRegisterMetaType<DataFromDevice>("DataFromDevice");
    qRegisterMetaType<DataFromDevice*>("DataFromDevice*");
    qRegisterMetaType<DecodedBatch>("DecodedBatch");
    qRegisterMetaType<DeviceInfo>("DeviceInfo");
    qRegisterMetaType<DeviceInfoMap>("QMap<QString,DeviceInfo>");
    qRegisterMetaType<EPasswordState>("EPasswordState");
}
