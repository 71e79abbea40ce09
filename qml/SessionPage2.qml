import QtQuick 2.12
import SVController 1.0
import "common"
import "components"
import "../other/CorvaneConst.js" as PR

// The 30 scene slots: a click recalls a scene, press and hold then drag moves
// it to another slot (sceneMove recalls it at its new slot when done).
Item {
    id: page
    property var host: null
    property Item rootobject: null

    readonly property int sceneCount: 30
    property int currentCell: rootQML.sceneId - 1
    property bool dragging: false
    property int sourceSlot: -1
    property int destinationSlot: -1
    // Taken when the drop happens; the dialog's "Yes" uses these.
    property int moveSource: -1
    property int moveDestination: -1

    function resetDrag() {
        dragging = false
        sourceSlot = -1
        destinationSlot = -1
        dragProxy.visible = false
    }

    function drop() {
        var source = sourceSlot
        var destination = destinationSlot
        dragging = false
        dragProxy.visible = false
        if (source < 0 || destination < 0 || destination === source) {
            resetDrag()
            return
        }
        moveSource = source
        moveDestination = destination
        reorderDialog.show()
    }

    function confirmMove() {
        reorderDialog.close()
        if (sceneMove.start(moveSource + 1, moveDestination + 1)) {
            busyDialog.show()
            rootQML.appBusyState = 1
            busyDialog.closeAfter3Sec()
        }
        resetDrag()
    }

    Component.onCompleted: sceneNameModel.bind()

    Connections {
        target: rootQML
        function onCurrentSceneIndex(id) {
            console.log("onCurrentSceneIndex - " + id)
            page.currentCell = id - 1
        }
    }

    SVController {
        id: recall
        svPath: "\\this\\Config\\ScenePresets\\SV\\RecallScenePreset\\f"
    }

    Image {
        anchors.fill: parent
        source: "../images/BG.png"
        fillMode: Image.Stretch
    }

    Text {
        id: heading
        x: grid.x
        y: rootQML.dpY(8)
        text: "Scenes"
        color: PR.const_OFFWHITE
        font.pixelSize: rootQML.dpY(14)
    }

    Item {
        id: grid
        objectName: "sceneGrid"
        anchors.left: parent.left
        anchors.leftMargin: rootQML.dpX(12)
        anchors.right: panel.left
        anchors.rightMargin: rootQML.dpX(12)
        anchors.top: heading.bottom
        anchors.topMargin: rootQML.dpY(8)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: rootQML.dpY(30)

        readonly property int rows: 10
        readonly property real cellWidth: width / 3
        readonly property real cellHeight: height / rows

        function cellAt(x, y) {
            if (x < 0 || y < 0 || x >= width || y >= height)
                return -1
            return Math.floor(x / cellWidth) * rows + Math.floor(y / cellHeight)
        }

        Repeater {
            model: sceneNameModel
            delegate: Rectangle {
                id: cell
                objectName: "sceneCell" + index
                x: Math.floor(index / grid.rows) * grid.cellWidth
                y: (index % grid.rows) * grid.cellHeight
                width: grid.cellWidth - rootQML.dpX(6)
                height: grid.cellHeight - rootQML.dpY(4)
                color: page.destinationSlot < 0 ? (index === page.currentCell ? PR.const_GRAY : "transparent")
                                                : (index === page.destinationSlot ? PR.const_HIGHLIGHT : "transparent")
                border.color: "#3a3a3e"
                border.width: 1
                readonly property string sceneName: model.name
                Text {
                    id: slotNumber
                    x: rootQML.dpX(6)
                    width: rootQML.dpX(24)
                    anchors.verticalCenter: parent.verticalCenter
                    text: index + 1
                    color: "#7f7f7f"
                    font.pixelSize: rootQML.dpY(13)
                }
                Rectangle {
                    id: marker
                    anchors.left: slotNumber.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: rootQML.dpX(4)
                    height: parent.height * 0.6
                    color: index === page.currentCell ? PR.const_SUBITEM_SELECTION_COLOR : PR.const_LIGHTGREY
                }
                Text {
                    objectName: "sceneName" + index
                    anchors.left: marker.right
                    anchors.leftMargin: rootQML.dpX(8)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: cell.sceneName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: PR.const_OFFWHITE
                    font.pixelSize: rootQML.dpY(13)
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        page.currentCell = index
                        recall.write(String(index + 1))
                    }
                    onPressAndHold: {
                        page.resetDrag()
                        page.sourceSlot = index
                        page.destinationSlot = index
                        dragProxy.text = cell.sceneName
                        var p = cell.mapToItem(page, 0, 0)
                        dragProxy.x = p.x
                        dragProxy.y = p.y - rootQML.dpY(8)
                        dragProxy.width = cell.width
                        dragProxy.height = cell.height
                        dragProxy.visible = true
                        page.dragging = true
                    }
                    onPositionChanged: {
                        if (!page.dragging)
                            return
                        var p = mapToItem(page, mouse.x, mouse.y)
                        dragProxy.x = p.x - dragProxy.width / 2
                        dragProxy.y = p.y - dragProxy.height / 2 - rootQML.dpY(8)
                        var g = mapToItem(grid, mouse.x, mouse.y)
                        page.destinationSlot = grid.cellAt(g.x, g.y)
                    }
                    onReleased: {
                        if (page.dragging)
                            page.drop()
                    }
                    onCanceled: page.resetDrag()
                }
            }
        }
    }

    Rectangle {
        id: dragProxy
        objectName: "sceneDragProxy"
        property alias text: proxyText.text
        visible: false
        color: "#3e5813"
        opacity: 0.9
        z: 5
        Text {
            id: proxyText
            anchors.centerIn: parent
            textFormat: Text.PlainText
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(13)
        }
    }

    Rectangle {
        id: panel
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: parent.width * 0.25
        color: PR.const_MID_GREY
        MasterPanelContent {
            objectName: "scenesMasterPanel"
            anchors.fill: parent
            showSettings: true
            showAux: page.host ? page.host.evenConfiguration : false
            showTalkback: page.host ? page.host.evenConfiguration : false
            onSettingsRequested: page.host.openSettings()
            onAuxRequested: page.host.openAux()
        }
    }

    CustomDialog {
        id: reorderDialog
        objectName: "sceneReorderDialog"
        anchors.fill: parent
        visible: false
        headingText: "Scene Reorder"
        messageText: "This action will reorder the scenes.Are you sure?"
        showYes: true
        showCancel: true
        showWarningImage: false
        onYesButtonPressed: page.confirmMove()
        onCancelButtonPressed: {
            page.resetDrag()
            reorderDialog.close()
        }
    }

    CustomDialog {
        id: busyDialog
        objectName: "sceneReorderBusyDialog"
        anchors.fill: parent
        visible: false
        messageText: "Scene reordering ..."
        showLoadingAnimation: true
        minimumTimer: 2000
    }
}
