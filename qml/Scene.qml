import QtQuick 2.12
import OutputTable 1.0
import QtQuick.Controls 2.12
import QtQml 2.12
import SVController 1.0
import OutputChannelModel 1.0
import InputLFEModel 1.0
import "common"
import "components"
import "../other/CorvaneConst.js" as PR

// The scene builder: the input-by-output mix grid of the current layout, with
// store and recall of the 30 scenes.
PageShell {
    id: scenePage
    objectName: "page_5"
    screenId: 5
    title: "Scene Builder"
    helpPicture: "scene_builder_help.png"

    readonly property int configuration: rootQML.outputConfig()
    readonly property bool evenConfiguration: OutputTable.isEvenConfiguration(configuration)
    property real zoom: 1.0
    // Cells whose level has been reported at least once.
    property int reportedCells: 0
    property int cellCount: 0
    property int highlightedCell: -1
    property var columnColors: []
    property var lfeValues: lfeModel.lfeValues
    readonly property var sceneNames: sceneNameModel.names
    property int currentScene: 1
    property var _pendingColors: []

    SceneModel { id: sceneModel }

    OutputChannelModel {
        configuration: ctrl.config
        id: rowModel
        objectPageName: "Scene Builder"
    }

    InputLFEModel {
        id: lfeModel
        onInputGroupChanged: {
            scenePage._pendingColors[channel] = grpId === 0 ? "#423c45" : PR.input_Body_color[grpId]
            Qt.callLater(scenePage._applyColors)
        }
    }

    function _applyColors() { columnColors = _pendingColors.slice() }

    SVController { id: writer }
    SVController {
        svPath: "\\this\\Config\\ScenePresets\\SV\\CurrentScenePreset\\f"
        onSvFloatValueChanged: scenePage.currentScene = Math.round(svFloatValue)
    }

    function write(path, value) {
        writer.setSVPathToSetData(path, String(value))
    }

    Component.onCompleted: {
        var colors = []
        for (var i = 0; i < 24; ++i)
            colors.push("white")
        _pendingColors = colors.slice()
        columnColors = colors
        sceneNameModel.bind()
    }

    Spinner {
        objectName: "sceneSpinner"
        anchors.centerIn: parent
        visible: !contentLoader.visible
    }

    Loader {
        id: contentLoader
        objectName: "sceneContentLoader"
        anchors.fill: parent
        asynchronous: true
        visible: status === Loader.Ready
        sourceComponent: contentComponent
    }

    Component {
        id: contentComponent
        Item {
            id: content
            readonly property real headingWidth: rootQML.dpX(130)
            readonly property real headingHeight: rootQML.dpY(110)
            readonly property real cellW: grid.width / 24 * scenePage.zoom
            readonly property real cellH: grid.height / 24 * scenePage.zoom
            readonly property var cells: sceneModel.contentModel()
            readonly property var columns: sceneModel.colModel()
            // Strip row -> first cell index, for the click lookup.
            readonly property var rowOfGridRow: {
                var map = []
                for (var i = 0; i < cells.length; i += 24)
                    for (var k = 0; k < cells[i].rowSpan; ++k)
                        map.push(cells[i].row)
                return map
            }

            Component.onCompleted: {
                scenePage.cellCount = cells.length
                rootQML.closeLoading()
            }

            Rectangle {
                id: topBar
                objectName: "sceneTopBar"
                width: parent.width
                height: rootQML.dpY(44)
                color: "#423c45"
                Row {
                    anchors.right: parent.right
                    anchors.rightMargin: rootQML.dpX(20)
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: rootQML.dpX(12)
                    CustomButton {
                        objectName: "recallSceneButton"
                        width: rootQML.dpX(100); height: rootQML.dpY(32)
                        checkedText: "RECALL"; uncheckedText: "RECALL"
                        setStateOnClick: false
                        onButtonClicked: sceneDialog.open("Recall")
                    }
                    CustomButton {
                        objectName: "storeSceneButton"
                        width: rootQML.dpX(100); height: rootQML.dpY(32)
                        checkedText: "STORE"; uncheckedText: "STORE"
                        setStateOnClick: false
                        onButtonClicked: sceneDialog.open("Store")
                    }
                }
            }

            // Column headings follow the grid's horizontal scroll.
            Item {
                id: columnHeadings
                x: content.headingWidth
                y: topBar.height
                width: grid.width
                height: content.headingHeight
                clip: true
                Repeater {
                    model: content.columns
                    Rectangle {
                        objectName: "sceneColumnHeading_" + index
                        x: index * content.cellW - grid.contentX
                        width: content.cellW
                        height: columnHeadings.height
                        color: scenePage.columnColors[index] || "white"
                        border.color: "#2a2a2e"
                        SVController { id: inputName; svPath: modelData.path }
                        Text {
                            objectName: "sceneColumnName_" + index
                            anchors.centerIn: parent
                            rotation: -90
                            width: columnHeadings.height - 4
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            color: "#e7e7e7"
                            font.pixelSize: rootQML.dpY(12) * Math.min(scenePage.zoom, 1.5)
                            text: scenePage.evenConfiguration && index === 23 ? "Talkback Mic." : inputName.svStringValue
                            textFormat: Text.PlainText
                        }
                    }
                }
            }

            // Row headings follow the grid's vertical scroll.
            Item {
                id: rowHeadings
                x: 0
                y: grid.y
                width: content.headingWidth
                height: grid.height
                clip: true
                Column {
                    y: -grid.contentY
                    Repeater {
                        model: rowModel
                        Rectangle {
                            objectName: "sceneRowHeading_" + index
                            width: rowHeadings.width * ColCount
                            height: content.cellH * RowCount
                            color: PR.output_Body_Color[OutputGroup]
                            border.color: "#2a2a2e"
                            Rectangle {
                                width: rootQML.dpX(6)
                                height: parent.height
                                color: PR.output_group_color[OutputGroup]
                            }
                            Text {
                                objectName: "sceneRowName_" + index
                                anchors.fill: parent
                                anchors.leftMargin: rootQML.dpX(10)
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                                color: PR.const_WHITE
                                font.pixelSize: rootQML.dpY(12)
                                text: ChannelName
                                textFormat: Text.PlainText
                            }
                        }
                    }
                }
            }

            Flickable {
                id: grid
                objectName: "sceneGrid"
                x: content.headingWidth
                y: topBar.height + content.headingHeight
                width: content.width - content.headingWidth - rootQML.dpX(8)
                height: content.height - y
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                contentWidth: width * scenePage.zoom
                contentHeight: height * scenePage.zoom
                ScrollBar.vertical: ScrollBar {}
                ScrollBar.horizontal: ScrollBar {}

                Repeater {
                    model: content.cells
                    Rectangle {
                        id: cell
                        objectName: "sceneCell_" + index
                        readonly property int column: index % 24
                        readonly property string cellState: modelData.isSub
                            ? (lfeModel.isLFEEnabled && Number(scenePage.lfeValues[column]) === 0 ? "DISABLED" : "ENABLED")
                            : (modelData.isTFInput ? "INVALID" : "ENABLED")
                        readonly property string levelText: Math.trunc(level.svFloatValue) === -120
                                                            ? "" : level.svFloatValue.toFixed(1)
                        property bool reported: false
                        x: column * content.cellW
                        y: modelData.gridRow * content.cellH
                        width: content.cellW
                        height: content.cellH * modelData.rowSpan
                        border.color: "#2a2a2e"
                        color: scenePage.highlightedCell === index ? PR.const_HIGHLIGHT
                               : cellState === "DISABLED" ? "#616161"
                               : cellState === "INVALID" ? "#757575"
                               : (scenePage.columnColors[column] || modelData.bgColor)
                        SVController {
                            id: level
                            svPath: modelData.path
                            onSvFloatValueChanged: {
                                if (!cell.reported) {
                                    cell.reported = true
                                    scenePage.reportedCells++
                                }
                            }
                        }
                        Text {
                            anchors.centerIn: parent
                            font.pixelSize: rootQML.dpY(10) * scenePage.zoom
                            color: cell.cellState === "DISABLED" ? "#616161"
                                   : cell.cellState === "INVALID" ? "#757575" : PR.const_WHITE
                            text: cell.levelText
                        }
                    }
                }

                // One click handler for the whole grid.
                MouseArea {
                    objectName: "sceneGridClicks"
                    width: grid.contentWidth
                    height: grid.contentHeight
                    onClicked: {
                        var col = Math.floor(mouse.x / content.cellW)
                        var gridRow = Math.floor(mouse.y / content.cellH)
                        if (col < 0 || col > 23 || gridRow < 0 || gridRow >= content.rowOfGridRow.length)
                            return
                        var index = content.rowOfGridRow[gridRow] * 24 + col
                        var item = findCell(index)
                        if (!item || item.cellState !== "ENABLED")
                            return
                        scenePage.highlightedCell = index
                        mixPopup.openFor(item, content.cells[index].path)
                    }
                    function findCell(index) {
                        for (var i = 0; i < grid.contentItem.children.length; ++i) {
                            var c = grid.contentItem.children[i]
                            if (c.objectName === "sceneCell_" + index)
                                return c
                        }
                        return null
                    }
                }
            }

            // Ctrl + wheel zooms; a plain wheel scrolls.
            MouseArea {
                anchors.fill: grid
                acceptedButtons: Qt.NoButton
                onWheel: {
                    if (!(wheel.modifiers & Qt.ControlModifier)) {
                        wheel.accepted = false
                        return
                    }
                    var step = wheel.angleDelta.y > 0 ? 1.0 : wheel.angleDelta.y < 0 ? -1.0 : 0
                    scenePage.zoom = Math.max(1.0, Math.min(3.0, scenePage.zoom + step))
                }
            }

            // Backdrop and mix-level popup.
            MouseArea {
                objectName: "mixPopupBackdrop"
                anchors.fill: parent
                visible: mixPopup.visible
                onClicked: mixPopup.close()
            }

            Rectangle {
                id: mixPopup
                objectName: "mixPopup"
                visible: false
                width: rootQML.dpX(100)
                height: rootQML.dpY(200)
                color: "#323236"
                border.color: "#acacad"
                property string path: ""

                function openFor(item, cellPath) {
                    var p = item.mapToItem(content, 0, 0)
                    var left = grid.x, right = grid.x + grid.width, bottom = grid.y + grid.height
                    var px = p.x + item.width / 2 - width / 2
                    if (px < left)
                        px = p.x
                    if (px + width > right)
                        px = right - width
                    var py = p.y + item.height
                    if (py + height > bottom)
                        py = p.y - height
                    x = px
                    y = py
                    path = cellPath
                    visible = true
                }
                function close() {
                    visible = false
                    path = ""
                }

                // Escape closes it as a click beside it does; a field being
                // edited in it goes back first.
                EscapeShortcut {
                    owner: mixPopup
                    onActivated: mixPopup.close()
                }

                MouseArea { anchors.fill: parent }
                SVController {
                    id: popupLevel
                    svPath: mixPopup.path !== "" ? mixPopup.path + "\\f" : ""
                }
                ListModel {
                    id: mixTable
                    ListElement { value: " 0"; percentage: "100"; symbol: " 0" }
                    ListElement { value: "-3"; percentage: "70"; symbol: "-3" }
                    ListElement { value: "-6"; percentage: "40"; symbol: "-6" }
                    ListElement { value: "-120"; percentage: "0"; symbol: "-∞" }
                }
                CustomSlider {
                    objectName: "mixSlider"
                    anchors.fill: parent
                    anchors.margins: rootQML.dpX(6)
                    visible: mixPopup.visible
                    linerVisible: false
                    linearLabellist: mixTable
                    labelVisible: false
                    buttonVisible: true
                    textInputVisible: true
                    intervalTime: 400
                    spinboxMin: -120
                    spinboxMax: 0
                    svValue: popupLevel.svFloatValue
                    onUpdateToDevice: {
                        popupLevel.write(String(newValue), "f")
                    }
                }
            }

            SceneListDialog {
                id: sceneDialog
                anchors.fill: parent
                names: scenePage.sceneNames
                currentScene: scenePage.currentScene
                onAccepted: {
                    if (mode === "Recall") {
                        rootQML.appBusyState = 1
                        scenePage.write("\\this\\Config\\ScenePresets\\SV\\RecallScenePreset\\f", slot)
                    } else {
                        if (pendingName !== "")
                            scenePage.write("\\this\\Config\\ScenePresets\\SV\\ScenePreset_" + slot + "\\$", pendingName)
                        rootQML.appBusyState = 1
                        scenePage.write("\\this\\Config\\ScenePresets\\SV\\StoreScenePreset\\f", slot)
                    }
                }
            }
        }
    }
}
