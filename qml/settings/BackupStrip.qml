import QtQuick 2.12
import SVController 1.0
import "../components"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// Backup of the whole processor into a ".back" file and restore from one.
// deviceBackup asks the processor to pack its archive, moves it over FTP and,
// after a restore, tells the processor to restart; the window then returns to
// discovery. The strip shows progress; the window tells the end.
Rectangle {
    id: backupStrip
    objectName: "backupStrip"

    // The host page: showDialog(nickname, heading, title, message, warning, info, question, confirm).
    property Item host: null
    // The tool bar is enabled (no firmware transfer runs).
    property bool toolBarEnabled: true
    // No backup or restore runs, whichever page started it.
    readonly property bool idle: deviceBackup.operation === 0
    readonly property bool available: toolBarEnabled && idle && generator.svFloatValue === 0
                                      && calibration.svFloatValue === 0

    color: "#26262c"
    radius: Theme.dpY(4)
    enabled: available

    SVController {
        id: generator
        svPath: "\\this\\Config\\SignalGenerator\\SV\\SignalGeneratorEnable\\f"
    }
    SVController {
        id: calibration
        svPath: "\\this\\Config\\AutoEq\\SV\\AutoCalibrationEnable\\f"
    }

    // A backup or restore started on a page built before goes on: its
    // progress shows here until its end.
    Component.onCompleted: {
        if (deviceBackup.operation === 1) {
            rootQML.appBusyState = 1
            showProgress("Device Backup", "Please don't disconnect the device.\n Sorellan is being backed up.")
        } else if (deviceBackup.operation === 2) {
            showProgress("Device Restore", "Please don't disconnect the device.\n Sorellan is being restored.\n"
                         + "Device will restart automatically once contents are restored. ")
        }
    }

    function showProgress(heading, message) {
        progressDialog.forceClose()
        progressDialog.headingText = heading
        progressDialog.titleText = ""
        progressDialog.messageText = message
        progressDialog.showLoadingAnimation = true
        progressDialog.showCancel = false
        progressDialog.show()
    }

    // The file is asked for without holding the window; deviceBackup starts
    // the backup once chosen, and closes the question if this strip goes first.
    function startBackup() {
        deviceBackup.askBackup(backupStrip)
    }

    function askRestore() {
        host.showDialog("restoreDevice", "Restore Device", "", "Device will restart automatically once contents are restored.",
                        true, true, false, true)
    }

    Connections {
        target: deviceBackup
        function onBackupStarted() {
            rootQML.appBusyState = 1
            backupStrip.showProgress("Device Backup", "Please don't disconnect the device.\n Sorellan is being backed up.")
        }
        function onRestoreStarted() {
            backupStrip.showProgress("Device Restore", "Please don't disconnect the device.\n Sorellan is being restored.\n"
                                     + "Device will restart automatically once contents are restored. ")
        }
        // The window tells the end; a restore's progress stays until the
        // window restarts.
        function onBackupDone(total, finished) { progressDialog.forceClose() }
        function onError(errorType, errorString) { progressDialog.forceClose() }
    }

    Text {
        id: titleText
        x: Theme.dpX(20)
        y: Theme.dpY(10)
        text: "Device Backup"
        textFormat: Text.PlainText
        color: PR.const_HIGHLIGHT
        font.pixelSize: Theme.dpY(18)
        font.bold: true
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: Theme.dpX(20)
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.dpX(20)

        StripButton {
            objectName: "backupButton"
            width: Theme.dpX(140)
            height: Theme.dpY(36)
            uncheckedText: "Backup"
            enabled: backupStrip.available
            onButtonClicked: backupStrip.startBackup()
        }
        StripButton {
            objectName: "restoreButton"
            width: Theme.dpX(140)
            height: Theme.dpY(36)
            uncheckedText: "Restore"
            enabled: backupStrip.available
            onButtonClicked: backupStrip.askRestore()
        }
    }

    CustomDialog {
        id: progressDialog
        objectName: "backupDialog"
        onCancelButtonPressed: progressDialog.forceClose()
    }
}
