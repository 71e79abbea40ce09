/*
 * Registers with the QML engine every type the pages import, then the record meta-types. Most
 * types can be created from QML. The updaters and the uploader are uncreatable, so pages reach
 * them only through the named context properties. OutputTable, TextRules and HintPlace are
 * singletons, built by the engine from a lambda the first time a page uses them. The module name
 * does not always match the class name: the preset models appear as DevicePresetModel and
 * FileSystemModel, and LineValidator shares the TextRules module with the TextRules singleton.
 */
#include "qmlregistration.h"

#include "fwupdate/applicationupdater.h"
#include "controller/basecontroller.h"
#include "controller/controllaw.h"
#include "model/controlsinputmodel.h"
#include "model/controlsoutputmodel.h"
#include "fwupdate/dcfirmwareupdater.h"
#include "model/devicediscoveredlistmodel.h"
#include "fwupdate/firmwareupdater.h"
#include "fwupdate/fwupdateuploader.h"
#include "model/inputsetupmodel.h"
#include "model/inputlfemodel.h"
#include "model/ferrolinkoutputsetupmodel.h"
#include "communication/metatypes.h"
#include "model/outputtable.h"
#include "model/outputchannelmodel.h"
#include "model/autoeqmodel.h"
#include "model/outputsetupmodel.h"
#include "model/presetindevicemodel.h"
#include "model/presetinfilesystemmodel.h"
#include "peq/peqgraphitem.h"
#include "model/signalgeneratormodel.h"
#include "model/systemtuningmodel.h"
#include "model/usereqmodel.h"
#include "hintplace.h"
#include "localfilechooser.h"
#include "outsidepress.h"
#include "tabentry.h"
#include "textrules.h"

#include <QtQml>

// This must run before the first QML file that imports one of these modules is loaded; otherwise
// the import fails when the page is created.
void registerQmlTypes()
{
    // The first argument is the module a page imports and the last is the element name it writes.
    // Both use the same name here, so a page needs "import SVController 1.0".
    qmlRegisterType<BaseController>("SVController", 1, 0, "SVController");
    // An uncreatable type can still be used for its enums and as a property type. A page that
    // writes the element gets the message given here as its error.
    qmlRegisterUncreatableType<ApplicationUpdater>("ApplicationUpdater", 1, 0, "ApplicationUpdater",
                                                   QStringLiteral("use the context property applicationUpdater"));
    qmlRegisterType<ControlLaw>("ControlLaw", 1, 0, "ControlLaw");
    qmlRegisterUncreatableType<FirmwareUpdater>("FirmwareUpdater", 1, 0, "FirmwareUpdater",
                                                QStringLiteral("use the context property firmwareUpdater"));
    qmlRegisterUncreatableType<DCFirmwareUpdater>("DCFirmwareUpdater", 1, 0, "DCFirmwareUpdater",
                                                  QStringLiteral("use the context property dcfirmwareUpdater"));
    qmlRegisterUncreatableType<FwUpdateUploader>("FwUpdateUploader", 1, 0, "FwUpdateUploader",
                                                 QStringLiteral("use the context property firmwareLoader"));
    qmlRegisterType<DeviceDiscoveredListModel>("DeviceDiscoveredListModel", 1, 0, "DeviceDiscoveredListModel");
    qmlRegisterType<OutputSetupModel>("OutputSetupModel", 1, 0, "OutputSetupModel");
    qmlRegisterType<InputSetupModel>("InputSetupModel", 1, 0, "InputSetupModel");
    qmlRegisterType<OutputChannelModel>("OutputChannelModel", 1, 0, "OutputChannelModel");
    qmlRegisterType<AutoEQModel>("AutoEQModel", 1, 0, "AutoEQModel");
    qmlRegisterType<InputLFEModel>("InputLFEModel", 1, 0, "InputLFEModel");
    qmlRegisterType<FerroLinkOutputSetupModel>("FerroLinkOutputSetupModel", 1, 0, "FerroLinkOutputSetupModel");
    qmlRegisterType<ControlsInputModel>("ControlsInputModel", 1, 0, "ControlsInputModel");
    qmlRegisterType<ControlsOutputModel>("ControlsOutputModel", 1, 0, "ControlsOutputModel");
    // The lambda runs once per engine, and the engine owns the object it returns.
    qmlRegisterSingletonType<OutputTable>("OutputTable", 1, 0, "OutputTable",
                                          [](QQmlEngine*, QJSEngine*) -> QObject* { return new OutputTable(); });
    // PresetInDeviceModel is registered under the module and element name DevicePresetModel, so
    // pages never see the class name.
    qmlRegisterType<PresetInDeviceModel>("DevicePresetModel", 1, 0, "DevicePresetModel");
    qmlRegisterType<PresetInFileSystemModel>("FileSystemModel", 1, 0, "FileSystemModel");
    // EQ graph
    qmlRegisterType<PEQGraphItem>("PEQGraphItem", 1, 0, "PEQGraphItem");
    qmlRegisterType<UserEQModel>("UserEQModel", 1, 0, "UserEQModel");
    qmlRegisterType<SystemTuningModel>("SystemTuningModel", 1, 0, "SystemTuningModel");
    qmlRegisterType<SignalGeneratorModel>("SignalGeneratorModel", 1, 0, "SignalGeneratorModel");
    qmlRegisterType<OutsidePress>("OutsidePress", 1, 0, "OutsidePress");
    qmlRegisterType<TabEntry>("TabEntry", 1, 0, "TabEntry");
    qmlRegisterType<LocalFileChooser>("LocalFileChooser", 1, 0, "LocalFileChooser");
    // LineValidator and the TextRules singleton below share the module "TextRules" 1.0, so one
    // import brings in both.
    qmlRegisterType<LineValidator>("TextRules", 1, 0, "LineValidator");
    qmlRegisterSingletonType<TextRules>("TextRules", 1, 0, "TextRules",
                                        [](QQmlEngine*, QJSEngine*) -> QObject* { return new TextRules(); });
    qmlRegisterSingletonType<HintPlace>("HintPlace", 1, 0, "HintPlace",
                                         [](QQmlEngine*, QJSEngine*) -> QObject* { return new HintPlace(); });
    // This comes last so the records carried by the device link can cross queued connections,
    // whatever order the types above were registered in.
    registerDeviceLinkMetaTypes();
}
