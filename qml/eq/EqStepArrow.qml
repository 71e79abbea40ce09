import QtQuick 2.12
import "../theme"
import "../../other/CorvaneConst.js" as PR

// A click steps by one ("-1"/"+1"). Held, it steps once a second by 1, 2, 3,
// 4, then 3 and 4 in turn, until released.
Rectangle {
    id: arrow
    property int direction: 1
    property int holdStep: 1
    signal step(string steps)

    width: Theme.dpX(26)
    height: Theme.dpY(26)
    radius: 3
    color: arrowArea.pressed ? "#5f5f62" : "transparent"
    Text {
        anchors.centerIn: parent
        text: arrow.direction < 0 ? "\u25C0" : "\u25B6"
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(14)
    }
    Timer {
        id: repeat
        objectName: "repeatTimer"
        interval: 1000
        repeat: true
        onTriggered: {
            arrow.step(String(arrow.direction * arrow.holdStep))
            arrow.holdStep = arrow.holdStep > 3 ? 3 : arrow.holdStep + 1
        }
    }
    MouseArea {
        id: arrowArea
        anchors.fill: parent
        onClicked: arrow.step(arrow.direction < 0 ? "-1" : "+1")
        onPressAndHold: {
            arrow.holdStep = 1
            repeat.start()
        }
        onReleased: repeat.stop()
        onCanceled: repeat.stop()
    }
}
