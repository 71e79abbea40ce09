import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_10"
    screenId: 10
    title: "Settings"
    helpPictures: ["settings_new_help.png"]
    closesWaitDialog: true
}
