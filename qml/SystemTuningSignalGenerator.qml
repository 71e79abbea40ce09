import QtQuick 2.12
import SVController 1.0
import SignalGeneratorModel 1.0
import "components"
import "components/fields"
import "eq"
import "../other/CorvaneConst.js" as PR

// The test signal: type, noise, level and sine frequency, the outputs that
// play it, and the SPL reading's user calibration. Leaving the page leaves
// the generator as it is.
Item {
    id: page
    objectName: "signalGeneratorPage"
    property Item parentArea: null

    readonly property bool generatorOn: signalTypeBox.binding.svStringValue !== "" && signalTypeBox.binding.svFloatValue !== 0

    SignalGeneratorModel {
        id: generatorModel
        configuration: ctrl.config
    }

    Rectangle {
        id: generatorPanel
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: rootQML.dpX(8)
        width: parent.width * 0.5
        color: "#26262c"

        Text {
            id: heading
            x: rootQML.dpX(8)
            y: rootQML.dpY(6)
            text: "Signal Generator"
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(15)
        }
        // The label wraps left of the output list, in room kept for its
        // longer form, so the boxes below stay put.
        Item {
            id: typeLabelBox
            anchors.top: heading.bottom
            anchors.topMargin: rootQML.dpY(8)
            x: rootQML.dpX(8)
            width: outputList.x - x - rootQML.dpX(8)
            height: longestLabel.height
            Text {
                id: longestLabel
                visible: false
                width: parent.width
                textFormat: Text.RichText
                text: "Signal Type - <font size=16><b>'All Inputs Muted'</b></font>"
                font.pixelSize: rootQML.dpY(12)
                wrapMode: Text.WordWrap
            }
            Text {
                id: typeLabel
                objectName: "signalTypeLabel"
                width: parent.width
                textFormat: Text.RichText
                text: "Signal Type" + (page.generatorOn ? " - <font size=16><b>'All Inputs Muted'</b></font>" : "")
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(12)
                wrapMode: Text.WordWrap
            }
        }
        SVComboBox {
            id: signalTypeBox
            objectName: "signalTypeCombo"
            anchors.top: typeLabelBox.bottom
            anchors.topMargin: rootQML.dpY(4)
            x: rootQML.dpX(8)
            width: rootQML.dpX(150)
            height: rootQML.dpY(28)
            svPath: "\\this\\Config\\SignalGenerator\\SV\\SignalGeneratorEnable\\EN"
            popupHost: page.parentArea ? page.parentArea : page
        }
        Text {
            id: noiseLabel
            anchors.top: signalTypeBox.bottom
            anchors.topMargin: rootQML.dpY(8)
            x: rootQML.dpX(8)
            visible: signalTypeBox.binding.svFloatValue === 2
            text: "Noise Type"
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(12)
        }
        SVComboBox {
            id: noiseTypeBox
            objectName: "noiseTypeCombo"
            anchors.top: noiseLabel.bottom
            anchors.topMargin: rootQML.dpY(4)
            x: rootQML.dpX(8)
            width: rootQML.dpX(150)
            height: rootQML.dpY(28)
            visible: signalTypeBox.binding.svFloatValue === 2
            svPath: "\\this\\Config\\SignalGenerator\\SV\\NoiseType\\EN"
            popupHost: page.parentArea ? page.parentArea : page
        }
        Row {
            anchors.top: noiseTypeBox.bottom
            anchors.topMargin: rootQML.dpY(10)
            anchors.bottom: parent.bottom
            anchors.bottomMargin: rootQML.dpY(8)
            x: rootQML.dpX(8)
            spacing: rootQML.dpX(6)
            GeneratorValue {
                objectName: "generatorLevel"
                label: "Level" + " (dB)"
                path: "\\this\\Config\\SignalGenerator\\SV\\Gain\\f"
                fixedMinimum: -60
                fixedMaximum: 0
                table: [["0", 100], ["-5", 80], ["-10", 60], ["-15", 40], ["-25", 20], ["-35", 10], ["-60", 0]]
            }
            GeneratorValue {
                objectName: "generatorFrequency"
                label: "Sine Freq" + " (Hz)"
                path: "\\this\\Config\\SignalGenerator\\SV\\SineFrequency\\f"
                fixedMinimum: 20
                fixedMaximum: 20000
                table: [["20000", 100], ["10000", 80], ["5000", 60], ["1000", 40], ["100", 20], ["20", 0]]
            }
        }

        // The outputs playing the signal.
        ListView {
            id: outputList
            objectName: "generatorOutputs"
            anchors.right: parent.right
            anchors.rightMargin: rootQML.dpX(8)
            anchors.top: parent.top
            anchors.topMargin: rootQML.dpY(8)
            anchors.bottom: parent.bottom
            anchors.bottomMargin: rootQML.dpY(8)
            width: parent.width * 0.45
            interactive: false
            model: generatorModel
            readonly property real slot: height / 24
            delegate: Rectangle {
                id: outputRow
                readonly property int row: index
                readonly property var rowData: model
                objectName: "generatorRow_" + index
                width: outputList.width
                height: outputList.slot * model.RowCount
                color: model.OutputGroup > 0 ? PR.output_Body_Color[model.OutputGroup] : "transparent"
                border.color: "#1e1e22"
                Rectangle {
                    objectName: "generatorGroup_" + outputRow.row
                    width: rootQML.dpX(5)
                    height: parent.height
                    color: outputRow.rowData.OutputGroup > 0 ? PR.output_group_color[outputRow.rowData.OutputGroup] : "transparent"
                }
                // A long name ends in "…" before the button, inside the list.
                Text {
                    objectName: "generatorName_" + outputRow.row
                    anchors.left: parent.left
                    anchors.leftMargin: rootQML.dpX(9)
                    anchors.right: muteButton.visible ? muteButton.left : parent.right
                    anchors.rightMargin: rootQML.dpX(4)
                    anchors.verticalCenter: parent.verticalCenter
                    text: outputRow.rowData.ChannelName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: PR.const_OFFWHITE
                    font.pixelSize: rootQML.dpY(11)
                }
                EqButton {
                    id: muteButton
                    objectName: "generatorMute_" + outputRow.row
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: rootQML.dpX(40)
                    height: outputList.slot * 0.85
                    visible: outputRow.rowData.Valid === 1 && page.generatorOn
                    text: outputRow.rowData.IsMute === 0 ? "On" : "Off"
                    checked: playState.held
                    onClicked: playState.press()
                    SVToggle {
                        id: playState
                        held: outputRow.rowData.IsMute === 0
                        onRequested: function(value) { generatorModel.setMute(outputRow.row, value ? 0 : 1) }
                    }
                }
            }
        }
    }

    Column {
        id: splPanel
        anchors.left: generatorPanel.right
        anchors.leftMargin: rootQML.dpX(8)
        anchors.right: calibrationPanel.left
        anchors.rightMargin: rootQML.dpX(8)
        anchors.top: parent.top
        anchors.topMargin: rootQML.dpY(8)
        spacing: rootQML.dpY(10)
        Text {
            text: "SPL Calibration Instructions"
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(14)
        }
        Text {
            objectName: "splInstructions"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(11)
            text: "After running LevelMatch in Auto Calibration, a -20dBFS signal will translate to roughly 85dBSPL when the Master Volume is set to the maximum position. Fine tuning the Reference Level can be accomplished with a calibrated SPL meter by following the instructions below:\n"
                  + "    \n"
                  + "1. Set Master Volume to -Inf.\n"
                  + "2. Set Signal Generator Level to -20.0 dB.\n"
                  + "3. Choose Noise for the Signal Type and Pink for the Noise Type.\n"
                  + "4. Select a speaker to play the noise.\n"
                  + "5. Bring up the Master Volume until the calibrated SPL meter reads in the range of 75-85 dBSPL.\n"
                  + "6. Adjust the User Calibration control so the Reference Level value matches the reading on the SPL meter."
        }
        Rectangle {
            width: parent.width
            height: rootQML.dpY(70)
            color: "#26262c"
            Text {
                x: rootQML.dpX(8)
                y: rootQML.dpY(6)
                text: "Measured SPL"
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(12)
            }
            Text {
                objectName: "measuredSpl"
                anchors.centerIn: parent
                text: (ctrl.estSPLMeter === "" ? "" : String(Number(ctrl.estSPLMeter))) + " dB SPL"
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(18)
            }
        }
    }

    Rectangle {
        id: calibrationPanel
        anchors.right: parent.right
        anchors.rightMargin: rootQML.dpX(8)
        anchors.top: parent.top
        anchors.topMargin: rootQML.dpY(8)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: rootQML.dpY(8)
        width: rootQML.dpX(120)
        color: "#26262c"
        Text {
            id: calibrationHeading
            width: parent.width
            text: "User Calibration (dB)"
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(12)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        GeneratorValue {
            objectName: "userCalibration"
            anchors.top: calibrationHeading.bottom
            anchors.bottom: parent.bottom
            anchors.horizontalCenter: parent.horizontalCenter
            height: undefined
            label: "Offset (dB)"
            path: "\\this\\Config\\BassManager\\SV\\UserEstSPLCalibration\\f"
            fixedMinimum: -20
            fixedMaximum: 20
            emptyText: "-20"
            table: [["20", 100], ["16", 90], ["12", 80], ["8", 70], ["4", 60], ["0", 50], ["-4", 40],
                    ["-8", 30], ["-12", 20], ["-16", 10], ["-20", 0]]
        }
    }
}
