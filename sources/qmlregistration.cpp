#include "qmlregistration.h"

#include "applicationupdater.h"
#include "basecontroller.h"
#include "controllaw.h"
#include "controlsinputmodel.h"
#include "controlsoutputmodel.h"
#include "dcfirmwareupdater.h"
#include "devicediscoveredlistmodel.h"
#include "firmwareupdater.h"
#include "inputsetupmodel.h"
#include "inputlfemodel.h"
#include "ferrolinkoutputsetupmodel.h"
#include "metatypes.h"
#include "outputtable.h"
#include "outputchannelmodel.h"
#include "outputsetupmodel.h"
#include "peqgraphitem.h"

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
    qmlRegisterType<OutputChannelModel>("OutputChannelModel", 1, 0, "OutputChannelModel");
    qmlRegisterType<InputLFEModel>("InputLFEModel", 1, 0, "InputLFEModel");
    qmlRegisterType<FerroLinkOutputSetupModel>("FerroLinkOutputSetupModel", 1, 0, "FerroLinkOutputSetupModel");
    qmlRegisterType<ControlsInputModel>("ControlsInputModel", 1, 0, "ControlsInputModel");
    qmlRegisterType<ControlsOutputModel>("ControlsOutputModel", 1, 0, "ControlsOutputModel");
    qmlRegisterSingletonType<OutputTable>("OutputTable", 1, 0, "OutputTable",
                                          [](QQmlEngine*, QJSEngine*) -> QObject* { return new OutputTable(); });
    // EQ graph
    qmlRegisterType<PEQGraphItem>("PEQGraphItem", 1, 0, "PEQGraphItem");
    registerDeviceLinkMetaTypes();
}
