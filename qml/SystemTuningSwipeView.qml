import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_7"
    screenId: 7
    title: "System Calibration"
    helpPictures: ["system_calibration_bypass_help.png", "signal_generator_help.png"]
    closesWaitDialog: true
}
