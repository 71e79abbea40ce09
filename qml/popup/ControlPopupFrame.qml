import QtQuick 2.12
import QtQuick.Templates 2.12 as T
import "../components"
import "../../other/CorvaneConst.js" as PR

// The frame of the control pop-ups: heading, content and a "Close" button,
// centred over the host. Closes on Escape, on a press outside and whenever
// the main window shows a busy or reconfiguration dialog.
Item {
    id: host
    anchors.fill: parent

    property string heading: ""
    property real widthFraction: 0.5
    property real heightFraction: 0.73
    readonly property bool opened: popup.visible
    default property alias content: body.data

    function open() { popup.open() }
    function close() { popup.close() }

    Connections {
        target: rootQML
        function onSystemPopupVisible(state) {
            if (state)
                popup.close()
        }
    }

    EscapeShortcut {
        owner: popup
        onActivated: popup.close()
    }

    T.Popup {
        id: popup
        objectName: host.objectName + "Popup"
        width: host.width * host.widthFraction
        height: host.height * host.heightFraction
        x: (host.width - width) / 2
        y: (host.height - height) / 2
        padding: 0
        modal: false
        // Escape closes it through EscapeShortcut (below), so a dialog over it takes the key first.
        closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnPressOutsideParent

        // Outlined: the pages under it are as dark as its face.
        background: Rectangle {
            objectName: host.objectName + "Box"
            color: "#26262c"
            border.color: "#8a8a8e"
            border.width: Math.max(1, Math.round(rootQML.dpY(1)))
        }
        contentItem: Item {
            Rectangle {
                id: headingBar
                width: parent.width
                height: rootQML.dpY(36)
                color: "#3e3e41"
                Text {
                    anchors.centerIn: parent
                    text: host.heading
                    textFormat: Text.PlainText
                    color: PR.const_OFFWHITE
                    font.pixelSize: rootQML.dpY(16)
                }
            }
            Item {
                id: body
                anchors.top: headingBar.bottom
                anchors.bottom: closeButton.top
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.margins: rootQML.dpY(12)
            }
            CustomButton {
                id: closeButton
                objectName: host.objectName + "Close"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: rootQML.dpY(10)
                anchors.horizontalCenter: parent.horizontalCenter
                width: rootQML.dpX(110)
                height: rootQML.dpY(34)
                checkedText: "Close"
                uncheckedText: "Close"
                setStateOnClick: false
                uncheckedBGColor: "#5f5f62"
                onButtonClicked: popup.close()
            }
        }
    }
}
