import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_4"
    screenId: 4
    title: "Edit Settings"
    helpPictures: ["edit_settings_inputs_help.png", "edit_settings_outputs_help.png", "edit_settings_usereq_bypass_help.png", "edit_settings_utility_help.png"]
    closesWaitDialog: true
}
