import QtQuick 2.12
import "common"

// System calibration: room EQ and tuning, then the signal generator.
SwipePages {
    objectName: "page_7"
    screenId: 7 // ScreenIds.systemTuning
    baseTitle: "System Calibration"
    namePrefix: "systemTuning"
    files: ["SystemTuning.qml", "SystemTuningSignalGenerator.qml"]
    subtitles: ["\n Room EQ", "\n Signal Generator"]
    helpPictures: ["system_calibration_bypass_help.png", "signal_generator_help.png"]
}
