import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_2"
    screenId: 2
    title: "Controls"
    helpPictures: ["controls_01_help.png", "controls_02_help.png"]
    closesWaitDialog: true
    muteVisible: true
}
