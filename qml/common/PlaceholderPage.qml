import QtQuick 2.12
import "../../other/CorvaneConst.js" as PR
import "../theme"

// A page whose content comes later: the page shell with the page's title in
// the middle and its help picture.
PageShell {
    id: page
    property var helpPictures: []
    property int helpIndex: 0

    helpPicture: helpPictures.length > 0 ? helpPictures[helpIndex] : ""
    muteVisible: false
    helpHidesMasterPanel: false

    Text {
        objectName: "placeholderTitle"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.verticalCenter: parent.verticalCenter
        // Centred on the whole page, as the shell's content starts below the bar.
        anchors.verticalCenterOffset: -page.contentTop / 2
        text: page.title
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(28)
    }
}
