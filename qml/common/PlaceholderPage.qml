import QtQuick 2.12
import "../../other/CorvaneConst.js" as PR

// A page whose content comes later: the status bar, the menu, the page's title
// and its help picture.
Rectangle {
    id: page
    color: "#1e1e22"
    property int screenId: -1
    property string title: ""
    property var helpPictures: []
    property bool closesWaitDialog: false
    property int helpIndex: 0
    property bool muteVisible: false

    ToolBar {
        id: toolBar
        screenName: page.title
        profile: rootQML.profileName()
        scene: rootQML.sceneName()
        firmwareVersion: ctrl.fwVersion
        helpIconVisible: page.helpPictures.length > 0
        muteVisible: page.muteVisible
        onShowMenu: {
            menu.screenId = page.screenId
            menu.role = rootQML.role
            menu.visible = true
        }
        onShowHelpScreen: help.visible = state
    }

    Text {
        objectName: "placeholderTitle"
        anchors.centerIn: parent
        text: page.title
        color: PR.const_OFFWHITE
        font.pixelSize: rootQML.dpY(28)
    }

    Image {
        id: help
        objectName: "helpPicture"
        anchors.fill: parent
        anchors.topMargin: toolBar.height
        visible: false
        source: page.helpPictures.length > 0 ? "../../images/help/" + page.helpPictures[page.helpIndex] : ""
        fillMode: Image.PreserveAspectFit
        MouseArea { anchors.fill: parent }
    }

    CVMenuBar {
        id: menu
    }

    Component.onCompleted: {
        if (closesWaitDialog)
            rootQML.closeLoading()
    }
}
