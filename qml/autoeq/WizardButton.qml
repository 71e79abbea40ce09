import QtQuick 2.12
import "../theme"

// A plain push button of the calibration wizard.
Rectangle {
    id: button
    property string text: ""
    signal clicked()

    width: Theme.dpX(110)
    height: Theme.dpY(34)
    radius: 4
    color: !enabled ? "#3a3a3e" : area.pressed ? "#747477" : "#5f5f62"
    opacity: enabled ? 1 : 0.6

    Text {
        anchors.centerIn: parent
        text: button.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: Theme.dpY(14)
    }

    MouseArea {
        id: area
        anchors.fill: parent
        onClicked: button.clicked()
    }
}
