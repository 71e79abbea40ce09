import QtQuick 2.12
import QtQuick.Controls 2.12
import "../theme"
import "../../other/CorvaneConst.js" as PR

// A page made of two pages side by side: one file per page under qml/, a
// subtitle and a help picture each, and the page dots at the bottom.
PageShell {
    id: host

    property string baseTitle: ""
    property var files: []
    property var subtitles: []
    property var helpPictures: []
    // Prefix of the object names: <prefix>Swipe, <prefix>Page_<n>, <prefix>Indicator.
    property string namePrefix: "pages"
    property alias currentIndex: swipe.currentIndex
    readonly property Item currentPage: swipe.currentItem ? swipe.currentItem.page : null

    title: baseTitle + (subtitles.length > swipe.currentIndex ? subtitles[swipe.currentIndex] : "")
    helpPicture: helpPictures.length > swipe.currentIndex ? helpPictures[swipe.currentIndex] : ""

    // The page at this index, once loaded.
    function pageAt(index) {
        var slot = swipe.itemAt(index)
        return slot ? slot.page : null
    }

    SwipeView {
        id: swipe
        objectName: host.namePrefix + "Swipe"
        anchors.fill: parent
        anchors.bottomMargin: indicator.height
        currentIndex: 0
        clip: true
        interactive: false
        // The view is no Tab stop, and only the page shown has stops.
        activeFocusOnTab: false

        SwipeSlot { slotIndex: 0 }
        SwipeSlot { slotIndex: 1 }
    }

    // One page of the swipe view with its bottom bar.
    component SwipeSlot: Item {
        id: slot
        property int slotIndex: 0
        enabled: SwipeView.isCurrentItem
        readonly property Item page: optional.page
        OptionalPage {
            id: optional
            objectName: host.namePrefix + "Page_" + slot.slotIndex
            anchors.fill: parent
            anchors.bottomMargin: Theme.dpY(23)
            source: Qt.resolvedUrl("../" + host.files[slot.slotIndex])
            parentArea: host
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Theme.dpY(23)
            color: "#2b2b2f"
        }
    }

    PageIndicator {
        id: indicator
        objectName: host.namePrefix + "Indicator"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        count: swipe.count
        currentIndex: swipe.currentIndex
        interactive: host.menuEnabled
        onCurrentIndexChanged: swipe.currentIndex = currentIndex
        delegate: Rectangle {
            required property int index
            objectName: host.namePrefix + "Dot_" + index
            implicitWidth: 14
            implicitHeight: 14
            radius: width / 2
            color: index === indicator.currentIndex ? PR.const_HIGHLIGHT : "#525255"
        }
    }
}
