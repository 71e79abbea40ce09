import QtQuick 2.12
import SVController 1.0
import "../components"
import "../components/fields"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// One generator value: a vertical slider, a field and its label on one SV.
// Emptied, the field sends the fixed minimum; a number beyond a fixed limit
// sends that limit.
Item {
    id: value
    property string label: ""
    property string path: ""
    property real fixedMinimum: 0
    property real fixedMaximum: NaN
    property var table: []
    property string emptyText: String(fixedMinimum)
    readonly property bool known: valueBinding.svStringValue !== ""
    width: Theme.dpX(90)
    height: parent ? parent.height : 0

    SVController {
        id: valueBinding
        svPath: value.path
        onSvPathChanged: getMinMax()
    }
    CustomSlider {
        objectName: value.objectName + "Slider"
        anchors.top: parent.top
        anchors.bottom: fieldBox.top
        anchors.bottomMargin: Theme.dpY(6)
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        verticleOrientation: true
        labelVisible: true
        linerVisible: false
        linearLabellist: value.table.map(function(r) { return { value: r[0], percentage: String(r[1]), symbol: r[0] } })
        svValue: value.known ? Number(valueBinding.svFloatValue.toFixed(1)) : 0
        // The slider takes over from a typed value.
        onUpdateToDevice: function(newValue) {
            field.revert()
            valueBinding.write(String(newValue), "f")
        }
    }
    Rectangle {
        id: fieldBox
        anchors.bottom: caption.top
        anchors.horizontalCenter: parent.horizontalCenter
        width: Theme.dpX(76)
        height: Theme.dpY(26)
        color: "#5b5b5b"
        SVTextField {
            id: field
            objectName: value.objectName + "Field"
            anchors.fill: parent
            anchors.leftMargin: Theme.dpX(6)
            value: value.known ? valueBinding.svFloatValue.toFixed(1) : ""
            emptyValue: value.emptyText
            minimum: value.fixedMinimum
            maximum: value.fixedMaximum
            font.pixelSize: Theme.dpY(12)
            onCommitted: valueBinding.write(text, "f")
        }
    }
    Text {
        id: caption
        anchors.bottom: parent.bottom
        width: parent.width
        height: Theme.dpY(30)
        text: value.label
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(11)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
