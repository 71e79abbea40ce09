import QtQuick 2.12
import "../../other/CorvaneConst.js" as PR
import "../theme"
import "fields"

// Source picker of one input: an overlay over the page content with the seven
// sources, the eight channels of a bank and the bus-channel spin box. A choice
// emits inputSourceSelected(major, minor) and leaves the menu open.
Item {
    id: menu

    property real top_left_item_x: 0
    property real top_left_item_y: 0
    property real item_width: 0
    property real item_height: 0
    property real boxWidth: Theme.dpX(150)
    property real boxHeight: Theme.dpY(250)
    property string input_connector: ""
    property int input_connector_index: -1
    property int inputConnector_sub_index: -1
    property real isSRCEnabled: 1

    readonly property var sourceNames: ["Analog A", "Analog B", "Analog C", "AES A", "AES B", "AES C", "Ferrolink"]
    readonly property int busEntry: 6
    readonly property int busChannels: 256

    // Entry highlighted while the menu is open.
    property int selectedEntry: -1
    property bool channelListVisible: false
    property bool spinBoxVisible: false
    property int spinValue: 1

    signal inputSourceSelected(var major, var minor)

    anchors.fill: parent
    visible: false
    z: 100

    // The name of source entry index; records it and subIndex as the current source.
    function getName(index, subIndex) {
        input_connector_index = index
        inputConnector_sub_index = subIndex
        input_connector = index >= 0 && index < sourceNames.length ? sourceNames[index] : ""
        return input_connector
    }

    function open() {
        selectedEntry = input_connector_index
        channelListVisible = selectedEntry >= 0 && selectedEntry < busEntry
        spinBoxVisible = selectedEntry === busEntry
        spinValue = spinBoxVisible ? Math.max(1, inputConnector_sub_index) : 1
        visible = true
    }

    function close() {
        visible = false
        channelListVisible = false
        spinBoxVisible = false
        spinField.focus = false
    }

    function chooseEntry(index) {
        selectedEntry = index
        if (index < busEntry) {
            spinBoxVisible = false
            channelListVisible = true
            return
        }
        channelListVisible = false
        if (input_connector_index !== busEntry)
            spinValue = 1
        spinBoxVisible = true
        inputSourceSelected(busEntry, spinValue)
    }

    function emitSpin(text) {
        spinValue = text === "" ? 1 : parseInt(text, 10)
        inputSourceSelected(busEntry, String(spinValue))
    }

    readonly property real _boxX: top_left_item_x + item_width
    readonly property real _boxY: top_left_item_y + boxHeight > height ? top_left_item_y + item_height - boxHeight
                                                                        : top_left_item_y
    readonly property real _entryHeight: boxHeight / sourceNames.length

    // A click beside the box closes the menu, and so does Escape.
    MouseArea {
        objectName: "menuOverlay"
        anchors.fill: parent
        onClicked: menu.close()
    }
    EscapeShortcut {
        owner: menu
        onActivated: menu.close()
    }

    Rectangle {
        id: box
        objectName: "menuBox"
        x: menu._boxX
        y: menu._boxY
        width: menu.boxWidth
        height: menu.boxHeight
        color: PR.const_OFFWHITE

        MouseArea { anchors.fill: parent }

        Column {
            anchors.fill: parent
            Repeater {
                model: menu.sourceNames
                delegate: Rectangle {
                    objectName: "menuEntry" + index
                    width: box.width
                    height: menu._entryHeight
                    color: index === menu.selectedEntry ? PR.const_HIGHLIGHT : "transparent"
                    readonly property bool hasBadge: index === 5

                    Rectangle {
                        width: parent.width
                        height: 1
                        color: PR.const_DISABLE_GREY
                        visible: index > 0
                    }
                    Text {
                        x: Theme.dpX(10)
                        width: parent.width - x - arrow.width - Theme.dpX(6)
                        height: parent.hasBadge ? parent.height * 0.6 : parent.height
                        text: modelData
                        textFormat: Text.PlainText
                        color: PR.const_TEXT_COLOR_BLACK
                        font.pixelSize: Theme.dpY(13)
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "srcBadge"
                        visible: parent.hasBadge
                        x: Theme.dpX(10)
                        y: parent.height * 0.55
                        height: parent.height * 0.4
                        text: "SRC " + (menu.isSRCEnabled !== 0 ? "- On" : "- Off")
                        textFormat: Text.PlainText
                        color: menu.isSRCEnabled !== 0 ? "#7cab3f" : "#707071"
                        font.pixelSize: Theme.dpY(10)
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        id: arrow
                        anchors.right: parent.right
                        anchors.rightMargin: Theme.dpX(6)
                        height: parent.height
                        text: "\u25B8"
                        color: PR.const_TEXT_COLOR_LIGHTGREY
                        font.pixelSize: Theme.dpY(13)
                        verticalAlignment: Text.AlignVCenter
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: menu.chooseEntry(index)
                    }
                }
            }
        }
    }

    // Channels 1..8 of the chosen bank.
    Rectangle {
        objectName: "menuChannels"
        visible: menu.channelListVisible
        x: box.x + box.width
        y: box.y
        width: menu.boxWidth / 2
        height: menu.boxHeight
        color: PR.const_WHITE

        MouseArea { anchors.fill: parent }

        Column {
            anchors.fill: parent
            Repeater {
                model: 8
                delegate: Rectangle {
                    objectName: "menuChannel" + index
                    width: parent.width
                    height: menu.boxHeight / 8
                    color: menu.selectedEntry === menu.input_connector_index
                           && index === menu.inputConnector_sub_index ? PR.const_HIGHLIGHT : "transparent"
                    Text {
                        anchors.centerIn: parent
                        text: String(index + 1)
                        color: PR.const_TEXT_COLOR_BLACK
                        font.pixelSize: Theme.dpY(13)
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: menu.inputSourceSelected(menu.selectedEntry, index)
                    }
                }
            }
        }
    }

    // Bus channel 1..256.
    Rectangle {
        id: spin
        objectName: "menuSpinBox"
        visible: menu.spinBoxVisible
        x: box.x + box.width
        y: box.y + box.height - height
        width: menu.boxWidth * 0.8
        height: menu.boxHeight / 7
        color: PR.const_WHITE
        border.color: PR.const_DISABLE_GREY

        MouseArea { anchors.fill: parent }

        Rectangle {
            id: down
            objectName: "spinDown"
            width: parent.height
            height: parent.height
            color: downArea.pressed ? PR.const_HIGHLIGHT : PR.const_OFF_GREY
            Text { anchors.centerIn: parent; text: "-"; font.pixelSize: Theme.dpY(16); color: PR.const_TEXT_COLOR_BLACK }
            MouseArea {
                id: downArea
                anchors.fill: parent
                onClicked: {
                    if (menu.spinValue > 1) {
                        menu.spinValue = menu.spinValue - 1
                        menu.inputSourceSelected(menu.busEntry, menu.spinValue)
                    }
                }
            }
        }

        SVTextField {
            id: spinField
            objectName: "spinField"
            anchors.left: down.right
            anchors.right: up.left
            height: parent.height
            value: String(menu.spinValue)
            emptyValue: "1"
            minimum: 1
            maximum: menu.busChannels
            decimals: 0
            inputMethodHints: Qt.ImhDigitsOnly
            color: PR.const_TEXT_COLOR_BLACK
            font.pixelSize: Theme.dpY(13)
            horizontalAlignment: TextInput.AlignHCenter
            onCommitted: menu.emitSpin(text)
        }

        Rectangle {
            id: up
            objectName: "spinUp"
            anchors.right: parent.right
            width: parent.height
            height: parent.height
            color: upArea.pressed ? PR.const_HIGHLIGHT : PR.const_OFF_GREY
            Text { anchors.centerIn: parent; text: "+"; font.pixelSize: Theme.dpY(16); color: PR.const_TEXT_COLOR_BLACK }
            MouseArea {
                id: upArea
                anchors.fill: parent
                onClicked: {
                    if (menu.spinValue <= 0) {
                        menu.spinValue = 1
                        menu.inputSourceSelected(menu.busEntry, menu.spinValue)
                    } else if (menu.spinValue < menu.busChannels) {
                        menu.spinValue = menu.spinValue + 1
                        menu.inputSourceSelected(menu.busEntry, menu.spinValue)
                    }
                }
            }
        }
    }

    Connections {
        target: typeof cvViewLoader !== "undefined" ? cvViewLoader : null
        ignoreUnknownSignals: true
        function onMainAreaMouseClicked() { menu.close() }
    }
}
