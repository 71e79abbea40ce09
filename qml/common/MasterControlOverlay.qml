import QtQuick 2.12
import QtQuick.Controls 2.12
import SVController 1.0
import "../components"
import "../../other/CorvaneConst.js" as PR

// The panel that slides in from the right with the master controls. Its content
// (and so its subscriptions) exists only while it is open.
Item {
    id: panel
    objectName: "masterControlOverlay"
    property bool expanded: false
    width: parent ? parent.width : rootQML.width
    clip: false

    readonly property real openWidth: width * 0.25

    Rectangle {
        id: tab
        objectName: "masterPanelTab"
        width: 50
        height: 50
        radius: 25
        color: "#b7d77e"
        anchors.verticalCenter: parent.verticalCenter
        x: panel.width - body.width - width / 2
        z: 2
        Row {
            anchors.centerIn: parent
            spacing: 6
            Rectangle { width: 3; height: 16; color: "black" }
            Rectangle { width: 3; height: 16; color: "black" }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: panel.expanded = !panel.expanded
        }
    }

    // A click beside the open panel closes it.
    MouseArea {
        objectName: "masterPanelOutside"
        anchors.left: parent.left
        anchors.right: body.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        enabled: panel.expanded
        visible: panel.expanded
        onClicked: panel.expanded = false
    }

    Rectangle {
        id: body
        objectName: "masterPanelBody"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: PR.const_CV_COMMON_STATUS_BAR_HEIGHT
        anchors.bottom: parent.bottom
        width: panel.expanded ? panel.openWidth : 0
        color: PR.const_MID_GREY
        clip: true
        Behavior on width { NumberAnimation { duration: 300 } }
        MouseArea { anchors.fill: parent }

        Loader {
            id: content
            anchors.fill: parent
            active: panel.expanded
            sourceComponent: contentComponent
        }
    }

    Component {
        id: contentComponent
        Item {
            objectName: "masterPanelContent"
            width: panel.openWidth

            SVController {
                id: masterGain
                svPath: "\\this\\Config\\BassManager\\SV\\MasterGain\\f"
                onSvFloatValueChanged: {
                    if (!gainField.activeFocus)
                        gainField.text = svFloatValue.toFixed(1)
                }
            }
            SVController {
                id: bassManagement
                svPath: "\\this\\Config\\BassManager\\SV\\IsBassManagementEnabled\\f"
                onSvFloatValueChanged: bassButton.checked = (svFloatValue === 1.0)
            }
            SVController {
                id: resetGain
                svPath: "\\this\\Config\\BassManager\\SV\\SetMasterGainToCalibratedLevel\\f"
            }
            SVController {
                id: masterDim
                svPath: "\\this\\Config\\BassManager\\SV\\MasterDim\\f"
                onSvFloatValueChanged: dimButton.checked = (svFloatValue === 1.0)
            }
            SVController {
                id: masterMute
                svPath: "\\this\\Config\\BassManager\\SV\\MasterMute\\f"
                onSvFloatValueChanged: muteButton.checked = (svFloatValue === 1.0)
            }

            Text {
                id: heading
                anchors.top: parent.top
                anchors.topMargin: rootQML.dpY(10)
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Master Volume"
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(16)
            }

            Column {
                id: reference
                anchors.top: heading.bottom
                anchors.topMargin: rootQML.dpY(8)
                width: parent.width
                height: parent.height * 0.2
                spacing: rootQML.dpY(4)
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Reference Level"
                    color: PR.const_OFFWHITE
                    font.pixelSize: rootQML.dpY(13)
                }
                Text {
                    objectName: "referenceLevelText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: String(Number(ctrl.estSPLMeter === "" ? NaN : ctrl.estSPLMeter))
                    textFormat: Text.PlainText
                    color: PR.const_CONTROL_POPUP_BTM_ON_COLOR
                    font.pixelSize: rootQML.dpY(22)
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "dB SPL"
                    color: PR.const_OFFWHITE
                    font.pixelSize: rootQML.dpY(12)
                }
            }

            Column {
                id: buttons
                anchors.top: reference.bottom
                anchors.bottom: parent.bottom
                anchors.bottomMargin: rootQML.dpY(10)
                anchors.left: parent.left
                anchors.leftMargin: rootQML.dpX(8)
                width: parent.width * 0.45
                spacing: rootQML.dpY(8)
                readonly property real buttonHeight: height / 5 - spacing

                CustomButton {
                    id: bassButton
                    objectName: "bassMgmtButton"
                    width: parent.width
                    height: parent.buttonHeight
                    checkedText: "Bass Mgmt"
                    uncheckedText: "Bass Mgmt"
                    fontWeight: Font.Normal
                    checkedFontWeight: Font.Normal
                    checkedBGColor: "#7cab3f"
                    uncheckedBGColor: "#5f5f62"
                    pressedBGColor: "#747477"
                    onButtonClicked: bassManagement.executeCommand("set", checked ? "1" : "0")
                }
                CustomButton {
                    id: resetButton
                    objectName: "resetButton"
                    width: parent.width
                    height: parent.buttonHeight
                    checkedText: "Reset"
                    uncheckedText: "Reset"
                    fontWeight: Font.Normal
                    checkedFontWeight: Font.Normal
                    checkedBGColor: "#707071"
                    uncheckedBGColor: "#707071"
                    pressedBGColor: "#747477"
                    onButtonClicked: resetGain.executeCommand("set", "1")
                }
                CustomButton {
                    id: dimButton
                    objectName: "dimButton"
                    width: parent.width
                    height: parent.buttonHeight
                    checkedText: "Dim"
                    uncheckedText: "Dim"
                    fontWeight: Font.Normal
                    checkedFontWeight: Font.Normal
                    checkedBGColor: "#c72121"
                    uncheckedBGColor: "#5f5f62"
                    pressedBGColor: "#747477"
                    onButtonClicked: masterDim.executeCommand("set", checked ? "1" : "0")
                }
                CustomButton {
                    id: muteButton
                    objectName: "muteButton"
                    width: parent.width
                    height: parent.buttonHeight
                    checkedText: "Mute"
                    uncheckedText: "Mute"
                    fontWeight: Font.Normal
                    checkedFontWeight: Font.Normal
                    checkedBGColor: "#b30000"
                    uncheckedBGColor: "#5f5f62"
                    pressedBGColor: "#747477"
                    onButtonClicked: masterMute.executeCommand("set", checked ? "1" : "0")
                }
            }

            Column {
                id: level
                anchors.top: reference.bottom
                anchors.bottom: parent.bottom
                anchors.bottomMargin: rootQML.dpY(10)
                anchors.left: buttons.right
                anchors.right: parent.right
                spacing: rootQML.dpY(4)

                TextField {
                    id: gainField
                    objectName: "masterGainField"
                    width: parent.width * 0.8
                    anchors.horizontalCenter: parent.horizontalCenter
                    maximumLength: 6
                    horizontalAlignment: Text.AlignHCenter
                    // 0 down to -120, at most one decimal; empty means -120.
                    validator: RegExpValidator { regExp: /^(0(\.0)?|-(120(\.0)?|1[01][0-9](\.[0-9])?|[1-9]?[0-9](\.[0-9])?))?$/ }
                    function send() {
                        if (text !== "" && !acceptableInput) {
                            text = masterGain.svFloatValue.toFixed(1)
                            return
                        }
                        masterGain.setSvAspect("f")
                        masterGain.executeCommand("set", text === "" ? "-120.0" : text)
                    }
                    // Enter moves the focus away, which sends once.
                    onAccepted: focus = false
                    onActiveFocusChanged: {
                        if (!activeFocus)
                            send()
                    }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "dB"
                    color: PR.const_OFFWHITE
                    font.pixelSize: rootQML.dpY(12)
                }
                CustomSlider {
                    id: fader
                    objectName: "masterFader"
                    width: parent.width
                    height: parent.height - gainField.height - rootQML.dpY(30)
                    verticleOrientation: true
                    linerVisible: false
                    labelVisible: true
                    linearLabellist: MasterFaderTable {}
                    linearViewLabelModel: 8
                    minValue: 0
                    maxValue: 100
                    svValue: Number(masterGain.svFloatValue.toFixed(2))
                    onUpdateToDevice: masterGain.executeCommand("set", String(newValue))
                }
            }
        }
    }
}
