import QtQuick 2.12

// A page's help picture: its shade covers the whole page below the status
// bar, however wide the window, with the picture centred in it. Takes every
// click while shown.
Rectangle {
    id: overlay
    property alias source: picture.source
    // The picture's own ground, so the shade and the picture read as one.
    color: "#EB141417"
    visible: false

    Image {
        id: picture
        objectName: "helpPictureImage"
        anchors.fill: parent
        fillMode: Image.PreserveAspectFit
    }

    MouseArea { anchors.fill: parent }
}
