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

    // A controller whose session ended is said so and leaves the firmware selection.
    Connections {
        target: desktopController
        function onDcDisconnected(address) {
            lostDialog.nickname = address
            lostDialog.messageText = "Connection to Sorellan Controller - " + address + " was lost!"
            lostDialog.forceClose()
            lostDialog.show()
            desktopController.setForFWUpload(address, false)
        }
    }

    CustomDialog {
        id: lostDialog
        objectName: "dcLostDialog"
        showOK: true
        showWarningImage: true
        onOkButtonPressed: forceClose()
    }
}
