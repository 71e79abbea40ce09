import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_8"
    screenId: 8
    title: "FERRO Link Output"
    helpPictures: ["ferrolink_outputs_help.png"]
    closesWaitDialog: true
}
