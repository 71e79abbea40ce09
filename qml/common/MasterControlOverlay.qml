import QtQuick 2.12
import QtQuick.Controls 2.12
import SVController 1.0
import "../components"
import "../../other/CorvaneConst.js" as PR

// The panel that slides in from the right with the master controls. Its content
// (and so its subscriptions) exists only while it is open.
Item {
    id: panel
    objectName: "masterControlOverlay"
    property bool expanded: false
    width: parent ? parent.width : rootQML.width
    clip: false

    readonly property real openWidth: width * 0.25

    Rectangle {
        id: tab
        objectName: "masterPanelTab"
        width: 50
        height: 50
        radius: 25
        color: "#b7d77e"
        anchors.verticalCenter: parent.verticalCenter
        x: panel.width - body.width - width / 2
        z: 2
        Row {
            anchors.centerIn: parent
            spacing: 6
            Rectangle { width: 3; height: 16; color: "black" }
            Rectangle { width: 3; height: 16; color: "black" }
        }
        MouseArea {
            anchors.fill: parent
            onClicked: panel.expanded = !panel.expanded
        }
    }

    // A click beside the open panel closes it.
    MouseArea {
        objectName: "masterPanelOutside"
        anchors.left: parent.left
        anchors.right: body.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        enabled: panel.expanded
        visible: panel.expanded
        onClicked: panel.expanded = false
    }

    Rectangle {
        id: body
        objectName: "masterPanelBody"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: PR.const_CV_COMMON_STATUS_BAR_HEIGHT
        anchors.bottom: parent.bottom
        width: panel.expanded ? panel.openWidth : 0
        color: PR.const_MID_GREY
        clip: true
        Behavior on width { NumberAnimation { duration: 300 } }
        MouseArea { anchors.fill: parent }

        Loader {
            id: content
            anchors.fill: parent
            active: panel.expanded
            sourceComponent: contentComponent
        }
    }

    Component {
        id: contentComponent
        MasterPanelContent {
            objectName: "masterPanelContent"
            width: panel.openWidth
        }
    }
}
