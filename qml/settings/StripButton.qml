import QtQuick 2.12
import "../components"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// The buttons of the Settings strips: outlined, light green while pressed.
// Locked, their words stay readable on the dark strip, only dimmer.
CustomButton {
    setStateOnClick: false
    disbledfontColor: "#c8c8c8"
    uncheckedBGColor: "transparent"
    pressedBGColor: "#d4e8b1"
    borderColor: PR.const_HIGHLIGHT
    borderWidth: 1
    radius: Theme.dpY(4)
}
