import QtQuick 2.12
import Sorellan24.roletype 1.0
import "../../other/CorvaneConst.js" as PR
import "../theme"

// Asks whether the user enters as engineer or administrator; decides nothing.
Item {
    id: roleSelection
    objectName: "roleSelection"
    anchors.fill: parent
    visible: false
    z: 120

    signal roleSelected(var role)
    signal roleSelectionCanceled()

    function open() { visible = true }
    function close() { visible = false }

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: -PR.const_CV_COMMON_STATUS_BAR_HEIGHT
        color: "#A8101010"
        MouseArea { anchors.fill: parent }
    }

    Rectangle {
        id: box
        width: parent.width * 0.45
        height: parent.height * 0.32
        anchors.centerIn: parent
        color: "#26262c"
        radius: 4

        Text {
            id: title
            anchors.top: parent.top
            anchors.topMargin: Theme.dpY(12)
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Select Role"
            color: "white"
            font.pixelSize: Theme.dpY(18)
        }

        Row {
            anchors.centerIn: parent
            spacing: box.width * 0.12
            Repeater {
                model: [
                    { name: "Engineer", role: RoleType.user, grey: "../../images/eng_grey.png",
                      green: "../../images/eng_green.png", objectName: "engineerChoice" },
                    { name: "Admin", role: RoleType.admin, grey: "../../images/adm_grey.png",
                      green: "../../images/adm_green.png", objectName: "adminChoice" }
                ]
                delegate: Column {
                    spacing: Theme.dpY(6)
                    Image {
                        objectName: modelData.objectName
                        width: box.height * 0.4
                        height: width
                        source: choiceArea.pressed ? modelData.green : modelData.grey
                        fillMode: Image.PreserveAspectFit
                        MouseArea {
                            id: choiceArea
                            anchors.fill: parent
                            onClicked: roleSelection.roleSelected(modelData.role)
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: modelData.name
                        color: "white"
                        font.pixelSize: Theme.dpY(14)
                    }
                }
            }
        }

        Rectangle {
            objectName: "roleCancel"
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.dpY(10)
            anchors.horizontalCenter: parent.horizontalCenter
            width: parent.width * 0.3
            height: Theme.dpY(30)
            radius: 3
            color: "#DF002A"
            Text {
                anchors.centerIn: parent
                text: "Cancel"
                color: "white"
                font.pixelSize: Theme.dpY(14)
            }
            MouseArea {
                anchors.fill: parent
                onClicked: roleSelection.roleSelectionCanceled()
            }
        }
    }
}
