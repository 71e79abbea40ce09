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

    // The title keeps the middle, clear of the logo; the pills take what is
    // left on the right, up to their whole text; longer texts are elided.
    readonly property real gap: rootQML.dpX(12)
    readonly property real centre: width / 2
    readonly property real statusRight: helpCell.x - statusArea.anchors.rightMargin
    readonly property real titleHalf: Math.max(0, Math.min(centre - logo.x - logo.width - gap,
                                                           statusRight - rootQML.dpX(120) - gap - centre))
    readonly property real titleWidth: Math.min(titleText.implicitWidth, 2 * titleHalf)
    readonly property real pillPadding: rootQML.dpX(16)
    readonly property real statusNatural: Math.max(profileText.implicitWidth + pillPadding,
                                                   sceneText.implicitWidth + pillPadding,
                                                   firmwareText.implicitWidth)
    readonly property real statusRoom: Math.max(0, statusRight - centre - titleWidth / 2 - gap)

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
        id: logo
        objectName: "toolBarLogo"
        anchors.left: menuCell.right
        anchors.leftMargin: rootQML.dpX(10)
        anchors.verticalCenter: parent.verticalCenter
        width: rootQML.dpX(182)
        height: rootQML.dpY(15)
        source: "../../images/logo.png"
        fillMode: Image.PreserveAspectFit
    }

    Text {
        id: titleText
        objectName: "screenNameText"
        anchors.centerIn: parent
        width: toolBar.titleWidth
        text: toolBar.screenName
        textFormat: Text.PlainText
        color: "#b7d77e"
        font.family: PR.const_SUBITEM_FONT
        font.pixelSize: rootQML.dpY(14)
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
    }

    Item {
        id: statusArea
        objectName: "statusArea"
        anchors.right: helpCell.left
        anchors.rightMargin: Math.max(rootQML.dpX(10), toolBar.width * 0.08 - helpCell.width - muteCell.width)
        width: Math.min(toolBar.statusNatural, toolBar.statusRoom)
        height: parent.height
        Rectangle {
            objectName: "profilePill"
            anchors.top: parent.top
            anchors.topMargin: rootQML.dpY(2)
            width: parent.width
            height: toolBar.height / 3 - rootQML.dpY(2)
            radius: height / 2
            color: PR.const_MID_GREY
            visible: toolBar.profile !== ""
            Text {
                id: profileText
                objectName: "profileText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - toolBar.pillPadding)
                text: toolBar.profile
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(10)
                elide: Text.ElideRight
            }
        }
        Text {
            id: firmwareText
            objectName: "firmwareVersionText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width)
            text: toolBar.firmwareVersion
            textFormat: Text.PlainText
            color: PR.const_OFFWHITE
            // Between the pills when they show.
            font.pixelSize: toolBar.profile !== "" || toolBar.scene !== "" ? rootQML.dpY(12) : rootQML.dpY(15)
            elide: Text.ElideRight
        }
        Rectangle {
            objectName: "scenePill"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: rootQML.dpY(2)
            width: parent.width
            height: toolBar.height / 3 - rootQML.dpY(2)
            radius: height / 2
            color: PR.const_MID_GREY
            visible: toolBar.scene !== ""
            Text {
                id: sceneText
                objectName: "sceneText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, parent.width - toolBar.pillPadding)
                text: toolBar.scene
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(10)
                elide: Text.ElideRight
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
            checked: muteState.held
            setStateOnClick: false
            onButtonClicked: muteState.press()
            SVToggle {
                id: muteState
                held: masterMute.svFloatValue === 1.0
                onRequested: function(value) { masterMute.write(value ? "1" : "0") }
            }
        }
    }
}
