import QtQuick 2.12
import ControlsInputModel 1.0
import ControlsOutputModel 1.0
import "common"
import "components"
import "../other/CorvaneConst.js" as PR

// Lamps, names and groups of every input and output row; mute and solo of the outputs.
Item {
    id: page
    property var host: null

    ControlsInputModel { id: inputModel; configuration: ctrl.config }
    ControlsOutputModel { id: outputModel; configuration: ctrl.config }

    Component.onCompleted: rootQML.closeLoading()

    Image {
        anchors.fill: parent
        source: "../images/BG.png"
        fillMode: Image.Stretch
    }

    Item {
        id: columns
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: panel.left
        anchors.margins: rootQML.dpY(8)
        anchors.bottomMargin: rootQML.dpY(28)

        readonly property real headingHeight: rootQML.dpY(22)
        readonly property real slot: (height - headingHeight) / 24

        Text {
            id: inputsHeading
            text: "Inputs"
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(14)
            height: columns.headingHeight
        }
        Column {
            id: inputs
            objectName: "controlsInputs"
            anchors.top: inputsHeading.bottom
            width: columns.width * 0.48
            Repeater {
                model: inputModel
                delegate: Rectangle {
                    objectName: "controlsInput" + index
                    width: inputs.width
                    height: columns.slot
                    color: InputGroup === 0 ? "transparent" : PR.input_Body_color[InputGroup]
                    property int lamp: SignalStrength
                    Rectangle {
                        width: rootQML.dpX(4)
                        height: parent.height
                        color: InputGroup === 0 ? "transparent" : PR.input_group_color[InputGroup]
                    }
                    Text {
                        id: inputNumber
                        x: rootQML.dpX(8)
                        width: rootQML.dpX(22)
                        anchors.verticalCenter: parent.verticalCenter
                        text: index + 1
                        color: "#7f7f7f"
                        font.pixelSize: Math.min(rootQML.dpY(12), parent.height * 0.7)
                    }
                    SignalLamp {
                        id: inputLamp
                        objectName: "inputLamp" + index
                        anchors.left: inputNumber.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(rootQML.dpY(10), parent.height * 0.6)
                        level: SignalStrength
                    }
                    Text {
                        anchors.left: inputLamp.right
                        anchors.leftMargin: rootQML.dpX(8)
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: ChannelName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: PR.const_OFFWHITE
                        font.pixelSize: Math.min(rootQML.dpY(12), parent.height * 0.7)
                    }
                }
            }
        }

        Text {
            id: outputsHeading
            x: outputs.x
            text: "Outputs"
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(14)
            height: columns.headingHeight
        }
        Column {
            id: outputs
            objectName: "controlsOutputs"
            anchors.top: outputsHeading.bottom
            anchors.right: parent.right
            width: columns.width * 0.5
            Repeater {
                model: outputModel
                delegate: Rectangle {
                    id: outputRow
                    objectName: "controlsOutput" + index
                    width: outputs.width
                    height: columns.slot * RowCount
                    color: OutputGroup === 0 ? "transparent" : PR.output_Body_Color[OutputGroup]
                    readonly property real lineHeight: columns.slot
                    Rectangle {
                        width: rootQML.dpX(4)
                        height: parent.height
                        color: OutputGroup === 0 ? "transparent" : PR.output_group_color[OutputGroup]
                    }
                    Text {
                        id: outputNumber
                        x: rootQML.dpX(8)
                        width: rootQML.dpX(22)
                        anchors.verticalCenter: parent.verticalCenter
                        text: index + 1
                        color: "#7f7f7f"
                        font.pixelSize: Math.min(rootQML.dpY(12), outputRow.lineHeight * 0.7)
                    }
                    Column {
                        id: lamps
                        anchors.left: outputNumber.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: RowCount === 2 ? outputRow.lineHeight * 0.4 : 0
                        SignalLamp {
                            objectName: "outputLamp" + index
                            width: Math.min(rootQML.dpY(10), outputRow.lineHeight * 0.6)
                            level: SignalStrength
                        }
                        SignalLamp {
                            objectName: "outputLampB" + index
                            visible: RowCount === 2
                            width: Math.min(rootQML.dpY(10), outputRow.lineHeight * 0.6)
                            level: SignalStrength2
                        }
                    }
                    Text {
                        anchors.left: lamps.right
                        anchors.leftMargin: rootQML.dpX(8)
                        anchors.right: buttons.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: ChannelName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: PR.const_OFFWHITE
                        font.pixelSize: Math.min(rootQML.dpY(12), outputRow.lineHeight * 0.7)
                    }
                    Row {
                        id: buttons
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: rootQML.dpX(4)
                        CustomButton {
                            objectName: "muteButton" + index
                            visible: IsMute !== -1
                            width: rootQML.dpX(30)
                            height: outputRow.lineHeight * 0.9
                            size_percentage: 100
                            checkedText: "M"
                            uncheckedText: "M"
                            fontColor: PR.const_MUTE_SOLO_NORMAL_FONT_COLOR
                            pixelSize: Math.min(rootQML.dpY(11), outputRow.lineHeight * 0.6)
                            checkedBGColor: "#e72121"
                            uncheckedBGColor: PR.const_MUTE_SOLO_NORMAL
                            setStateOnClick: false
                            checked: muteState.held
                            onButtonClicked: muteState.press()
                            SVToggle {
                                id: muteState
                                held: IsMute !== 0
                                onRequested: function(value) { outputModel.setMute(index, value ? 1 : 0) }
                            }
                        }
                        CustomButton {
                            objectName: "soloButton" + index
                            visible: IsSolo !== -1
                            width: rootQML.dpX(30)
                            height: outputRow.lineHeight * 0.9
                            size_percentage: 100
                            checkedText: "S"
                            uncheckedText: "S"
                            fontColor: PR.const_MUTE_SOLO_NORMAL_FONT_COLOR
                            pixelSize: Math.min(rootQML.dpY(11), outputRow.lineHeight * 0.6)
                            checkedBGColor: "#f3691e"
                            uncheckedBGColor: PR.const_MUTE_SOLO_NORMAL
                            setStateOnClick: false
                            checked: soloState.held
                            onButtonClicked: soloState.press()
                            SVToggle {
                                id: soloState
                                held: IsSolo !== 0
                                onRequested: function(value) { outputModel.setSolo(index, value ? 1 : 0) }
                            }
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        id: panel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width * 0.25
        color: PR.const_MID_GREY
        MasterPanelContent {
            objectName: "controlsMasterPanel"
            anchors.fill: parent
            showSettings: true
            showAux: page.host ? page.host.evenConfiguration : false
            showTalkback: page.host ? page.host.evenConfiguration : false
            onSettingsRequested: page.host.openSettings()
            onAuxRequested: page.host.openAux()
        }
    }
}
