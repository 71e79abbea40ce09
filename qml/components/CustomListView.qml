import QtQuick 2.12
import QtQuick.Controls 2.12

// A list with a thin, always visible scroll bar. Rows are not flicked: the
// wheel and the scroll bar move the list; moved rows glide into place.
Item {
    id: wrapper

    property alias view: listView
    property alias model: listView.model
    property alias delegate: listView.delegate
    property alias section: listView.section
    property alias currentIndex: listView.currentIndex
    readonly property Item currentItem: listView.currentItem
    readonly property int count: listView.count
    property alias orientation: listView.orientation
    property alias boundsBehavior: listView.boundsBehavior
    property alias spacing: listView.spacing
    property alias highlight: listView.highlight
    property alias highlightFollowsCurrentItem: listView.highlightFollowsCurrentItem
    property alias highlightMoveDuration: listView.highlightMoveDuration
    property alias cacheBuffer: listView.cacheBuffer
    property alias header: listView.header
    property bool interactive: false

    property bool visibleScrollBar: true
    property color scrollHandleColor: "white"
    property color scrollBarColor: "#808080"
    property color scrollBorderColor: "transparent"

    signal flickStarted()
    signal flickEnded()
    signal movementStarted()
    signal movementEnded()

    function incrementCurrentIndex() { listView.incrementCurrentIndex() }
    function decrementCurrentIndex() { listView.decrementCurrentIndex() }
    function positionViewAtIndex(index, mode) { listView.positionViewAtIndex(index, mode) }
    function positionViewAtBeginning() { listView.positionViewAtBeginning() }
    function positionViewAtEnd() { listView.positionViewAtEnd() }

    ListView {
        id: listView
        objectName: "customListView"
        anchors.fill: parent
        anchors.rightMargin: wrapper.visibleScrollBar && wrapper.orientation === ListView.Vertical ? 10 : 0
        anchors.bottomMargin: wrapper.visibleScrollBar && wrapper.orientation === ListView.Horizontal ? 10 : 0
        clip: true
        interactive: wrapper.interactive
        maximumFlickVelocity: 0
        boundsBehavior: Flickable.StopAtBounds
        headerPositioning: ListView.OverlayHeader

        move: Transition { NumberAnimation { properties: "x,y"; duration: 200 } }
        moveDisplaced: Transition { NumberAnimation { properties: "x,y"; duration: 200 } }

        ScrollBar.vertical: ScrollBar {
            objectName: "customListScrollBar"
            parent: wrapper
            visible: wrapper.visibleScrollBar && listView.orientation === ListView.Vertical
            policy: ScrollBar.AlwaysOn
            x: wrapper.width - width
            width: 10
            height: wrapper.height
            padding: 0
            contentItem: Rectangle {
                implicitWidth: 10
                implicitHeight: 10
                radius: 5
                color: wrapper.scrollHandleColor
            }
            background: Rectangle {
                color: wrapper.scrollBarColor
                border.color: wrapper.scrollBorderColor
            }
        }
        ScrollBar.horizontal: ScrollBar {
            parent: wrapper
            visible: wrapper.visibleScrollBar && listView.orientation === ListView.Horizontal
            policy: ScrollBar.AlwaysOn
            y: wrapper.height - height
            width: wrapper.width
            height: 10
            padding: 0
            contentItem: Rectangle {
                implicitWidth: 10
                implicitHeight: 10
                radius: 5
                color: wrapper.scrollHandleColor
            }
            background: Rectangle {
                color: wrapper.scrollBarColor
                border.color: wrapper.scrollBorderColor
            }
        }

        onFlickStarted: wrapper.flickStarted()
        onFlickEnded: wrapper.flickEnded()
        onMovementStarted: wrapper.movementStarted()
        onMovementEnded: wrapper.movementEnded()
    }

    // Wheel scrolling while the list itself takes no drags.
    MouseArea {
        anchors.fill: listView
        acceptedButtons: Qt.NoButton
        enabled: !listView.interactive
        onWheel: {
            var vertical = listView.orientation === ListView.Vertical
            var delta = vertical ? wheel.angleDelta.y : (wheel.angleDelta.x !== 0 ? wheel.angleDelta.x
                                                                                 : wheel.angleDelta.y)
            var step = -delta / 120 * 40
            if (vertical) {
                var maxY = Math.max(listView.originY,
                                    listView.originY + listView.contentHeight - listView.height)
                listView.contentY = Math.min(maxY, Math.max(listView.originY, listView.contentY + step))
            } else {
                var maxX = Math.max(listView.originX,
                                    listView.originX + listView.contentWidth - listView.width)
                listView.contentX = Math.min(maxX, Math.max(listView.originX, listView.contentX + step))
            }
        }
    }
}
