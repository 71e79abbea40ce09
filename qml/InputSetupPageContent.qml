import QtQuick 2.12
import QtQuick.Controls 2.12
import SVController 1.0
import InputSetupModel 1.0
import "components"
import "components/fields"
import "../other/CorvaneConst.js" as PR

// The 24 inputs: source, group, name, LFE mark, trim and level of each.
Item {
    id: contentGrid
    objectName: "inputSetupContent"

    readonly property int inputRows: 24
    // Column widths as fractions of the row.
    readonly property var columns: [0.07, 0.15, 0.12, 0.19, 0.11, 0.16, 0.20]
    readonly property var titles: ["Channel", "Input Connector", "Input Group", "Input Name", "Input LFE",
                                   "Input Trim (dB)", "Input Level"]
    readonly property var groupEntries: ["--", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"]
    readonly property var sourceNames: ["Analog A", "Analog B", "Analog C", "AES A", "AES B", "AES C", "Ferrolink"]

    function columnX(c) {
        var x = 0
        for (var i = 0; i < c; ++i)
            x += columns[i] * width
        return x
    }

    // Bank 0..5 and channel 1..8 for 1..48, the bus (6) and channel 1..256 for 49..304.
    function sourceOf(value) {
        if (value >= 1 && value <= 48)
            return { major: Math.floor((value - 1) / 8), minor: (value - 1) % 8 + 1 }
        if (value >= 49 && value <= 304)
            return { major: 6, minor: value - 48 }
        return { major: -1, minor: -1 }
    }

    function connectorLabel(value) {
        var s = sourceOf(value)
        return s.major < 0 ? "" : sourceNames[s.major] + " - " + s.minor
    }

    function connectorValue(major, minor) {
        return major === 6 ? parseInt(minor, 10) + 48 : major * 8 + minor + 1
    }

    function levelText(level) {
        return parseInt(level, 10) < -80 ? "-" : level + " dBFS"
    }

    InputSetupModel {
        configuration: ctrl.config
        id: inputModel
        objectName: "inputSetupModel"
    }

    Component.onCompleted: rootQML.closeLoading()

    Rectangle {
        id: header
        objectName: "inputHeader"
        width: parent.width
        height: rootQML.dpY(40)
        color: "#282828"
        Repeater {
            model: contentGrid.titles
            delegate: Text {
                x: contentGrid.columnX(index)
                width: contentGrid.columns[index] * header.width
                height: header.height
                text: modelData
                textFormat: Text.PlainText
                color: PR.const_HEADING_FONT_COLOR
                font.pixelSize: rootQML.dpY(13)
                fontSizeMode: Text.Fit
                minimumPixelSize: rootQML.dpY(8)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }

    ListView {
        id: list
        objectName: "inputList"
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        interactive: false
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        model: inputModel

        delegate: Item {
            id: row
            objectName: "inputRow" + index
            width: list.width
            height: list.height / contentGrid.inputRows

            readonly property int rowIndex: index
            readonly property bool valid: model.Valid !== 0
            readonly property int group: model.InputGroup >= 0 && model.InputGroup <= PR.const_INPUT_OUTPUT_GROUP_COUNT
                                         ? model.InputGroup : 0
            readonly property bool grouped: valid && group > 0
            readonly property var source: contentGrid.sourceOf(model.Connector)

            function cellX(c) { return contentGrid.columnX(c) }
            function cellWidth(c) { return contentGrid.columns[c] * row.width }

            Rectangle {
                anchors.fill: parent
                color: row.grouped ? PR.input_Body_color[row.group] : "transparent"
            }
            // A line of a pixel, at a place the page's scale may make
            // fractional: see-through, so that the software scene graph
            // repaints what lies under it (opaque, it counts as covering a
            // pixel row it may leave unpainted, and a hint gone stays there).
            Rectangle {
                width: parent.width
                height: 1
                color: PR.const_CONTROL_LINE_DEVIDER
                opacity: 0.99
            }
            Rectangle {
                objectName: "groupStrip" + index
                width: 4
                height: parent.height
                color: row.grouped ? PR.input_group_color[row.group] : "transparent"
            }

            Text {
                x: row.cellX(0)
                width: row.cellWidth(0)
                height: row.height
                text: String(index + 1)
                color: "#7f7f7f"
                font.pixelSize: rootQML.dpY(12)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }

            CustomButton {
                id: connectorButton
                objectName: "connectorButton" + index
                x: row.cellX(1)
                width: row.cellWidth(1)
                height: row.height
                size_percentage: 85
                setStateOnClick: false
                checked: menu.visible
                fontColor: PR.const_TEXT_COLOR_LIGHTGREY
                checkedBGColor: PR.const_HIGHLIGHT
                uncheckedBGColor: PR.const_LIGHTGREY
                pressedBGColor: row.valid ? "#747477" : PR.const_LIGHTGREY
                pixelSize: rootQML.dpY(12)
                checkedFontWeight: Font.Normal
                checkedText: uncheckedText
                uncheckedText: row.valid ? contentGrid.connectorLabel(model.Connector) : "Talkback Mic"
                onButtonClicked: {
                    if (!row.valid)
                        return
                    var p = connectorButton.mapToItem(contentGrid, 0, 0)
                    menu.top_left_item_x = p.x
                    menu.top_left_item_y = p.y
                    menu.item_width = connectorButton.width
                    menu.item_height = connectorButton.height
                    menu.getName(row.source.major, row.source.major === 6 ? row.source.minor : row.source.minor - 1)
                    menu.open()
                }
            }

            SVController {
                id: srcBinding
                svPath: "\\this\\Config\\IOManager\\SV\\SRC\\f"
            }

            CustomMenu {
                id: menu
                objectName: "sourceMenu" + index
                parent: contentGrid
                isSRCEnabled: srcBinding.svFloatValue
                onInputSourceSelected: inputModel.setConnector(row.rowIndex, contentGrid.connectorValue(major, minor))
            }

            // Keeps an open menu on the input's current source.
            onSourceChanged: {
                if (menu.visible)
                    menu.getName(source.major, source.major === 6 ? source.minor : source.minor - 1)
            }

            Loader {
                objectName: "groupLoader" + index
                x: row.cellX(2) + row.cellWidth(2) * 0.1
                y: row.height * 0.1
                width: row.cellWidth(2) * 0.8
                height: row.height * 0.8
                asynchronous: true
                visible: row.valid && status === Loader.Ready
                sourceComponent: CustomComboBox {
                    objectName: "groupCombo" + row.rowIndex
                    popupHost: contentGrid
                    comboBoxModel: contentGrid.groupEntries
                    index: row.group
                    textSize: dpY(11)
                    onSelectedIndex: inputModel.setGroup(row.rowIndex, index)
                }
            }

            Rectangle {
                x: row.cellX(3) + rootQML.dpX(6)
                y: row.height * 0.12
                width: row.cellWidth(3) - rootQML.dpX(12)
                height: row.height * 0.76
                color: "#5b5b5b"
                visible: row.valid
                NameField {
                    id: nameField
                    objectName: "nameField" + index
                    anchors.fill: parent
                    anchors.leftMargin: rootQML.dpX(4)
                    anchors.rightMargin: rootQML.dpX(4)
                    value: model.ChannelName
                    maximumLength: 15
                    font.pixelSize: rootQML.dpY(12)
                    onCommitted: {
                        if (row.valid)
                            inputModel.setChannelName(row.rowIndex, text)
                    }
                }
            }

            CheckBox {
                id: lfeBox
                objectName: "lfeBox" + index
                x: row.cellX(4) + (row.cellWidth(4) - width) / 2
                y: (row.height - height) / 2
                width: Math.round(row.height * 0.64)
                height: width
                padding: 0
                visible: row.valid
                // The box never changes itself (nextCheckState).
                checked: lfeState.held
                nextCheckState: function() { return checkState }
                onClicked: lfeState.press()
                SVToggle {
                    id: lfeState
                    held: model.IsLFE !== 0
                    onRequested: function(value) { inputModel.setLFE(row.rowIndex, value ? 1 : 0) }
                }
                // One small box a row: dark and empty when off, green with a mark when on.
                // The frame is the box's own colour around a face inset by a pixel and a
                // half: a thin border drawn scaled down (a window smaller than the
                // design) can fall between pixels and lose an edge.
                indicator: Rectangle {
                    anchors.fill: parent
                    radius: 2
                    color: lfeBox.checked ? PR.const_HIGHLIGHT : "#9a9a9c"
                    Rectangle {
                        anchors.fill: parent
                        anchors.margins: 1.5
                        radius: 1
                        color: lfeBox.checked ? PR.const_HIGHLIGHT : "#3a3a3d"
                    }
                    // The focus mark, as every Tab stop shows one: Space here toggles.
                    Rectangle {
                        objectName: "lfeFocusMark" + index
                        anchors.fill: parent
                        anchors.margins: -rootQML.dpX(3)
                        visible: lfeBox.activeFocus
                        color: "transparent"
                        radius: 3
                        border.color: PR.const_OFFWHITE
                        border.width: 2
                    }
                    Text {
                        anchors.centerIn: parent
                        visible: lfeBox.checked
                        text: "\u2713"
                        color: "#26262c"
                        font.pixelSize: parent.height * 0.8
                        font.bold: true
                    }
                }
                contentItem: Item {}
            }

            Rectangle {
                x: row.cellX(5) + row.cellWidth(5) * 0.2
                y: row.height * 0.12
                width: row.cellWidth(5) * 0.6
                height: row.height * 0.76
                color: "#5b5b5b"
                visible: row.valid
                SVTextField {
                    id: trimField
                    objectName: "trimField" + index
                    anchors.fill: parent
                    value: Number(model.Trim).toFixed(1)
                    // An empty trim is the lowest.
                    emptyValue: "-120"
                    minimum: -120
                    maximum: 12
                    font.pixelSize: rootQML.dpY(12)
                    horizontalAlignment: TextInput.AlignHCenter
                    onCommitted: {
                        if (row.valid)
                            inputModel.setTrim(row.rowIndex, text)
                    }
                }
            }

            Text {
                objectName: "levelText" + index
                x: row.cellX(6)
                width: row.cellWidth(6)
                height: row.height
                visible: row.valid
                text: contentGrid.levelText(model.LevelValue)
                color: PR.const_LIGHTGREY
                font.pixelSize: rootQML.dpY(12)
                fontSizeMode: Text.Fit
                minimumPixelSize: rootQML.dpY(8)
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
