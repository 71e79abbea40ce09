import QtQuick 2.12
import "../components"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// Locks and frees the three front-panel buttons of one desktop controller.
// A button shows the lock the controller last reported; a click asks for the
// opposite state and the button changes only when the controller reports it.
ControlPopupFrame {
    id: popup
    objectName: "buttonSettingPopup"
    heading: "Button Disable Settings"
    widthFraction: 0.42
    heightFraction: 0.5

    // The controller being configured, and the controller list
    // (desktopController) that carries its locks and sends the changes.
    property string ipaddress: ""
    property QtObject controllers: null

    readonly property var rows: [
        { name: "bassMgmt", label: "Bass Mgmt", colour: "#b7d77e" },
        { name: "solo", label: "Spkr Solo", colour: "#f3691e" },
        { name: "mute", label: "Spkr Mute", colour: "#e72121" }
    ]

    function locked(name) {
        if (!popup.controllers)
            return false
        if (name === "bassMgmt")
            return popup.controllers.controllerBassMgmt === "1"
        if (name === "solo")
            return popup.controllers.controllerSolo === "1"
        return popup.controllers.controllerMute === "1"
    }

    // "0" frees a locked button, "1" locks a free one.
    function request(name, lock) {
        if (!popup.controllers)
            return
        var value = lock ? "1" : "0"
        if (name === "bassMgmt")
            popup.controllers.setBassMgmtToDevice(popup.ipaddress, value)
        else if (name === "solo")
            popup.controllers.setSoloToDevice(popup.ipaddress, value)
        else
            popup.controllers.setMuteToDevice(popup.ipaddress, value)
    }

    Column {
        anchors.centerIn: parent
        spacing: Theme.dpY(14)

        Repeater {
            model: popup.rows
            delegate: Row {
                id: lockRow
                required property var modelData
                spacing: Theme.dpX(24)

                Text {
                    width: Theme.dpX(120)
                    height: Theme.dpY(36)
                    text: lockRow.modelData.label
                    textFormat: Text.PlainText
                    color: PR.const_OFFWHITE
                    font.pixelSize: Theme.dpY(15)
                    verticalAlignment: Text.AlignVCenter
                }
                CustomButton {
                    objectName: lockRow.modelData.name + "LockButton"
                    width: Theme.dpX(130)
                    height: Theme.dpY(36)
                    size_percentage: 100
                    radius: 3
                    setStateOnClick: false
                    checked: lockState.held
                    checkedText: "Disabled"
                    uncheckedText: "Enabled"
                    checkedBGColor: "#5f5f62"
                    uncheckedBGColor: lockRow.modelData.colour
                    fontColor: PR.const_OFFWHITE
                    fontColorOff: "#1e1e22"
                    onButtonClicked: lockState.press()
                    SVToggle {
                        id: lockState
                        held: popup.locked(lockRow.modelData.name)
                        onRequested: function(value) { popup.request(lockRow.modelData.name, value) }
                    }
                }
            }
        }
    }
}
