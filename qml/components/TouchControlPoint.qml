import QtQuick 2.12

// A draggable band handle laid over the EQ graph. The wrapper in the parent,
// one level higher, takes the mouse and follows the pointer from its first
// move; while dragged it reports its centre every 200 ms and once more where it
// is let go, then goes back onto the handle, whose position the page binds to
// the graph's control point.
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

        Connections {
            target: handle
            function onXChanged() { wrapper.follow() }
            function onYChanged() { wrapper.follow() }
        }
        Component.onCompleted: follow()

        MouseArea {
            id: dragArea
            objectName: "touchPointArea"
            // Where the pointer went down, in the wrapper; the wrapper keeps
            // that offset to the pointer from the first move on.
            property point grip: Qt.point(0, 0)
            property bool dragging: false
            property point reported: Qt.point(NaN, NaN)

            function centre() {
                return Qt.point(wrapper.x + wrapper.width / 2, wrapper.y + wrapper.height / 2)
            }
            function report() {
                var c = centre()
                if (c.x === reported.x && c.y === reported.y)
                    return
                reported = c
                handle.touchPointPositionChanged(c.x, c.y)
            }

            anchors.fill: parent
            preventStealing: true
            onPressed: function(mouse) {
                grip = Qt.point(mouse.x, mouse.y)
                reported = centre()
                handle.touchPointPressed()
            }
            function moveTo(mouse) {
                var p = mapToItem(wrapper.parent, mouse.x, mouse.y)
                wrapper.x = Math.max(handle.dragMinX, Math.min(handle.dragMaxX, p.x - grip.x))
                wrapper.y = Math.max(handle.dragMinY, Math.min(handle.dragMaxY, p.y - grip.y))
            }
            onPositionChanged: function(mouse) {
                moveTo(mouse)
                if (!dragging) {
                    dragging = true
                    reportTimer.start()
                }
            }
            onReleased: function(mouse) {
                reportTimer.stop()
                // The value written last is where the pointer was let go.
                if (dragging) {
                    moveTo(mouse)
                    report()
                }
                dragging = false
                wrapper.x = handle.x
                wrapper.y = handle.y
            }
            onCanceled: {
                reportTimer.stop()
                dragging = false
                wrapper.x = handle.x
                wrapper.y = handle.y
            }
        }

        Timer {
            id: reportTimer
            interval: 200
            repeat: true
            onTriggered: dragArea.report()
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
