#include "qmlregistration.h"

#include "applicationupdater.h"
#include "basecontroller.h"
#include "controllaw.h"
#include "dcfirmwareupdater.h"
#include "devicediscoveredlistmodel.h"
#include "firmwareupdater.h"
#include "inputsetupmodel.h"
#include "metatypes.h"
#include "outputsetupmodel.h"

#include <QtQml>

void registerQmlTypes()
{
    qmlRegisterType<BaseController>("SVController", 1, 0, "SVController");
    qmlRegisterUncreatableType<ApplicationUpdater>("ApplicationUpdater", 1, 0, "ApplicationUpdater",
                                                   QStringLiteral("use the context property applicationUpdater"));
    qmlRegisterType<ControlLaw>("ControlLaw", 1, 0, "ControlLaw");
    qmlRegisterUncreatableType<FirmwareUpdater>("FirmwareUpdater", 1, 0, "FirmwareUpdater",
                                                QStringLiteral("use the context property firmwareUpdater"));
    qmlRegisterUncreatableType<DCFirmwareUpdater>("DCFirmwareUpdater", 1, 0, "DCFirmwareUpdater",
                                                  QStringLiteral("use the context property dcfirmwareUpdater"));
    qmlRegisterType<DeviceDiscoveredListModel>("DeviceDiscoveredListModel", 1, 0, "DeviceDiscoveredListModel");
    qmlRegisterType<OutputSetupModel>("OutputSetupModel", 1, 0, "OutputSetupModel");
    qmlRegisterType<InputSetupModel>("InputSetupModel", 1, 0, "InputSetupModel");
    registerDeviceLinkMetaTypes();
}
