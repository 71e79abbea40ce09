import QtQuick 2.12
import Sorellan24.sceeenid 1.0
import "../../other/CorvaneConst.js" as PR

// The frame of a page: the status bar, the navigation menu and the help
// picture over the page's own content.
Rectangle {
    id: page
    color: "#1e1e22"

    property int screenId: -1
    property string title: ""
    // File name under images/help; empty hides the help icon.
    property string helpPicture: ""
    property bool showProfileAndScene: true
    property bool muteVisible: true
    property bool menuEnabled: true
    // The master-control panel gives way to the help picture.
    property bool helpHidesMasterPanel: true
    property bool closesWaitDialog: false
    readonly property real contentTop: toolBar.height
    // Room on the right for the master panel's tab (50 wide, half of it on the page).
    readonly property real panelRoom: {
        var entry = ScreenIds.page(screenId)
        return entry !== undefined && entry.panel ? 30 : 0
    }
    readonly property bool helpShown: help.visible

    default property alias content: contentArea.data

    function hideHelp() {
        toolBar.helpIconChecked = true
        help.visible = false
    }

    Item {
        id: contentArea
        objectName: "pageContent"
        anchors.fill: parent
        anchors.topMargin: toolBar.height
        anchors.rightMargin: page.panelRoom
    }

    ToolBar {
        id: toolBar
        screenName: page.title
        profile: page.showProfileAndScene ? rootQML.profileName() : ""
        scene: page.showProfileAndScene ? rootQML.sceneName() : ""
        firmwareVersion: ctrl.fwVersion
        helpIconVisible: page.helpPicture !== ""
        muteVisible: page.muteVisible
        onShowMenu: {
            if (!page.menuEnabled)
                return
            menu.screenId = page.screenId
            menu.role = rootQML.role
            menu.visible = true
        }
        onShowHelpScreen: {
            help.visible = state
            if (page.helpHidesMasterPanel)
                rootQML.masterControlVisibility(!state)
        }
    }

    HelpOverlay {
        id: help
        objectName: "helpPicture"
        anchors.fill: parent
        anchors.topMargin: toolBar.height
        source: page.helpPicture !== "" ? "../../images/help/" + page.helpPicture : ""
    }

    CVMenuBar {
        id: menu
    }

    // A lock of the navigation hides the master panel too, until it ends.
    onMenuEnabledChanged: {
        var entry = ScreenIds.page(screenId)
        rootQML.masterControlVisibility(menuEnabled && entry !== undefined && entry.panel)
    }

    Component.onCompleted: {
        if (closesWaitDialog)
            rootQML.closeLoading()
    }
}
