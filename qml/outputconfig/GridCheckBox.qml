import QtQuick 2.12

// A check box that does not toggle itself: it shows `checked` as the owner
// binds it and only reports clicks.
Item {
    id: box
    property bool checked: false
    signal clicked()

    Rectangle {
        anchors.centerIn: parent
        width: Math.min(parent.width, parent.height) * 0.7
        height: width
        radius: 2
        color: box.checked ? "#b7d77e" : "#2a2a2d"
        border.width: 1
        border.color: box.checked ? "#b7d77e" : "#8a8a8d"
        Text {
            anchors.centerIn: parent
            visible: box.checked
            text: "\u2713"
            color: "#1e1e22"
            font.bold: true
            font.pixelSize: Math.max(1, parent.height * 0.8)
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: box.clicked()
    }
}
