import QtQuick 2.12
import "common"
import "components"
import "settings"
import "theme"

// The processor-wide maintenance tasks: application and firmware updates, the
// master password and the backup. One dialog of the page answers the strips;
// its OK acts by the dialog's nickname.
PageShell {
    id: page
    objectName: "page_10"
    screenId: 10
    title: "Settings"
    helpPicture: "settings_new_help.png"
    closesWaitDialog: true
    // A download, or a firmware load onto the processor, locks the page; the
    // window tells its end.
    menuEnabled: !firmwareStrip.locked && !applicationStrip.downloading

    readonly property alias messageDialog: dialog

    // OK or Yes on a dialog the page does not handle itself.
    signal dialogAccepted(string nickname)
    signal dialogRejected()

    // The nicknames whose OK starts an action; Escape leaves them up.
    readonly property var actingNicknames: ["restartDevice", "restoreDevice", "InstallUpdate"]

    function showRestartDialog(nickName, title, message, warning, info, question, confirm) {
        dialog.present(nickName, title, message, warning, info, question, confirm)
    }

    function showDialog(nickName, heading, title, message, warning, info, question, confirm) {
        dialog.headingText = heading
        showRestartDialog(nickName, title, message, warning, info, question, confirm)
    }

    function accepted() {
        var nickname = dialog.nickname
        dialog.forceClose()
        if (nickname === "restoreDevice") {
            deviceBackup.restore(page)
        } else if (nickname !== "Password" && nickname !== "networkError") {
            page.dialogAccepted(nickname)
        }
    }

    Column {
        id: strips
        anchors.fill: parent
        anchors.margins: Theme.dpX(12)
        spacing: Theme.dpY(8)
        readonly property real share: height - 3 * spacing

        ApplicationUpdaterStrip {
            id: applicationStrip
            width: parent.width
            updater: applicationUpdater
            store: Persistency
            height: strips.share * 0.2
            host: page
            enabled: !firmwareStrip.locked
        }
        FirmwareUpdaterStrip {
            id: firmwareStrip
            width: parent.width
            store: Persistency
            height: strips.share * 0.35
            host: page
            enabled: !applicationStrip.downloading
        }
        PasswordStrip {
            width: parent.width
            height: strips.share * 0.27
            host: page
            enabled: page.menuEnabled
        }
        BackupStrip {
            width: parent.width
            height: strips.share * 0.18
            host: page
            toolBarEnabled: page.menuEnabled
        }
    }

    CustomDialog {
        id: dialog
        objectName: "settingsDialog"
        okStartsAction: page.actingNicknames.indexOf(nickname) >= 0
        onOkButtonPressed: page.accepted()
        onCancelButtonPressed: {
            dialog.forceClose()
            page.dialogRejected()
        }
    }
}
