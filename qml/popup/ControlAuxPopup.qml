import QtQuick 2.12
import "../components"
import "../../other/CorvaneConst.js" as PR

// Tone and level of the aux pair: every fader writes both aux outputs.
ControlPopupFrame {
    id: aux
    objectName: "controlAuxPopup"
    heading: "AUX"
    widthFraction: 0.70

    readonly property string strip: "\\this\\Config\\TalentStrip_23_24\\SV\\"

    ListModel {
        id: toneGain
        ListElement { value: "12"; percentage: "100"; symbol: "12" }
        ListElement { value: "6"; percentage: "80"; symbol: "6" }
        ListElement { value: "3"; percentage: "60"; symbol: "3" }
        ListElement { value: "0"; percentage: "50"; symbol: "0" }
        ListElement { value: "-3"; percentage: "40"; symbol: "-3" }
        ListElement { value: "-6"; percentage: "20"; symbol: "-6" }
        ListElement { value: "-12"; percentage: "0"; symbol: "-12" }
    }
    ListModel {
        id: toneFrequency
        ListElement { value: "22000"; percentage: "100"; symbol: "22000" }
        ListElement { value: "10000"; percentage: "80"; symbol: "10000" }
        ListElement { value: "5000"; percentage: "60"; symbol: "5000" }
        ListElement { value: "1000"; percentage: "45"; symbol: "1000" }
        ListElement { value: "500"; percentage: "30"; symbol: "500" }
        ListElement { value: "100"; percentage: "15"; symbol: "100" }
        ListElement { value: "20"; percentage: "0"; symbol: "20" }
    }
    MasterFaderTable { id: levelTable }

    Text {
        id: toneTitle
        text: "Tone"
        color: PR.const_OFFWHITE
        font.pixelSize: rootQML.dpY(14)
        x: toneRow.x
    }
    Row {
        id: toneRow
        anchors.top: toneTitle.bottom
        anchors.topMargin: rootQML.dpY(6)
        anchors.bottom: parent.bottom
        width: parent.width * 0.68
        Repeater {
            model: [
                { name: "auxLowLevel", label: "Low Level", sv: "LowShelf_Gain", frequency: false },
                { name: "auxMidLevel", label: "Mid Level", sv: "Mid_Gain", frequency: false },
                { name: "auxMidFreq", label: "Mid Freq", sv: "Mid_Frequency", frequency: true },
                { name: "auxHighLevel", label: "High Level", sv: "HighShelf_Gain", frequency: false }
            ]
            delegate: PopupFader {
                objectName: modelData.name
                width: toneRow.width / 4
                height: toneRow.height
                label: modelData.label
                live: aux.opened
                table: modelData.frequency ? toneFrequency : toneGain
                firstPath: aux.strip + "Output_1_" + modelData.sv + "\\%"
                secondPath: aux.strip + "Output_2_" + modelData.sv + "\\%"
            }
        }
    }
    Rectangle {
        id: separator
        anchors.left: toneRow.right
        anchors.leftMargin: parent.width * 0.05
        anchors.top: toneRow.top
        anchors.bottom: parent.bottom
        width: 1
        color: "#5f5f62"
    }
    Text {
        text: "Level"
        color: PR.const_OFFWHITE
        font.pixelSize: rootQML.dpY(14)
        x: levelFader.x
    }
    PopupFader {
        id: levelFader
        objectName: "auxLevel"
        anchors.top: toneRow.top
        anchors.bottom: parent.bottom
        anchors.left: separator.right
        anchors.leftMargin: parent.width * 0.05
        width: parent.width * 0.18
        label: "Level"
        live: aux.opened
        table: levelTable
        firstPath: aux.strip + "Output_1_InLevelGain\\f"
        secondPath: aux.strip + "Output_2_InLevelGain\\f"
        valueText: Number(slider.svValue).toFixed(1) + " dB"
    }
}
