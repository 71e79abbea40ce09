import QtQuick 2.12
import "../components"
import "../../other/CorvaneConst.js" as PR

// The reference (target) level and the dim level.
ControlPopupFrame {
    id: settings
    objectName: "controlSettingsPopup"
    heading: "Settings"
    widthFraction: 0.42

    ListModel {
        id: referenceTable
        ListElement { value: "100"; percentage: "100"; symbol: "100" }
        ListElement { value: "90"; percentage: "75"; symbol: "90" }
        ListElement { value: "80"; percentage: "50"; symbol: "80" }
        ListElement { value: "70"; percentage: "25"; symbol: "70" }
        ListElement { value: "60"; percentage: "0"; symbol: "60" }
    }
    MasterFaderTable { id: dimTable }

    Row {
        anchors.fill: parent
        Repeater {
            model: [
                { name: "resetLevel", label: "Reset Level", unit: " dB SPL",
                  path: "\\this\\Config\\BassManager\\SV\\TargetSPL\\%" },
                { name: "dimLevel", label: "Dim Level", unit: " dB",
                  path: "\\this\\Config\\BassManager\\SV\\MasterDimGain\\%" }
            ]
            delegate: PopupFader {
                id: fader
                objectName: modelData.name
                width: parent.width / 2
                height: parent.height
                label: modelData.label
                live: settings.opened
                table: index === 0 ? referenceTable : dimTable
                firstPath: modelData.path
                valueText: Number(slider.svValue).toFixed(1) + modelData.unit
            }
        }
    }
}
