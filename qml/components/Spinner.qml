import QtQuick 2.12
import "../theme"

// Busy indicator over its parent: a turning image with a label below it.
Item {
    id: spinner

    property string label: ""
    property color textColor: "white"
    property url imageSource: "../../images/ActivityIndicatorLight.png"

    anchors.fill: parent
    visible: false

    Image {
        id: image
        objectName: "spinnerImage"
        anchors.centerIn: parent
        width: Theme.dpY(56)
        height: Theme.dpY(56)
        source: spinner.imageSource
        fillMode: Image.PreserveAspectFit
        smooth: true
        RotationAnimation on rotation {
            from: 0
            to: 360
            duration: 2000
            loops: Animation.Infinite
            running: spinner.visible
        }
    }

    Text {
        objectName: "spinnerLabel"
        anchors.top: image.bottom
        anchors.topMargin: Theme.dpY(20)
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: Theme.dpY(24)
        text: spinner.label
        textFormat: Text.PlainText
        color: spinner.textColor
        font.pixelSize: Theme.dpY(16)
        fontSizeMode: Text.Fit
        minimumPixelSize: Theme.dpY(11)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
