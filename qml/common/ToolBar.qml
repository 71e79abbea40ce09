import QtQuick 2.12
import SVController 1.0
import "../components"
import "../../other/CorvaneConst.js" as PR

// The status bar across the top of every page.
Rectangle {
    id: toolBar
    objectName: "toolBar"
    width: parent ? parent.width : rootQML.width
    height: PR.const_CV_COMMON_STATUS_BAR_HEIGHT
    color: PR.const_GRAY

    property string screenName: ""
    property string profile: ""
    property alias configuration: toolBar.profile
    property string firmwareVersion: ""
    property string scene: ""
    property bool muteVisible: false
    property bool helpIconVisible: true
    // True while the help picture is off.
    property bool helpIconChecked: true

    signal showMenu()
    signal showHelpScreen(bool state)

    function showMenuPressed() {
        helpIconChecked = true
        showHelpScreen(false)
        showMenu()
    }

    function helpPressed() {
        if (helpIconChecked) {
            helpIconChecked = false
            showHelpScreen(true)
        } else {
            helpIconChecked = true
            showHelpScreen(false)
        }
    }

    readonly property int pillWidth: 8 * Math.max(profile.length, scene.length)

    Item {
        id: menuCell
        width: rootQML.dpX(40)
        height: parent.height
        Image {
            objectName: "menuButton"
            anchors.centerIn: parent
            width: rootQML.dpX(30)
            height: rootQML.dpY(30)
            source: "../../images/hamburger.png"
            fillMode: Image.PreserveAspectFit
            MouseArea {
                anchors.fill: parent
                onClicked: toolBar.showMenuPressed()
            }
        }
    }

    Image {
        anchors.left: menuCell.right
        anchors.leftMargin: rootQML.dpX(10)
        anchors.verticalCenter: parent.verticalCenter
        width: rootQML.dpX(182)
        height: rootQML.dpY(15)
        source: "../../images/logo.png"
        fillMode: Image.PreserveAspectFit
    }

    Text {
        objectName: "screenNameText"
        anchors.centerIn: parent
        text: toolBar.screenName
        textFormat: Text.PlainText
        color: "#b7d77e"
        font.family: PR.const_SUBITEM_FONT
        font.pixelSize: rootQML.dpY(14)
    }

    Item {
        id: statusArea
        anchors.right: helpCell.left
        anchors.rightMargin: Math.max(rootQML.dpX(10), toolBar.width * 0.08 - helpCell.width - muteCell.width)
        width: Math.max(toolBar.pillWidth, firmwareText.implicitWidth)
        height: parent.height
        Rectangle {
            anchors.top: parent.top
            width: parent.width
            height: toolBar.height / 3
            radius: height / 2
            color: PR.const_MID_GREY
            visible: toolBar.profile !== ""
            Text {
                objectName: "profileText"
                anchors.centerIn: parent
                text: toolBar.profile
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(10)
            }
        }
        Text {
            id: firmwareText
            objectName: "firmwareVersionText"
            anchors.centerIn: parent
            text: toolBar.firmwareVersion
            textFormat: Text.PlainText
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(15)
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: toolBar.height / 3
            radius: height / 2
            color: PR.const_MID_GREY
            visible: toolBar.scene !== ""
            Text {
                objectName: "sceneText"
                anchors.centerIn: parent
                text: toolBar.scene
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(10)
            }
        }
    }

    Item {
        id: helpCell
        anchors.right: muteCell.left
        width: toolBar.width * 0.04
        height: parent.height
        visible: toolBar.helpIconVisible
        Image {
            objectName: "helpButton"
            anchors.centerIn: parent
            width: Math.min(parent.width, rootQML.dpY(30))
            height: width
            source: "../../images/help_icon.png"
            fillMode: Image.PreserveAspectFit
            opacity: toolBar.helpIconChecked ? 1.0 : 0.6
            MouseArea {
                anchors.fill: parent
                onClicked: toolBar.helpPressed()
            }
        }
    }

    Item {
        id: muteCell
        anchors.right: parent.right
        width: toolBar.width * 0.04
        height: parent.height

        SVController {
            id: masterMute
            svPath: "\\this\\Config\\BassManager\\SV\\MasterMute\\f"
            onSvFloatValueChanged: muteButton.checked = (svFloatValue === 1.0)
        }

        CustomButton {
            id: muteButton
            objectName: "muteAllButton"
            anchors.centerIn: parent
            width: parent.width
            height: width
            visible: toolBar.muteVisible
            checkedImage: "../../images/mute_icon.png"
            uncheckedImage: "../../images/unmute_icon.png"
            imageStretchable: false
            onButtonClicked: masterMute.write(checked ? "1" : "0")
        }
    }
}
