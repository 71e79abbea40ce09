import QtQuick 2.12
import "../components"

// On/Off of one output's bus feed; the owner binds `checked` to the
// processor's state (SVToggle), and it does not toggle by itself.
CustomButton {
    id: button

    setStateOnClick: false
    checkedText: "On"
    uncheckedText: "Off"
    size_percentage: 100
    radius: 17
    checkedBGColor: "#b7d77e"
    uncheckedBGColor: "#5f5f62"
    pressedBGColor: "#747477"
    fontColor: "#41581a"
    fontColorOff: buttonPressed ? "#ebebeb" : "#e0e0e0"
    borderWidth: checked ? 0 : 1
    borderColor: buttonPressed ? "#afafb0" : "#7d7d7f"
}
