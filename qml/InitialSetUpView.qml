import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_15"
    screenId: 15
    title: "Initial Speaker Layout"
    helpPictures: ["initial_setup_help.png"]
    closesWaitDialog: false
}
