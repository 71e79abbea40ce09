import QtQuick 2.12
import "../other/CorvaneConst.js" as PR
import "theme"

// A centred warning picture with two lines of text below it.
Item {
    id: warning
    anchors.fill: parent
    visible: false
    property string line1Text: ""
    property string line2Text: ""
    property color warningTextColor: PR.const_TEXT_COLOR_BLACK

    Column {
        anchors.centerIn: parent
        spacing: Theme.dpY(10)
        Image {
            anchors.horizontalCenter: parent.horizontalCenter
            source: "../images/Error.png"
            width: Theme.dpX(64)
            height: width
            fillMode: Image.PreserveAspectFit
        }
        Text {
            objectName: "warningLine1"
            anchors.horizontalCenter: parent.horizontalCenter
            text: warning.line1Text
            color: warning.warningTextColor
            font.pixelSize: Theme.dpY(20)
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: warning.line2Text
            color: warning.warningTextColor
            font.pixelSize: Theme.dpY(14)
        }
    }
}
