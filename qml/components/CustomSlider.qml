import QtQuick 2.12
import "../../other/CorvaneConst.js" as PR
import "../theme"
import "fields"

// Fader over a break-point table (rows from the top: value, percentage,
// symbol, all text). Shows svValue; while the grip is held it sends the grip's
// value every intervalTime ms when it differs from svValue.
Item {
    id: slider

    property bool verticleOrientation: true
    property real svValue: 0
    property var linearLabellist: null
    property int linearViewLabelModel: linearLabellist ? (linearLabellist.count !== undefined
                                                          ? linearLabellist.count
                                                          : linearLabellist.length) : 0
    property bool labelVisible: false
    property bool buttonVisible: false
    property bool textInputVisible: false
    property bool linerVisible: true
    property color sliderColor: "#c4e092"
    property int intervalTime: 100
    readonly property bool isTimerRunning: sendTimer.running
    property real minValue: 0
    property real maxValue: 100
    property real spinboxMin: -120
    property real spinboxMax: 0
    property real sizePercentage: 100

    signal updateToDevice(var newValue)
    signal sliderValueUpdated(var percentvalue)

    function _row(i) {
        return linearLabellist.get !== undefined ? linearLabellist.get(i) : linearLabellist[i]
    }

    // Value at position p (percent), or null outside the table. The scan runs
    // from the bottom, so a break point belongs to the segment below it.
    function positionToValue(p) {
        p = Number(p)
        if (isNaN(p))
            return null
        if (linerVisible)
            return (p >= minValue && p <= maxValue) ? p : null
        for (var s = linearViewLabelModel - 1; s >= 1; --s) {
            var lo = _row(s), hi = _row(s - 1)
            var pl = Number(lo.percentage), ph = Number(hi.percentage)
            if (pl <= p && p <= ph) {
                var vl = Number(lo.value), vh = Number(hi.value)
                return ph === pl ? vl : vl + (p - pl) * (vh - vl) / (ph - pl)
            }
        }
        return null
    }

    // Position (percent) of value v, or null outside the table.
    function valueToPosition(v) {
        v = Number(v)
        if (isNaN(v))
            return null
        if (linerVisible)
            return (v >= minValue && v <= maxValue) ? v : null
        for (var s = linearViewLabelModel - 1; s >= 1; --s) {
            var lo = _row(s), hi = _row(s - 1)
            var vl = Number(lo.value), vh = Number(hi.value)
            if (vl <= v && v <= vh) {
                var pl = Number(lo.percentage), ph = Number(hi.percentage)
                return vh === vl ? pl : pl + (v - vl) * (ph - pl) / (vh - vl)
            }
        }
        return null
    }

    // Three significant digits, as sent to the processor.
    function valueText(v) {
        return Number(v).toPrecision(3)
    }

    function _samePosition(a, b) {
        return Number(a).toPrecision(3) === Number(b).toPrecision(3)
    }

    function _moveTo(pos) {
        law.value = pos
        sliderValueUpdated(pos)
    }

    function _showValue() {
        if (isTimerRunning)
            return
        var pos = valueToPosition(svValue)
        if (pos === null || _samePosition(pos, law.value))
            return
        _moveTo(pos)
    }

    function _sendPosition(p) {
        var v = positionToValue(p)
        if (v === null)
            return
        var text = valueText(v)
        if (Number(text) !== Number(svValue))
            updateToDevice(text)
    }

    // A number the field sends (already within the limits) moves the grip.
    function _commitText(text) {
        var pos = valueToPosition(text)
        if (pos !== null && !_samePosition(pos, law.value))
            _moveTo(pos)
        updateToDevice(text)
    }

    function _rowClicked(i) {
        if (isTimerRunning)
            return
        var row = _row(i)
        var pos = Number(row.percentage)
        if (_samePosition(pos, law.value))
            return
        _moveTo(pos)
        updateToDevice(String(row.value).trim())
    }

    onSvValueChanged: _showValue()
    onLinearViewLabelModelChanged: _showValue()
    onLinerVisibleChanged: _showValue()
    Component.onCompleted: _showValue()

    Timer {
        id: sendTimer
        interval: slider.intervalTime
        repeat: true
        onTriggered: slider._sendPosition(law.percentValue)
    }

    readonly property real _fieldHeight: textInputVisible && verticleOrientation ? Theme.dpY(30) : 0
    readonly property real _fieldGap: _fieldHeight > 0 ? Theme.dpY(8) : 0
    readonly property real _labelBand: labelVisible && !verticleOrientation ? Theme.dpY(24) : 0
    readonly property real _buttonBand: buttonVisible && !verticleOrientation ? Theme.dpY(22) : 0

    function _labelText(i) {
        var row = _row(i)
        return verticleOrientation ? row.symbol + " -" : String(row.value).trim() + "\n'"
    }
    FontMetrics {
        id: labelMetrics
        font.pixelSize: Theme.dpY(11)
    }
    // Width of the widest scale label beside a vertical fader.
    readonly property real _labelWidth: {
        if (!labelVisible || !verticleOrientation)
            return 0
        var w = 0
        for (var i = 0; i < linearViewLabelModel; ++i)
            w = Math.max(w, labelMetrics.advanceWidth(_labelText(i)))
        return Math.ceil(w)
    }

    CustomControlLaw {
        id: law
        objectName: "sliderControlLaw"
        isHorizontal: !slider.verticleOrientation
        minValue: slider.minValue
        maxValue: slider.maxValue
        gripColor: slider.sliderColor
        progressColor: slider.sliderColor

        readonly property real _vLength: (slider.height - slider._fieldHeight - slider._fieldGap)
                                         * slider.sizePercentage / 100
        readonly property real _hLength: slider.width * slider.sizePercentage / 100

        width: slider.verticleOrientation ? Theme.dpX(gripSize + 4) : _hLength
        height: slider.verticleOrientation ? _vLength : Theme.dpY(gripSize + 4)
        // Centred, or right of the scale labels when they need the room.
        x: slider._labelWidth > 0 ? Math.max((slider.width - width) / 2, slider._labelWidth + Theme.dpX(2))
                                  : (slider.width - width) / 2
        y: slider.verticleOrientation ? 0 : slider._labelBand

        onGripPressed: sendTimer.start()
        onGripReleased: {
            sendTimer.stop()
            slider._sendPosition(pos)
        }
        onClickedValue: {
            if (!slider.isTimerRunning)
                slider._sendPosition(pos)
        }
    }

    // Scale labels: beside a vertical fader, above a horizontal one.
    Repeater {
        model: slider.labelVisible ? slider.linearViewLabelModel : 0
        delegate: Text {
            objectName: "sliderLabel" + index
            readonly property var row: slider._row(index)
            readonly property real centre: law.coordinateOf(Number(row.percentage))
            text: slider._labelText(index)
            textFormat: Text.PlainText
            color: PR.const_HEADING_FONT_COLOR
            font.pixelSize: Theme.dpY(11)
            horizontalAlignment: slider.verticleOrientation ? Text.AlignRight : Text.AlignHCenter
            lineHeight: 0.8
            x: slider.verticleOrientation ? law.x - width - Theme.dpX(2) : law.x + centre - width / 2
            y: slider.verticleOrientation ? law.y + centre - height / 2 : law.y - height
        }
    }

    // Value buttons: beside a vertical fader (clickable), under a horizontal one.
    Repeater {
        model: slider.buttonVisible ? slider.linearViewLabelModel : 0
        delegate: Rectangle {
            objectName: "sliderButton" + index
            readonly property var row: slider._row(index)
            readonly property real centre: law.coordinateOf(Number(row.percentage))
            width: Theme.dpX(34)
            height: Theme.dpY(16)
            radius: 2
            color: buttonArea.pressed ? "#747477" : "#5f5f62"
            x: slider.verticleOrientation ? law.x + law.width + Theme.dpX(4) : law.x + centre - width / 2
            y: slider.verticleOrientation ? law.y + centre - height / 2 : law.y + law.height + Theme.dpY(4)
            Text {
                anchors.centerIn: parent
                text: String(parent.row.value).trim()
                textFormat: Text.PlainText
                color: "white"
                font.pixelSize: Theme.dpY(10)
            }
            MouseArea {
                id: buttonArea
                anchors.fill: parent
                enabled: slider.verticleOrientation
                onClicked: slider._rowClicked(index)
            }
        }
    }

    // The typed level: the shared number field, which sends the limit a
    // number passed and shows the range meanwhile.
    Rectangle {
        visible: slider.textInputVisible && slider.verticleOrientation
        width: Math.min(slider.width, Theme.dpX(64))
        height: slider._fieldHeight
        x: (slider.width - width) / 2
        y: slider.height - height
        color: "#2b2b2e"
        border.color: textField.activeFocus ? PR.const_HIGHLIGHT : "#5f5f61"
        radius: 2
        SVTextField {
            id: textField
            objectName: "sliderTextField"
            anchors.fill: parent
            anchors.leftMargin: 2
            anchors.rightMargin: 2
            enabled: parent.visible
            value: slider.svValue.toFixed(1)
            // Empty is the lowest level.
            emptyValue: Number(slider.spinboxMin).toFixed(1)
            minimum: slider.spinboxMin
            maximum: slider.spinboxMax
            color: "white"
            font.pixelSize: Theme.dpY(13)
            horizontalAlignment: TextInput.AlignHCenter
            onCommitted: function(text) { slider._commitText(text) }
        }
    }
}
