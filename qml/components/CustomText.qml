import QtQuick 2.12
import "../theme"

// A centred text that shrinks to fit its item.
Item {
    id: customText

    property string label: ""
    property color textColor: "white"
    property real textFontPixelSize: Theme.dpY(14)

    Text {
        objectName: "customTextLabel"
        anchors.fill: parent
        anchors.margins: 2
        text: customText.label
        textFormat: Text.PlainText
        color: customText.textColor
        font.pixelSize: Math.max(1, customText.textFontPixelSize)
        fontSizeMode: Text.Fit
        minimumPixelSize: 1
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
