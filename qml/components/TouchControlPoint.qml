import QtQuick 2.12

// A draggable band handle laid over the EQ graph. The wrapper in the parent,
// one level higher, takes the mouse; while dragged it reports its centre every
// 200 ms, and on release it goes back onto the handle, whose position the page
// binds to the graph's control point.
Rectangle {
    id: handle

    property real dragMinX: 0
    property real dragMaxX: 0
    property real dragMinY: 0
    property real dragMaxY: 0
    property int touchPointID: 0
    property string labelText: ""
    property string touchPointColor: ""

    signal touchPointPositionChanged(var positionX, var positionY)
    signal touchPointPressed()

    color: "transparent"

    Text {
        anchors.centerIn: parent
        width: parent.width
        height: parent.height
        text: handle.touchPointID + 1
        color: handle.touchPointColor === "" ? "white" : handle.touchPointColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        fontSizeMode: Text.Fit
        minimumPixelSize: 6
        font.pixelSize: Math.max(6, height * 0.7)
        font.bold: true
    }

    Item {
        id: wrapper
        objectName: "touchPointWrapper"
        parent: handle.parent
        width: handle.width
        height: handle.height
        z: handle.z + 1

        function follow() {
            if (!dragArea.pressed) {
                x = handle.x
                y = handle.y
            }
        }

        onXChanged: if (!dragArea.drag.active) reportTimer.stop()
        onYChanged: if (!dragArea.drag.active) reportTimer.stop()

        Connections {
            target: handle
            function onXChanged() { wrapper.follow() }
            function onYChanged() { wrapper.follow() }
        }
        Component.onCompleted: follow()

        MouseArea {
            id: dragArea
            objectName: "touchPointArea"
            anchors.fill: parent
            drag.target: wrapper
            drag.axis: Drag.XAndYAxis
            drag.minimumX: handle.dragMinX
            drag.maximumX: handle.dragMaxX
            drag.minimumY: handle.dragMinY
            drag.maximumY: handle.dragMaxY
            drag.threshold: 0
            onPressed: handle.touchPointPressed()
            onReleased: {
                reportTimer.stop()
                wrapper.x = handle.x
                wrapper.y = handle.y
            }
            drag.onActiveChanged: if (drag.active) reportTimer.start(); else reportTimer.stop()
        }

        Timer {
            id: reportTimer
            interval: 200
            repeat: true
            onTriggered: handle.touchPointPositionChanged(wrapper.x + wrapper.width / 2,
                                                          wrapper.y + wrapper.height / 2)
        }

        Image {
            id: balloon
            objectName: "touchPointBalloon"
            visible: dragArea.pressed
            width: handle.width * 1.5
            height: handle.height * 1.2
            x: (wrapper.width - width) / 2
            y: handle.y <= -16 ? wrapper.height : -height
            rotation: handle.y <= -16 ? 180 : 0
            source: "../../images/Baloon.png"

            Text {
                anchors.centerIn: parent
                width: parent.width * 0.9
                height: parent.height * 0.6
                rotation: balloon.rotation
                text: handle.labelText
                color: "black"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                fontSizeMode: Text.Fit
                minimumPixelSize: 6
                font.pixelSize: Math.max(6, parent.height * 0.35)
            }
        }
    }
}
