import QtQuick 2.12
import "common"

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
}
