import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_1"
    screenId: 1
    title: "Device Discovery"
    helpPictures: ["device_discovery_help.png"]
    closesWaitDialog: false
}
