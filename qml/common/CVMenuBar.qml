import QtQuick 2.12
import Sorellan24.roletype 1.0
import Sorellan24.sceeenid 1.0
import "../../other/CorvaneConst.js" as PR
import "../components"

// The navigation menu that slides over a page; an engineer sees two entries.
Item {
    id: menu
    objectName: "cvMenuBar"
    anchors.fill: parent
    visible: false
    z: 90

    property int screenId: -1
    property int role: RoleType.noRole
    property int highlighted: -1

    readonly property var entries: ScreenIds.menuEntries(true)
    readonly property var shownEntries: ScreenIds.menuEntries(role === RoleType.admin)

    function rowOfScreen() {
        for (var i = 0; i < entries.length; ++i) {
            if (entries[i].page === screenId)
                return i
        }
        return -1
    }

    onScreenIdChanged: highlighted = rowOfScreen()
    Component.onCompleted: highlighted = rowOfScreen()

    Connections {
        target: rootQML
        function onOverlayOpened(state) {
            if (state)
                menu.visible = false
        }
    }

    Timer {
        id: restoreTimer
        interval: 3000
        onTriggered: menu.highlighted = menu.rowOfScreen()
    }

    MouseArea {
        anchors.fill: parent
        onClicked: menu.visible = false
    }

    // Escape closes it, wherever the keyboard focus is.
    EscapeShortcut {
        owner: menu
        onActivated: menu.visible = false
    }

    Rectangle {
        objectName: "menuDimLayer"
        anchors.left: pane.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        color: "black"
        opacity: 0.6
    }

    Item {
        id: pane
        width: 300
        height: parent.height
        MouseArea { anchors.fill: parent }

        Rectangle {
            anchors.fill: list
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#423c45" }
                GradientStop { position: 1.0; color: "#2a2831" }
            }
        }

        ListView {
            id: list
            objectName: "menuList"
            anchors.top: parent.top
            anchors.topMargin: PR.const_CV_COMMON_STATUS_BAR_HEIGHT
            anchors.bottom: parent.bottom
            width: parent.width
            interactive: false
            model: menu.shownEntries
            delegate: Column {
                width: list.width
                readonly property bool firstOfSection: index === 0
                                                      || menu.shownEntries[index - 1].section !== modelData.section
                Item {
                    width: list.width
                    height: rootQML.dpY(40)
                    visible: parent.firstOfSection
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: rootQML.dpX(12)
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.section
                        font.family: PR.const_HEADING_FONT
                        font.pixelSize: rootQML.dpY(PR.const_HEADING_FONT_SIZE)
                        color: PR.const_HEADING_FONT_COLOR
                    }
                }
                Rectangle {
                    id: row
                    objectName: "menuRow_" + modelData.page
                    width: list.width
                    height: rootQML.dpY(30)
                    readonly property bool current: index === menu.highlighted
                    color: current ? PR.const_NAV_HOVER_BG_COLOR : "transparent"
                    Image {
                        id: icon
                        anchors.left: parent.left
                        anchors.leftMargin: rootQML.dpX(20)
                        anchors.verticalCenter: parent.verticalCenter
                        height: parent.height * 0.7
                        width: height
                        source: "../../images/" + modelData.icon + (row.current ? "_active" : "") + ".png"
                        fillMode: Image.PreserveAspectFit
                    }
                    Text {
                        anchors.left: icon.right
                        anchors.leftMargin: rootQML.dpX(10)
                        anchors.verticalCenter: parent.verticalCenter
                        text: modelData.name
                        font.family: PR.const_SUBITEM_FONT
                        font.pixelSize: rootQML.dpY(PR.const_SUBITEM_FONT_SIZE)
                        color: row.current ? PR.const_SUBITEM_SELECTION_COLOR : PR.const_SUBITEM_FONT_COLOR
                    }
                    MouseArea {
                        anchors.fill: parent
                        hoverEnabled: true
                        onEntered: {
                            restoreTimer.stop()
                            menu.highlighted = index
                        }
                        onExited: restoreTimer.restart()
                        onClicked: {
                            menu.highlighted = index
                            if (modelData.page !== menu.screenId) {
                                menu.visible = false
                                rootQML.viewTransition(modelData.page)
                            }
                        }
                    }
                }
            }
        }
    }
}
