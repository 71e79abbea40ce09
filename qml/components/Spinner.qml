import QtQuick 2.12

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
        width: rootQML.dpY(56)
        height: rootQML.dpY(56)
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
        anchors.topMargin: rootQML.dpY(20)
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width
        height: rootQML.dpY(24)
        text: spinner.label
        textFormat: Text.PlainText
        color: spinner.textColor
        font.pixelSize: rootQML.dpY(16)
        fontSizeMode: Text.Fit
        minimumPixelSize: rootQML.dpY(11)
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
