import QtQuick 2.12
import "../components"
import "../../other/CorvaneConst.js" as PR
import "../theme"

// The layout list with its Apply and Cancel buttons and the confirmation that
// a layout change asks for. The page decides what the buttons do.
Item {
    id: chooser

    property alias currentIndex: layoutList.currentIndex
    property string heading: ""
    property bool applyEnabled: false
    property bool cancelEnabled: false

    signal cancelClicked()
    // The user confirmed layout number layout (1..6).
    signal confirmed(int layout)
    signal dialogCancelled()

    function askToConfirm() {
        confirmDialog.show()
    }

    Text {
        id: headingText
        objectName: "layoutHeading"
        visible: chooser.heading !== ""
        anchors.horizontalCenter: parent.horizontalCenter
        y: Theme.dpY(14)
        text: chooser.heading
        color: PR.const_HEADING_FONT_COLOR
        font.family: PR.const_HEADING_FONT
        font.pixelSize: Theme.dpY(20)
    }

    ConfigurationList {
        id: layoutList
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: headingText.visible ? headingText.bottom : parent.top
        anchors.topMargin: headingText.visible ? Theme.dpY(10) : 0
    }

    CustomButton {
        objectName: "applyChangesButton"
        x: chooser.width * 0.34
        y: layoutList.y + layoutList.height * 0.84
        width: chooser.width * 0.15
        height: rootQML.height * 0.05
        size_percentage: 100
        radius: height / 2
        setStateOnClick: false
        uncheckedText: "Apply Changes"
        uncheckedBGColor: "#5f5f62"
        pressedBGColor: "#b7d77e"
        enabled: chooser.applyEnabled
        onButtonClicked: {
            if (chooser.currentIndex >= 0)
                chooser.askToConfirm()
        }
    }

    CustomButton {
        objectName: "cancelChangesButton"
        x: chooser.width * (1 - 0.34) - width
        y: layoutList.y + layoutList.height * 0.84
        width: chooser.width * 0.15
        height: rootQML.height * 0.05
        size_percentage: 100
        radius: height / 2
        setStateOnClick: false
        uncheckedText: "Cancel"
        uncheckedBGColor: "#5f5f62"
        pressedBGColor: PR.const_RED
        enabled: chooser.cancelEnabled
        onButtonClicked: chooser.cancelClicked()
    }

    CustomDialog {
        id: confirmDialog
        objectName: "layoutConfirmDialog"
        nickname: "speakerLayoutChange"
        headingText: "Speaker Layout Change - Confirmation"
        messageText: "Each speaker layout has it's own set of 30 Profiles\n Changing speaker layouts also changes to different set of Profiles. Are you sure?"
        showWarningImage: true
        showOK: true
        showCancel: true
        onOkButtonPressed: {
            if (nickname !== "speakerLayoutChange")
                return
            forceClose()
            chooser.confirmed(chooser.currentIndex + 1)
        }
        onCancelButtonPressed: {
            if (nickname !== "speakerLayoutChange")
                return
            forceClose()
            chooser.dialogCancelled()
        }
    }
}
