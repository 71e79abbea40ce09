import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_9"
    screenId: 9
    title: "Desktop Controller"
    helpPictures: ["desktop_controller_discovery_help.png", "new_desktop_controller_fwupdate_help.png"]
    closesWaitDialog: true
}
