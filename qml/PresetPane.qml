import QtQuick 2.12
import "components"
import "theme"
import "../other/CorvaneConst.js" as PR

// One side of the store and recall page: a heading, the list of profiles
// (with their slot numbers on the processor side) and three buttons.
Column {
    id: pane
    spacing: Theme.dpY(12)

    property string heading: ""
    property string listName: ""
    property string rowName: ""
    property bool showSlot: false
    property var model
    property int currentRow: -1
    // { name, text, enabled } per button.
    property var buttons: []

    signal rowClicked(int row)
    signal buttonClicked(string name)

    Text {
        text: pane.heading
        textFormat: Text.PlainText
        color: PR.const_HEADING_FONT_COLOR
        font.pixelSize: Theme.dpY(16)
    }

    Rectangle {
        width: pane.width
        height: pane.height - y - buttonRow.height - pane.spacing
        color: "#26262c"
        border.color: PR.const_BODY_DIVER_COLOR

        Row {
            id: columnHeads
            x: Theme.dpX(10)
            height: Theme.dpY(28)
            Text {
                visible: pane.showSlot
                width: Theme.dpX(60)
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: "Slot"
                color: PR.const_SUBITEM_FONT_COLOR
                font.pixelSize: Theme.dpY(13)
            }
            Text {
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: "Name"
                color: PR.const_SUBITEM_FONT_COLOR
                font.pixelSize: Theme.dpY(13)
            }
        }

        CustomListView {
            id: list
            objectName: pane.listName
            anchors.fill: parent
            anchors.topMargin: columnHeads.height
            anchors.margins: 1
            model: pane.model
            currentIndex: pane.currentRow
            delegate: Rectangle {
                id: row
                objectName: pane.rowName + index
                required property int index
                required property var model
                width: list.width - 10
                height: Theme.dpY(30)
                color: index === pane.currentRow ? PR.const_HIGHLIGHT : "transparent"
                readonly property color textColor: index === pane.currentRow ? PR.const_BLACK : PR.const_WHITE
                Text {
                    visible: pane.showSlot
                    x: Theme.dpX(10)
                    width: Theme.dpX(60)
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: row.index + 1
                    color: row.textColor
                    font.pixelSize: Theme.dpY(14)
                }
                Text {
                    objectName: pane.rowName + "name_" + row.index
                    x: pane.showSlot ? Theme.dpX(70) : Theme.dpX(10)
                    width: parent.width - x
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: row.model.ModelPresetName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: row.textColor
                    font.pixelSize: Theme.dpY(14)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: pane.rowClicked(row.index)
                }
            }
        }
    }

    Row {
        id: buttonRow
        spacing: Theme.dpX(10)
        height: Theme.dpY(40)
        Repeater {
            model: pane.buttons
            CustomButton {
                required property var modelData
                objectName: modelData.name
                width: (pane.width - 2 * buttonRow.spacing) / 3
                height: buttonRow.height
                size_percentage: 100
                setStateOnClick: false
                uncheckedText: modelData.text
                enabled: modelData.enabled
                opacity: enabled ? 1 : 0.4
                radius: 3
                onButtonClicked: pane.buttonClicked(modelData.name)
            }
        }
    }
}
