import QtQuick 2.12
import QtQuick.Controls 2.12
import SVController 1.0
import "../components"
import "../components/fields"
import "../../other/CorvaneConst.js" as PR

// The master controls: volume field and fader, reference level and the master
// buttons. Shared by the sliding master panel and the controls screen.
Item {
    id: masterContent

    // The controls screen adds the settings, aux and talkback buttons.
    property bool showSettings: false
    property bool showAux: false
    property bool showTalkback: false
    property bool talkbackLit: false

    signal settingsRequested()
    signal auxRequested()

    function _setTalkback(value) {
        talkback1.write(value)
        talkback2.write(value)
    }

    SVController {
        id: masterGain
        svPath: "\\this\\Config\\BassManager\\SV\\MasterGain\\f"
    }
    SVController {
        id: bassManagement
        svPath: "\\this\\Config\\BassManager\\SV\\IsBassManagementEnabled\\f"
    }
    SVController {
        id: resetGain
        svPath: "\\this\\Config\\BassManager\\SV\\SetMasterGainToCalibratedLevel\\f"
    }
    SVController {
        id: talkback1
        svPath: masterContent.showTalkback
                ? "\\this\\Config\\TalentStrip_23_24\\SV\\Output_1_Input_24_MixerGain\\f" : ""
        onSvFloatValueChanged: masterContent.talkbackLit = (svFloatValue === 0)
    }
    SVController {
        id: talkback2
        svPath: masterContent.showTalkback
                ? "\\this\\Config\\TalentStrip_23_24\\SV\\Output_2_Input_24_MixerGain\\f" : ""
        onSvFloatValueChanged: masterContent.talkbackLit = (svFloatValue === 0)
    }
    SVController {
        id: masterDim
        svPath: "\\this\\Config\\BassManager\\SV\\MasterDim\\f"
    }
    SVController {
        id: masterMute
        svPath: "\\this\\Config\\BassManager\\SV\\MasterMute\\f"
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
        readonly property int buttonCount: 4 + (masterContent.showSettings ? 1 : 0)
                                           + (masterContent.showAux ? 1 : 0) + (masterContent.showTalkback ? 1 : 0)
        readonly property real buttonHeight: height / (buttonCount + 1) - spacing

        CustomButton {
            objectName: "settingsButton"
            visible: masterContent.showSettings
            width: parent.width
            height: parent.buttonHeight
            checkedText: "Settings"
            uncheckedText: "Settings"
            setStateOnClick: false
            checkedBGColor: "#707071"
            uncheckedBGColor: "#707071"
            pressedBGColor: "#747477"
            onButtonClicked: masterContent.settingsRequested()
        }
        CustomButton {
            objectName: "auxButton"
            visible: masterContent.showAux
            width: parent.width
            height: parent.buttonHeight
            checkedText: "Aux"
            uncheckedText: "Aux"
            setStateOnClick: false
            checkedBGColor: "#707071"
            uncheckedBGColor: "#707071"
            pressedBGColor: "#747477"
            onButtonClicked: masterContent.auxRequested()
        }

        CustomButton {
            id: bassButton
            objectName: "bassMgmtButton"
            checked: bassState.held
            setStateOnClick: false
            width: parent.width
            height: parent.buttonHeight
            checkedText: "Bass Mgmt"
            uncheckedText: "Bass Mgmt"
            fontWeight: Font.Normal
            checkedFontWeight: Font.Normal
            checkedBGColor: "#7cab3f"
            uncheckedBGColor: "#5f5f62"
            pressedBGColor: "#747477"
            onButtonClicked: bassState.press()
            SVToggle {
                id: bassState
                held: bassManagement.svFloatValue === 1.0
                onRequested: function(value) { bassManagement.write(value ? "1" : "0") }
            }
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
            onButtonClicked: resetGain.write("1")
        }
        CustomButton {
            id: dimButton
            objectName: "dimButton"
            checked: dimState.held
            setStateOnClick: false
            width: parent.width
            height: parent.buttonHeight
            checkedText: "Dim"
            uncheckedText: "Dim"
            fontWeight: Font.Normal
            checkedFontWeight: Font.Normal
            checkedBGColor: "#c72121"
            uncheckedBGColor: "#5f5f62"
            pressedBGColor: "#747477"
            onButtonClicked: dimState.press()
            SVToggle {
                id: dimState
                held: masterDim.svFloatValue === 1.0
                onRequested: function(value) { masterDim.write(value ? "1" : "0") }
            }
        }
        CustomButton {
            id: muteButton
            objectName: "muteButton"
            checked: muteState.held
            setStateOnClick: false
            width: parent.width
            height: parent.buttonHeight
            checkedText: "Mute"
            uncheckedText: "Mute"
            fontWeight: Font.Normal
            checkedFontWeight: Font.Normal
            checkedBGColor: "#b30000"
            uncheckedBGColor: "#5f5f62"
            pressedBGColor: "#747477"
            onButtonClicked: muteState.press()
            SVToggle {
                id: muteState
                held: masterMute.svFloatValue === 1.0
                onRequested: function(value) { masterMute.write(value ? "1" : "0") }
            }
        }
        CustomButton {
            objectName: "talkbackButton"
            visible: masterContent.showTalkback
            width: parent.width
            height: parent.buttonHeight
            checkedText: "Talkback"
            uncheckedText: "Talkback"
            // Momentary: open while held, closed on every release.
            setStateOnClick: false
            checked: masterContent.talkbackLit
            checkedBGColor: "#7cab3f"
            uncheckedBGColor: "#5f5f62"
            pressedBGColor: "#747477"
            onButtonPressAndHold: masterContent._setTalkback("0")
            onButtonPressChanged: {
                if (!state)
                    masterContent._setTalkback("-120")
            }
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

        Rectangle {
            id: gainBox
            width: parent.width * 0.8
            height: rootQML.dpY(32)
            anchors.horizontalCenter: parent.horizontalCenter
            color: "#f0f0f0"
            border.color: gainField.activeFocus ? PR.const_HIGHLIGHT : "#bdbdbd"
            SVTextField {
                id: gainField
                objectName: "masterGainField"
                anchors.fill: parent
                anchors.margins: rootQML.dpX(4)
                value: masterGain.svFloatValue.toFixed(1)
                binding: masterGain
                writeAspect: "f"
                // Empty means the lowest level.
                emptyValue: "-120.0"
                minimum: -120
                maximum: 0
                color: "#333333"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: rootQML.dpY(14)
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
            height: parent.height - gainBox.height - rootQML.dpY(30)
            verticleOrientation: true
            linerVisible: false
            labelVisible: true
            linearLabellist: MasterFaderTable {}
            linearViewLabelModel: 8
            minValue: 0
            maxValue: 100
            svValue: Number(masterGain.svFloatValue.toFixed(2))
            onUpdateToDevice: masterGain.write(String(newValue))
        }
    }
}
