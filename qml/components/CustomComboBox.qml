import QtQuick 2.12
import QtQuick.Controls 2.12
import "../theme"

// Closed box plus a list that floats over `popupHost` (the owner's page, or the
// window's overlay when the owner names none). Choosing
// a row only emits selectedIndex(row): the box shows the new entry once the
// owner changes `index`.
Item {
    id: combo

    property var comboBoxModel: []
    property int index: -1
    property Item popupHost: Overlay.overlay
    property bool isSelectable: true
    property real textSize: Theme.dpY(12)
    property real scaleFactor: 1
    property var parentRect
    property color scrollBarColor: "#808080"
    property color scrollHandleColor: "white"
    property color scrollBorderColor: "transparent"

    readonly property bool listOpen: popup.opened

    signal selectedIndex(int index)

    readonly property int _count: comboBoxModel ? comboBoxModel.length : 0
    readonly property string _shownText: index >= 0 && index < _count ? String(comboBoxModel[index]) : ""
    property real _maxListHeight: -1

    function _fixMaxListHeight() {
        if (!popupHost || height <= 0)
            return
        var h = popupHost.height - height
        h = h - (h % height) - height / 2
        _maxListHeight = h / 2
    }

    function openList() {
        if (!isSelectable || !popupHost || _count === 0)
            return
        if (_maxListHeight < 0)
            _fixMaxListHeight()
        var listHeight = Math.min(_count * height, Math.max(height, _maxListHeight))
        var p = combo.mapToItem(popupHost, 0, 0)
        popup.x = p.x
        popup.width = width
        popup.height = listHeight
        if (p.y + height + listHeight <= popupHost.height)
            popup.y = p.y + height
        else
            popup.y = Math.max(0, p.y - listHeight)
        popup.open()
    }

    function closeList() {
        popup.close()
    }

    Component.onCompleted: _fixMaxListHeight()

    Rectangle {
        anchors.fill: parent
        color: combo.enabled ? "#f0f0f0" : "#5b5b5b"
        radius: 3
    }

    // Border and arrow; the arrow cell keeps its width.
    BorderImage {
        anchors.fill: parent
        visible: combo.isSelectable
        source: "../../images/ComboBoxBackground.png"
        border { left: 4; top: 4; right: 37; bottom: 4 }
    }

    Text {
        objectName: "comboText"
        anchors.fill: parent
        anchors.leftMargin: Theme.dpX(6)
        anchors.rightMargin: combo.isSelectable ? 40 : Theme.dpX(6)
        text: combo._shownText
        textFormat: Text.PlainText
        color: combo.enabled ? "#202020" : "#bbbbbb"
        font.pixelSize: Math.max(1, combo.textSize * combo.scaleFactor)
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    MouseArea {
        objectName: "comboMouseArea"
        anchors.fill: parent
        enabled: combo.isSelectable
        onClicked: combo.openList()
    }

    EscapeShortcut {
        owner: popup
        onActivated: popup.close()
    }

    Popup {
        id: popup
        objectName: "comboPopup"
        parent: combo.popupHost
        padding: 0
        modal: false
        focus: true
        // Escape closes it through EscapeShortcut (below), so a dialog over it takes the key first.
        closePolicy: Popup.CloseOnPressOutside

        background: Rectangle {
            color: "#f0f0f0"
            border.color: "#808080"
        }

        contentItem: ListView {
            id: list
            objectName: "comboList"
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: popup.visible ? combo._count : 0
            currentIndex: combo.index
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                width: Theme.dpX(6)
                contentItem: Rectangle { color: combo.scrollHandleColor; radius: width / 2 }
                background: Rectangle { color: combo.scrollBarColor; border.color: combo.scrollBorderColor }
            }
            delegate: Rectangle {
                objectName: "comboRow" + index
                width: list.width
                height: combo.height
                color: index === combo.index ? "#b7d77e" : "#f0f0f0"
                Text {
                    anchors.fill: parent
                    anchors.leftMargin: Theme.dpX(6)
                    text: String(combo.comboBoxModel[index])
                    textFormat: Text.PlainText
                    color: "#202020"
                    font.pixelSize: Math.max(1, combo.textSize * combo.scaleFactor)
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        combo.selectedIndex(index)
                        popup.close()
                    }
                }
            }
        }

        onOpened: {
            if (combo.index >= 0 && combo.index < combo._count)
                list.positionViewAtIndex(combo.index, ListView.Center)
        }
    }

    Connections {
        target: typeof cvViewLoader !== "undefined" ? cvViewLoader : null
        ignoreUnknownSignals: true
        function onMainAreaMouseClicked() { popup.close() }
    }

    Connections {
        target: combo.popupHost
        function onWidthChanged() { popup.close() }
        function onHeightChanged() { popup.close() }
    }
}
