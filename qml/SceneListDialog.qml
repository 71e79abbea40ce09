import QtQuick 2.12
import QtQuick.Controls 2.12
import "components"
import "components/fields"
import "theme"
import "../other/CorvaneConst.js" as PR

// The modal list of the 30 scene slots, for recall or for store under a name.
Item {
    id: dialog
    objectName: "sceneListDialog"
    visible: false

    property string mode: "Recall"
    property var names: []
    property int currentScene: 1
    property int selectedRow: 0
    // Per row: the name to store, empty while the row's name was not edited.
    property var pendingNames: []

    signal accepted(string mode, int slot, string pendingName)

    // Lives in the window's overlay, so it blocks and dims the whole window.
    property Item popupHost: Overlay.overlay
    property Item _home: null
    function _hostWhileShown() {
        if (visible && popupHost && parent !== popupHost) {
            _home = parent
            parent = popupHost
        } else if (!visible && _home) {
            parent = _home
            _home = null
        }
    }
    onVisibleChanged: _hostWhileShown()
    onPopupHostChanged: _hostWhileShown()
    anchors.fill: parent
    z: 100

    function open(newMode) {
        mode = newMode
        var pending = []
        for (var i = 0; i < 30; ++i) {
            pending.push("")
            // A name typed before the dialog last closed is not pending any more.
            var row = sceneRows.itemAt(i)
            if (row)
                row.nameField.revert()
        }
        pendingNames = pending
        selectedRow = Math.max(0, Math.min(29, dialog.currentScene - 1))
        visible = true
    }
    function close() {
        visible = false
    }
    function setPending(row, text) {
        var pending = pendingNames.slice()
        var trimmed = text.trim()
        pending[row] = trimmed !== "" ? trimmed : (names[row] || "")
        pendingNames = pending
    }

    // Escape answers as Cancel does, wherever the keyboard focus is.
    EscapeShortcut {
        owner: dialog
        modal: true
        onActivated: dialog.close()
    }

    MouseArea {
        anchors.fill: parent
        onWheel: wheel.accepted = true
    }
    Rectangle {
        anchors.fill: parent
        color: PR.const_BLACK_TRANSPARENT
    }

    Rectangle {
        id: box
        anchors.centerIn: parent
        width: Theme.dpX(460)
        height: Math.min(parent.height - Theme.dpY(20), Theme.dpY(560))
        color: "#323236"
        border.color: "#acacad"

        Text {
            id: heading
            objectName: "sceneListTitle"
            x: Theme.dpX(16)
            height: Theme.dpY(40)
            verticalAlignment: Text.AlignVCenter
            color: PR.const_HEADING_FONT_COLOR
            font.pixelSize: Theme.dpY(16)
            text: dialog.mode + " Scene"
        }
        Row {
            id: columnHeads
            y: heading.height
            x: Theme.dpX(16)
            height: Theme.dpY(24)
            Text { width: Theme.dpX(60); text: "Slot"; color: PR.const_SUBITEM_FONT_COLOR; font.pixelSize: Theme.dpY(12) }
            Text { text: "Scene Name"; color: PR.const_SUBITEM_FONT_COLOR; font.pixelSize: Theme.dpY(12) }
        }

        Flickable {
            id: rows
            x: Theme.dpX(16)
            y: columnHeads.y + columnHeads.height
            width: box.width - 2 * x
            height: box.height - y - Theme.dpY(60)
            clip: true
            contentHeight: rowColumn.height
            boundsBehavior: Flickable.StopAtBounds

            Column {
                id: rowColumn
                width: rows.width
                Repeater {
                    id: sceneRows
                    model: 30
                    Rectangle {
                        id: sceneRow
                        required property int index
                        objectName: "sceneRow_" + (sceneRow.index + 1)
                        width: rowColumn.width
                        height: Theme.dpY(30)
                        color: dialog.selectedRow === sceneRow.index ? PR.const_HIGHLIGHT : "#26262c"
                        readonly property string slotName: dialog.names[sceneRow.index] || ""
                        property alias nameField: nameField

                        MouseArea {
                            anchors.fill: parent
                            onPressed: dialog.selectedRow = sceneRow.index
                            onPositionChanged: function(mouse) {
                                var p = mapToItem(rowColumn, mouse.x, mouse.y)
                                var row = Math.floor(p.y / sceneRow.height)
                                if (row >= 0 && row < 30)
                                    dialog.selectedRow = row
                            }
                        }
                        Text {
                            x: Theme.dpX(8)
                            width: Theme.dpX(52)
                            height: parent.height
                            verticalAlignment: Text.AlignVCenter
                            color: PR.const_WHITE
                            font.pixelSize: Theme.dpY(13)
                            text: sceneRow.index + 1
                        }
                        Text {
                            objectName: "sceneLabel_" + (sceneRow.index + 1)
                            x: Theme.dpX(60)
                            width: parent.width - x - Theme.dpX(8)
                            height: parent.height
                            elide: Text.ElideRight
                            visible: dialog.mode === "Recall"
                            verticalAlignment: Text.AlignVCenter
                            color: PR.const_WHITE
                            font.pixelSize: Theme.dpY(13)
                            text: sceneRow.slotName !== "" ? sceneRow.slotName : "Scene Name"
                            textFormat: Text.PlainText
                        }
                        Rectangle {
                            x: Theme.dpX(60)
                            width: parent.width - x - Theme.dpX(8)
                            height: parent.height - 4
                            anchors.verticalCenter: parent.verticalCenter
                            visible: dialog.mode === "Store"
                            color: Theme.fieldColor
                            NameField {
                                id: nameField
                                objectName: "sceneNameField_" + (sceneRow.index + 1)
                                anchors.fill: parent
                                anchors.leftMargin: Theme.dpX(4)
                                anchors.rightMargin: Theme.dpX(4)
                                enabled: parent.visible
                                maximumLength: 24
                                font.pixelSize: Theme.dpY(13)
                                value: sceneRow.slotName
                                // Editing a row's name selects that row.
                                onActiveFocusChanged: {
                                    if (activeFocus)
                                        dialog.selectedRow = sceneRow.index
                                }
                                onTextEdited: dialog.setPending(sceneRow.index, nameField.text)
                                onCommitted: function(text) { dialog.setPending(sceneRow.index, text) }
                            }
                        }
                    }
                }
            }
        }

        Row {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.dpX(14)
            spacing: Theme.dpX(12)
            CustomButton {
                objectName: "sceneListCancel"
                width: Theme.dpX(100); height: Theme.dpY(32)
                checkedText: "Cancel"; uncheckedText: "Cancel"
                setStateOnClick: false
                onButtonClicked: dialog.close()
            }
            CustomButton {
                objectName: "sceneListOk"
                width: Theme.dpX(100); height: Theme.dpY(32)
                checkedText: "OK"; uncheckedText: "OK"
                setStateOnClick: false
                onButtonClicked: {
                    var row = dialog.selectedRow
                    var pending = dialog.mode === "Store" ? (dialog.pendingNames[row] || "") : ""
                    dialog.close()
                    dialog.accepted(dialog.mode, row + 1, pending)
                }
            }
        }
    }
}
