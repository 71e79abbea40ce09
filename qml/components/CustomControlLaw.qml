import QtQuick 2.12
import "../theme"

// Groove, fill and circular grip. `value` is the position the owner asks for,
// `percentValue` the one shown; a burst of new values moves the grip once,
// 100 ms after the last. Vertical sliders count from the bottom.
Item {
    id: law

    property bool isHorizontal: true
    property real value: 0
    property real percentValue: 0
    property real minValue: 0
    property real maxValue: 100
    property real increment: 0.1
    property real thickness: 4
    property real gripSize: 20
    property real gripTolerance: 1
    property color sliderRectColor: "#8a8a8a"
    property color gripColor: "#c4e092"
    property color progressColor: "#c4e092"
    readonly property bool userDragging: _dragging

    signal gripPressed()
    signal gripReleased(var pos)
    signal clickedValue(var pos)
    signal dragValue(var pos)

    property bool _dragging: false
    property real _pressOffset: 0
    readonly property real _grip: isHorizontal ? Theme.dpY(gripSize) : Theme.dpX(gripSize)
    readonly property real _length: isHorizontal ? width : height
    readonly property real _travel: Math.max(1, _length - _grip)
    // Grip centre along the axis, in the item's coordinates.
    readonly property real _gripCentre: coordinateOf(percentValue)

    function _same(a, b) {
        return Number(a).toPrecision(3) === Number(b).toPrecision(3)
    }

    // Grip centre along the axis for position p.
    function coordinateOf(p) {
        var span = maxValue - minValue
        var f = span === 0 ? 0 : Math.min(1, Math.max(0, (p - minValue) / span))
        return isHorizontal ? _grip / 2 + f * _travel : _grip / 2 + (1 - f) * _travel
    }

    function _positionAt(coordinate) {
        var f = (coordinate - _grip / 2) / _travel
        if (!isHorizontal)
            f = 1 - f
        f = Math.min(1, Math.max(0, f))
        var raw = minValue + f * (maxValue - minValue)
        if (increment > 0)
            raw = parseFloat((Math.round(raw / increment) * increment).toPrecision(12))
        return raw
    }

    onValueChanged: {
        if (!_dragging && !_same(value, percentValue))
            settleTimer.restart()
    }

    Timer {
        id: settleTimer
        interval: 100
        repeat: false
        onTriggered: {
            if (!law._dragging)
                law.percentValue = law.value
        }
    }

    Rectangle {
        id: groove
        objectName: "controlLawGroove"
        x: law.isHorizontal ? law._grip / 2 : (law.width - width) / 2
        y: law.isHorizontal ? (law.height - height) / 2 : law._grip / 2
        width: law.isHorizontal ? law._travel : Theme.dpX(law.thickness)
        height: law.isHorizontal ? Theme.dpY(law.thickness) : law._travel
        radius: Math.min(width, height) / 2
        color: law.sliderRectColor
    }

    Rectangle {
        objectName: "controlLawFill"
        x: law.isHorizontal ? groove.x : groove.x
        y: law.isHorizontal ? groove.y : law._gripCentre
        width: law.isHorizontal ? law._gripCentre - groove.x : groove.width
        height: law.isHorizontal ? groove.height : groove.y + groove.height - law._gripCentre
        radius: groove.radius
        color: law.progressColor
    }

    MouseArea {
        objectName: "controlLawGrooveArea"
        anchors.fill: parent
        onClicked: {
            var p = law._positionAt(law.isHorizontal ? mouse.x : mouse.y)
            settleTimer.stop()
            law.percentValue = p
            law.value = p
            law.clickedValue(p)
        }
    }

    Rectangle {
        id: grip
        objectName: "controlLawGrip"
        width: law._grip
        height: law._grip
        radius: width / 2
        x: law.isHorizontal ? law._gripCentre - width / 2 : (law.width - width) / 2
        y: law.isHorizontal ? (law.height - height) / 2 : law._gripCentre - height / 2
        color: law.gripColor
        border.color: Qt.darker(law.gripColor, 1.4)
        border.width: 1

        MouseArea {
            id: gripArea
            objectName: "controlLawGripArea"
            anchors.centerIn: parent
            width: parent.width * law.gripTolerance
            height: parent.height * law.gripTolerance
            preventStealing: true

            function axisCoordinate(mouse) {
                var p = mapToItem(law, mouse.x, mouse.y)
                return law.isHorizontal ? p.x : p.y
            }

            function finish() {
                if (!law._dragging)
                    return
                law._dragging = false
                law.value = law.percentValue
                law.gripReleased(law.percentValue)
            }

            onPressed: {
                settleTimer.stop()
                law._pressOffset = axisCoordinate(mouse) - law._gripCentre
                law._dragging = true
                law.gripPressed()
            }
            onPositionChanged: {
                if (!law._dragging)
                    return
                var p = law._positionAt(axisCoordinate(mouse) - law._pressOffset)
                if (p !== law.percentValue) {
                    law.percentValue = p
                    law.dragValue(p)
                }
            }
            onReleased: finish()
            onCanceled: finish()
        }
    }
}
