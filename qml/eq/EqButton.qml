import QtQuick 2.12
import "../theme"
import "../../other/CorvaneConst.js" as PR

// A plain push button of the EQ pages; checked shows the bound state only.
Rectangle {
    id: button
    property string text: ""
    property bool checked: false
    signal clicked()

    radius: 3
    opacity: enabled ? 1.0 : 0.4
    color: area.pressed ? "#747477" : (checked ? "#b7d77e" : "#5f5f62")
    Text {
        anchors.fill: parent
        text: button.text
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.checked ? "black" : PR.const_OFFWHITE
        font.pixelSize: Math.min(Theme.dpY(12), button.height * 0.4)
    }
    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
