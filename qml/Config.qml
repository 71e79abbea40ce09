import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_6"
    screenId: 6
    title: "Speaker Layout"
    helpPictures: ["speaker_layout_help.png"]
    closesWaitDialog: false
}
