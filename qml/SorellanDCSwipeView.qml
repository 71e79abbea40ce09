import QtQuick 2.12
import "common"
import "components"

// Desktop controllers: discovery and settings, then their firmware.
SwipePages {
    id: host
    objectName: "page_9"
    screenId: 9 // ScreenIds.sorellanDC
    baseTitle: "Desktop Controller"
    namePrefix: "sorellanDC"
    closesWaitDialog: true
    files: ["SorellanDC.qml", "SorellanDCFWUpdater.qml"]
    subtitles: ["\n Discovery", "\n Firmware update"]
    helpPictures: ["desktop_controller_discovery_help.png", "new_desktop_controller_fwupdate_help.png"]

    // Controllers lost since the notice was last closed, each named on a line.
    property var lostAddresses: []

    // A controller whose session ended is said so and leaves the firmware selection.
    Connections {
        target: desktopController
        function onDcDisconnected(address) {
            if (!lostDialog.visible)
                host.lostAddresses = []
            if (host.lostAddresses.indexOf(address) < 0)
                host.lostAddresses = host.lostAddresses.concat([address])
            lostDialog.nickname = host.lostAddresses.join(", ")
            lostDialog.messageText = host.lostAddresses.map(function(lost) {
                return "Connection to Sorellan Controller - " + lost + " was lost!"
            }).join("\n")
            lostDialog.show()
            desktopController.setForFWUpload(address, false)
        }
    }

    CustomDialog {
        id: lostDialog
        objectName: "dcLostDialog"
        showOK: true
        showWarningImage: true
        // Room for ten controllers' lines, wrapped or not.
        messageLineLimit: 20
        onOkButtonPressed: forceClose()
    }
}
