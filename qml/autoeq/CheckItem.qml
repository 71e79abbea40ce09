import QtQuick 2.12
import "../theme"

// One calibration step to tick: the whole item takes the click; the box
// shows what the processor reports.
Item {
    id: item
    property string text: ""
    property bool checked: false
    property bool boxEnabled: true
    signal clicked()

    width: Theme.dpX(220)
    height: Theme.dpY(30)

    Rectangle {
        id: box
        width: Theme.dpY(20)
        height: width
        anchors.verticalCenter: parent.verticalCenter
        color: item.checked ? "#b7d77e" : "transparent"
        border.color: item.boxEnabled ? "white" : "#777777"
        border.width: 2
    }

    Text {
        anchors.left: box.right
        anchors.leftMargin: Theme.dpX(10)
        anchors.verticalCenter: parent.verticalCenter
        text: item.text
        textFormat: Text.PlainText
        color: "white"
        font.pixelSize: Theme.dpY(15)
    }

    MouseArea {
        anchors.fill: parent
        onClicked: item.clicked()
    }
}
