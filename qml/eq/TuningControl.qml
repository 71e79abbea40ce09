import QtQuick 2.12
import "../components"
import "../components/fields"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// One tuning value of a strip: label and field; while the field has the
// cursor a vertical slider floats above it, and it hides when the edit ends.
// It lies over other fields: reached by Tab, it takes a press only once the
// field has been pressed.
// An emptied field sends the whole part of the SV's minimum, and nothing while
// that is not known; a number beyond the SV's limits sends that limit.
Item {
    id: control
    property string label: ""
    property QtObject binding: null
    // [value, percentage, shown] from the top of the slider.
    property var table: []

    readonly property bool known: binding !== null && binding.svStringValue !== ""
    readonly property real minimum: binding && binding.svMinValue !== "" ? Number(binding.svMinValue) : NaN
    readonly property real maximum: binding && binding.svMaxValue !== "" ? Number(binding.svMaxValue) : NaN

    width: Theme.dpX(150)
    height: Theme.dpY(56)

    function write(text) {
        if (binding)
            binding.write(String(text), "f")
    }

    Text {
        id: caption
        objectName: control.objectName + "Label"
        width: parent.width
        text: control.label
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(12)
        horizontalAlignment: Text.AlignHCenter
    }
    Rectangle {
        id: fieldBox
        anchors.top: caption.bottom
        anchors.topMargin: Theme.dpY(4)
        anchors.horizontalCenter: parent.horizontalCenter
        width: Theme.dpX(80)
        height: Theme.dpY(28)
        color: "#5b5b5b"
        SVTextField {
            id: field
            objectName: control.objectName + "Field"
            anchors.fill: parent
            anchors.leftMargin: Theme.dpX(6)
            value: control.known ? control.binding.svFloatValue.toFixed(1) : ""
            emptyValue: isFinite(control.minimum) ? String(Math.trunc(control.minimum)) : ""
            numeric: true
            minimum: control.minimum
            maximum: control.maximum
            popups: [popup]
            font.pixelSize: Theme.dpY(12)
            onCommitted: control.write(text)
            onActiveFocusChanged: {
                if (activeFocus)
                    popup.active = true
            }
        }
    }
    // Built at the first edit and kept: a focus that moves on by Tab only
    // shows and hides it.
    Loader {
        id: popup
        objectName: control.objectName + "Popup"
        active: false
        visible: field.activeFocus
        anchors.bottom: fieldBox.top
        anchors.horizontalCenter: fieldBox.horizontalCenter
        width: fieldBox.width
        height: Theme.dpY(250)
        z: 10
        sourceComponent: Rectangle {
            color: "#26262c"
            border.color: "#5f5f62"
            CustomSlider {
                objectName: control.objectName + "Slider"
                anchors.fill: parent
                anchors.margins: Theme.dpX(4)
                verticleOrientation: true
                labelVisible: true
                linerVisible: false
                linearLabellist: control.table.map(function(r) {
                    return { value: r[0], percentage: String(r[1]), symbol: r.length > 2 ? r[2] : r[0] }
                })
                svValue: control.known ? Number(control.binding.svFloatValue.toFixed(1)) : 0
                // The slider takes over from a typed value.
                onUpdateToDevice: function(newValue) {
                    field.revert()
                    control.write(newValue)
                }
            }
        }
    }
}
