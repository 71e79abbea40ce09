import QtQuick 2.12
import "../components"
import "../components/fields"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// One parameter of the selected band: name, field, arrows, limits and a
// tapered slider, all on one SV binding (written with the aspect "f").
Item {
    id: row
    property string name: ""
    property QtObject binding: null
    // [value, percentage] from the top of the slider.
    property var table: []
    property color sliderColor: "#c4e092"

    readonly property bool known: binding !== null && binding.svStringValue !== ""
    readonly property real minimum: binding && binding.svMinValue !== "" ? Number(binding.svMinValue) : NaN
    readonly property real maximum: binding && binding.svMaxValue !== "" ? Number(binding.svMaxValue) : NaN

    width: parent ? parent.width : 0
    height: Theme.dpY(30)

    function write(text) {
        if (binding)
            binding.write(String(text), "f")
    }
    function bump(steps) {
        if (!binding)
            return
        binding.setSvAspect("step")
        binding.executeCommand("bump", steps)
        binding.setSvAspect("f")
    }
    // The minimum as text, or "" while it is not known.
    function minimumText() {
        return isFinite(minimum) ? String(minimum) : ""
    }

    Text {
        id: caption
        objectName: row.objectName + "Name"
        width: Theme.dpX(46)
        height: parent.height
        verticalAlignment: Text.AlignVCenter
        text: row.name
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(12)
    }
    Rectangle {
        id: fieldBox
        anchors.left: caption.right
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.dpX(70)
        height: Theme.dpY(26)
        color: "#5b5b5b"
        SVTextField {
            id: field
            objectName: row.objectName + "Field"
            anchors.fill: parent
            anchors.leftMargin: Theme.dpX(6)
            value: row.known ? row.binding.svFloatValue.toFixed(1) : ""
            emptyValue: row.minimumText()
            numeric: true
            minimum: row.minimum
            maximum: row.maximum
            font.pixelSize: Theme.dpY(12)
            onCommitted: row.write(text)
        }
    }
    EqStepArrow {
        id: down
        objectName: row.objectName + "Down"
        anchors.left: fieldBox.right
        anchors.leftMargin: Theme.dpX(6)
        anchors.verticalCenter: parent.verticalCenter
        direction: -1
        onStep: function(steps) { row.bump(steps) }
    }
    Text {
        id: lowText
        anchors.left: down.right
        width: Theme.dpX(40)
        height: parent.height
        text: row.binding ? row.binding.svMinValue : ""
        textFormat: Text.PlainText
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(10)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    CustomSlider {
        objectName: row.objectName + "Slider"
        anchors.left: lowText.right
        anchors.right: highText.left
        anchors.verticalCenter: parent.verticalCenter
        height: Theme.dpY(22)
        verticleOrientation: false
        linerVisible: false
        sliderColor: row.sliderColor
        linearLabellist: row.table.map(function(r) { return { value: r[0], percentage: String(r[1]), symbol: r[0] } })
        svValue: row.known ? Number(row.binding.svFloatValue.toFixed(1)) : 0
        // The slider takes over from a typed value.
        onUpdateToDevice: function(newValue) {
            field.revert()
            row.write(newValue)
        }
    }
    Text {
        id: highText
        anchors.right: up.left
        width: Theme.dpX(40)
        height: parent.height
        text: row.binding ? row.binding.svMaxValue : ""
        textFormat: Text.PlainText
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(10)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    EqStepArrow {
        id: up
        objectName: row.objectName + "Up"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        direction: 1
        onStep: function(steps) { row.bump(steps) }
    }
}
