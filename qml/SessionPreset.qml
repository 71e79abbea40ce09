import QtQuick 2.12
import DevicePresetModel 1.0
import FileSystemModel 1.0
import "common"
import "components"
import "../other/CorvaneConst.js" as PR

// Store and recall: the processor's 30 profile slots beside the profiles kept
// on this computer for the current speaker layout, with export and import
// between them. One dialog asks every question and shows every wait.
PageShell {
    id: page
    objectName: "page_3"
    screenId: 3
    title: "Store / Recall"
    helpPicture: "store_recall_help.png"
    closesWaitDialog: false

    property string exportName: ""
    property int exportSlot: 0
    property string exportText: ""
    property int importSlot: 0
    property string importName: ""
    property int deviceRow: -1
    property int localRow: -1
    // A wait for the processor ends with a message after this long.
    property int confirmLimitMs: 30000

    readonly property string deviceName: deviceRow >= 0 ? (presetNameModel.names[deviceRow] || "") : ""
    readonly property string localName: localRow >= 0 && localRow < fsModel.itemCount ? (fsModel.names[localRow] || "") : ""
    readonly property bool localSelected: fsModel.itemCount > 0 && localRow >= 0

    DevicePresetModel {
        id: deviceModel
        slotNames: presetNameModel
        // An export or import running is named in the notice of the session's loss.
        onInterruptedTextChanged: ctrl.setRunning(deviceModel, interruptedText)
    }

    FileSystemModel {
        id: fsModel
    }

    Connections {
        target: deviceModel
        function onBusy(state, msg) { page.modelBusy(state, msg) }
        // The processor's side failed: nothing of the export stays here.
        function onError(message) {
            fsModel.cancelExport()
            page.showError(message)
        }
        function onPresetAvailable(presetData) { page.exportTextArrived(presetData) }
        function onSceneConfigData(sceneConfig, sceneId) {
            page.exportProgressed()
            fsModel.addSceneToFileSystem(page.exportName, String(sceneId), sceneConfig)
        }
        function onProfileTransferedToDevFinished() { dialog.closeAfter5Sec() }
    }

    Connections {
        target: fsModel
        function onBusy(busy, msg) { page.modelBusy(busy, msg) }
        function onError(message) { page.showError(message) }
        function onAllScenesExportedToFS() { dialog.closeAfter5Sec() }
        function onIndexOfEditedPreset(editedPresetNum) { page.localRow = editedPresetNum }
        function onExportPresetFailed() { deviceModel.cancel() }
        function onPresetAndSceneAvailable(configData) {
            deviceModel.transferAll(page.importSlot, page.importName, configData)
        }
    }

    Connections {
        target: ctrl
        function onSessionEnded() {
            deviceModel.cancel()
            fsModel.cancelExport()
        }
    }

    Connections {
        target: rootQML
        function onCurrentProfileIndex(id) {
            page.deviceRow = id - 1
            if (dialog.visible && dialog.nickname === "store" && dialog.showLoadingAnimation)
                dialog.closeAfter3Sec()
        }
        function onCurrentProfileRecalled() {
            if (dialog.visible && dialog.nickname === "recall" && dialog.showLoadingAnimation)
                dialog.close()
        }
    }

    // A question: with a text field (OK and Cancel) or without (Yes and Cancel/No).
    function ask(nickname, title, withText, text, hint, noText) {
        dialog.forceClose()
        dialog.nickname = nickname
        dialog.hint = hint
        dialog.titleText = title
        dialog.messageText = ""
        dialog.showLoadingAnimation = false
        dialog.showWarningImage = false
        dialog.showTextField = withText
        dialog.textFieldText = ""
        dialog.textFieldText = text
        dialog.showOK = withText
        dialog.showYes = !withText
        dialog.showCancel = noText === undefined
        dialog.showNo = noText !== undefined
        dialog.show()
    }

    function showBusy(nickname, message) {
        dialog.nickname = nickname
        dialog.titleText = ""
        dialog.messageText = message
        dialog.showTextField = false
        dialog.showOK = false
        dialog.showYes = false
        dialog.showCancel = false
        dialog.showNo = false
        dialog.showWarningImage = false
        dialog.showLoadingAnimation = true
        dialog.show()
        limitTimer.restart()
    }

    function showError(message) {
        rootQML.appBusyState = 0
        dialog.forceClose()
        dialog.nickname = "error"
        dialog.titleText = ""
        dialog.messageText = message
        dialog.showTextField = false
        dialog.showLoadingAnimation = false
        dialog.showWarningImage = true
        dialog.showOK = true
        dialog.showYes = false
        dialog.showCancel = false
        dialog.showNo = false
        dialog.show()
    }

    // Ends the wait of an action, unless the action ended in an error, which
    // stays until its OK.
    function actionDone() {
        if (dialog.nickname !== "error")
            dialog.close()
    }

    function modelBusy(state, msg) {
        if (dialog.nickname === "error" && dialog.visible)
            return
        if (state)
            showBusy(dialog.nickname, msg)
        else
            dialog.closeAfter3Sec()
    }

    // An export waits for the processor step by step: each step it takes
    // gives the wait its full length again.
    function exportProgressed() {
        if (dialog.visible && dialog.showLoadingAnimation)
            limitTimer.restart()
    }

    // Processor names may hold what a folder name may not: such a name is
    // asked for again, with the forbidden characters replaced, or as
    // "Session <slot>" when nothing else is left of it.
    function exportTextArrived(text) {
        dialog.nottoCloseAfterTimer()
        var problem = fsModel.nameProblem(exportName)
        if (problem === "" && fsModel.availablePresetName(exportName) === exportName) {
            exportProgressed()
            fsModel.addPresetToFileSystem(exportName, text)
            deviceModel.fetchFirstScenePreset()
            return
        }
        exportText = text
        var refused = /[\\\/?%*:|"<>.\u0000-\u001f]/g
        var proposal = exportName.replace(refused, "_").trim()
        if (exportName.replace(refused, "").trim() === "")
            proposal = "Session " + exportSlot
        ask("exportName", problem !== "" ? problem : "Profile exists, rename?", true,
            fsModel.availablePresetName(proposal), "renameprofile")
    }

    function existsQuestion(nickname, name) {
        ask(nickname, "Profile \"" + name + "\" exists already!\nPlease try a different name.", true,
            fsModel.availablePresetName(name), dialog.hint)
    }

    function accepted() {
        var input = dialog.userInput.trim()
        var slot = deviceRow + 1
        switch (dialog.nickname) {
        case "store":
            if (input === "") {
                ask("store", "Please enter valid profile name.", true, input, slot)
                return
            }
            showBusy("store", "Storing profile")
            rootQML.appBusyState = 1
            deviceModel.store(dialog.hint, input)
            if (dialog.hint === rootQML.profileIndex() && dialog.nickname !== "error")
                dialog.closeAfter5Sec()
            return
        case "recall":
            var alreadyCurrent = rootQML.currentProfile === page.deviceName
            rootQML.appBusyState = 1
            deviceModel.recall(dialog.hint)
            showBusy("recall", "Recalling profile")
            if (alreadyCurrent)
                actionDone()
            return
        case "rename":
            if (input === "") {
                ask("rename", "Renaming profile - Please enter valid profile name.", true, input, dialog.hint)
                return
            }
            // The same name: nothing to send, nothing to wait for.
            if (input === page.deviceName) {
                dialog.forceClose()
                return
            }
            showBusy("rename", "Renaming profile")
            deviceModel.rename(dialog.hint, input)
            actionDone()
            return
        case "exportName":
            if (input === "")
                return
            exportName = input
            var problem = fsModel.nameProblem(input)
            if (problem !== "") {
                ask("exportName", problem, true, input, "renameprofile")
            } else if (fsModel.availablePresetName(input) === input) {
                rootQML.appBusyState = 1
                dialog.forceClose()
                fsModel.addPresetToFileSystem(input, exportText)
                showBusy("export", "Transferring profile")
                deviceModel.fetchFirstScenePreset()
            } else {
                ask("exportName", "Profile exists, rename?", true, fsModel.availablePresetName(input), "renameprofile")
            }
            return
        case "localRename":
            if (input === "") {
                ask("localRename", "Renaming profile - Please enter valid profile name.", true, input, dialog.hint)
            } else if (input === dialog.hint) {
                dialog.forceClose()
            } else if (fsModel.availablePresetName(input) === input) {
                var from = dialog.hint
                showBusy("localRename", "Renaming profile")
                fsModel.rename(from, input)
                actionDone()
            } else {
                existsQuestion("localRename", input)
            }
            return
        case "copy":
            if (input === "") {
                ask("copy", "Copying profile - Please enter valid name.", true, input, dialog.hint)
            } else if (fsModel.availablePresetName(input) === input) {
                var source = dialog.hint
                dialog.forceClose()
                fsModel.copy(source, input)
                if (dialog.visible && dialog.nickname === "error")
                    return
                showBusy("copy", "Copying profile")
                actionDone()
            } else {
                existsQuestion("copy", input)
            }
            return
        case "delete":
            var victim = dialog.hint
            showBusy("delete", "Deleting profile")
            if (localRow >= 0) {
                fsModel.deletePreset(victim)
                localRow = -1
            }
            actionDone()
            return
        case "import":
            rootQML.appBusyState = 1
            dialog.forceClose()
            showBusy("import", "Transferring profile")
            fsModel.transfer(importName)
            return
        default:
            dialog.forceClose()
        }
    }

    function refused() {
        var input = dialog.userInput.trim()
        if (dialog.nickname === "store")
            ask("store", "Please enter valid profile name.", true, input, dialog.hint)
        else if (dialog.nickname === "rename" || dialog.nickname === "localRename")
            ask(dialog.nickname, "Renaming profile - Please enter valid profile name.", true, input, dialog.hint)
        else if (dialog.nickname === "copy")
            ask("copy", "Copying profile - Please enter valid profile name.", true, input, dialog.hint)
    }

    function exportSelected() {
        if (deviceRow < 0)
            return
        showBusy("export", "Transferring profile...")
        rootQML.appBusyState = 1
        exportName = deviceName.trim()
        exportSlot = deviceRow + 1
        deviceModel.exportPresetToFS(exportSlot)
        localRow = -1
        dialog.closeAfter15Sec()
    }

    function importSelected() {
        if (deviceRow < 0 || !localSelected)
            return
        importName = localName
        importSlot = deviceRow + 1
        ask("import", "Do you want to replace Profile " + importSlot + " with '" + importName + "'" + " ?", false, "",
            importSlot, "No")
    }

    Timer {
        id: limitTimer
        interval: page.confirmLimitMs
        onTriggered: {
            if (!dialog.visible || !dialog.showLoadingAnimation)
                return
            // What waited ends with the message: no export finishes after it.
            deviceModel.cancel()
            fsModel.cancelExport()
            page.showError("The processor did not answer in time. Please try again.")
        }
    }

    Component.onCompleted: {
        fsModel.setCurrConfig(rootQML.outputConfig())
        fsModel.populateModel()
        deviceRow = rootQML.currentProfileid - 1
        showBusy("load", "Please wait...")
        if (deviceModel.allPresetReceived)
            dialog.close()
    }

    Row {
        id: panes
        anchors.fill: parent
        anchors.leftMargin: rootQML.dpX(40)
        anchors.rightMargin: rootQML.dpX(40)
        anchors.topMargin: rootQML.dpY(20)
        anchors.bottomMargin: rootQML.dpY(110)
        spacing: rootQML.dpX(20)

        readonly property real paneWidth: (width - arrows.width - 2 * spacing) / 2

        PresetPane {
            id: devicePane
            width: panes.paneWidth
            height: panes.height
            heading: "Profiles in the device:"
            listName: "deviceList"
            rowName: "deviceRow_"
            showSlot: true
            model: deviceModel
            currentRow: page.deviceRow
            onRowClicked: function(row) { page.deviceRow = row }
            buttons: [
                { name: "storeButton", text: "STORE", enabled: true },
                { name: "recallButton", text: "RECALL", enabled: true },
                { name: "renameDeviceButton", text: "RENAME", enabled: true }
            ]
            onButtonClicked: function(name) {
                if (page.deviceRow < 0)
                    return
                var slot = page.deviceRow + 1
                if (name === "storeButton")
                    page.ask("store", "Enter Profile Name", true, page.deviceName, slot)
                else if (name === "recallButton")
                    page.ask("recall", "Recall Profile \"" + page.deviceName + "\" ?", false, "", slot)
                else
                    page.ask("rename", "Rename Profile", true, page.deviceName, slot)
            }
        }

        Column {
            id: arrows
            width: rootQML.dpX(60)
            anchors.verticalCenter: parent.verticalCenter
            spacing: rootQML.dpY(24)
            CustomButton {
                objectName: "exportButton"
                width: parent.width
                height: rootQML.dpY(44)
                size_percentage: 100
                setStateOnClick: false
                uncheckedText: "\u2192"
                pixelSize: rootQML.dpY(24)
                radius: 3
                onButtonClicked: page.exportSelected()
            }
            CustomButton {
                objectName: "importButton"
                width: parent.width
                height: rootQML.dpY(44)
                size_percentage: 100
                setStateOnClick: false
                uncheckedText: "\u2190"
                pixelSize: rootQML.dpY(24)
                radius: 3
                enabled: page.localSelected
                opacity: enabled ? 1 : 0.4
                onButtonClicked: page.importSelected()
            }
        }

        PresetPane {
            id: localList
            width: panes.paneWidth
            height: panes.height
            heading: "Profiles in the file system:"
            listName: "localList"
            rowName: "localRow_"
            showSlot: false
            model: fsModel
            currentRow: page.localRow
            onRowClicked: function(row) { page.localRow = row }
            buttons: [
                { name: "renameLocalButton", text: "RENAME", enabled: page.localSelected },
                { name: "copyButton", text: "COPY", enabled: page.localSelected },
                { name: "deleteButton", text: "DELETE", enabled: page.localSelected }
            ]
            onButtonClicked: function(name) {
                if (!page.localSelected)
                    return
                var local = page.localName
                if (name === "renameLocalButton")
                    page.ask("localRename", "Rename Profile", true, local, local)
                else if (name === "copyButton")
                    page.ask("copy", "Copy Profile", true, fsModel.availablePresetName(local), local)
                else
                    page.ask("delete", "Do you want to delete '" + local + "'?", false, "", local, "No")
            }
        }
    }

    CustomDialog {
        id: dialog
        objectName: "presetDialog"
        maxLength: 24
        minimumTimer: 3000
        textFieldValidator: rootQML.validatorForFileNaming
        onOkButtonPressed: page.accepted()
        onCancelButtonPressed: {
            // The export's text waits for a name; without one it ends.
            if (dialog.nickname === "exportName")
                deviceModel.cancel()
            rootQML.appBusyState = 0
            dialog.forceClose()
        }
        onNoDataProvidedOnEnter: page.refused()
        onVisibleChanged: {
            if (!visible)
                limitTimer.stop()
            rootQML.masterControlVisibility(!visible)
        }
    }
}
