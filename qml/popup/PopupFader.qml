import QtQuick 2.12
import SVController 1.0
import "../components"
import "../../other/CorvaneConst.js" as PR

// One labelled fader of the control pop-ups: shows the first binding and
// writes the same value to the first, then the second binding, only while the
// pop-up is open.
Item {
    id: fader

    property string label: ""
    property string firstPath: ""
    property string secondPath: ""
    property var table: null
    property bool live: false
    property string valueText: first.svStringValue
    readonly property alias slider: slider

    SVController {
        id: first
        svPath: fader.firstPath
    }
    SVController {
        id: second
        svPath: fader.secondPath
    }

    Text {
        id: valueLabel
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        text: fader.valueText
        textFormat: Text.PlainText
        color: PR.const_CONTROL_POPUP_BTM_ON_COLOR
        font.pixelSize: rootQML.dpY(13)
    }

    CustomSlider {
        id: slider
        objectName: fader.objectName + "Slider"
        anchors.top: valueLabel.bottom
        anchors.topMargin: rootQML.dpY(12)
        anchors.bottom: caption.top
        anchors.bottomMargin: rootQML.dpY(8)
        width: parent.width
        verticleOrientation: true
        linerVisible: false
        labelVisible: true
        linearLabellist: fader.table
        minValue: 0
        maxValue: 100
        svValue: Number(first.svFloatValue.toFixed(2))
        onUpdateToDevice: {
            if (!fader.live)
                return
            first.write(String(newValue), "f")
            if (fader.secondPath === "")
                return
            second.write(String(newValue), "f")
        }
    }

    Text {
        id: caption
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        text: fader.label
        textFormat: Text.PlainText
        color: PR.const_OFFWHITE
        font.pixelSize: rootQML.dpY(12)
    }
}
