import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_5"
    screenId: 5
    title: "Scene Builder"
    helpPictures: ["scene_builder_help.png"]
    closesWaitDialog: true
}
