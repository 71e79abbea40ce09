import QtQuick 2.12
import FirmwareUpdater 1.0
import "../components"
import "../dialogs"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// The processor's firmware: check, download, and load the cached image or a
// file from disk onto the processor, which installs it when it restarts.
// While a download or a load runs the page is locked; the loader
// (firmwareLoader) outlives the page and the window tells its end, and the
// end of the processor session ends a load and names it in the notice of the
// loss.
UpdateStrip {
    id: fwStrip
    objectName: "firmwareUpdaterStrip"

    // The tool bar and the other strips wait for the transfer: the engine's
    // download or the loader's load, also one started on a page built before.
    readonly property bool locked: downloading || uploading
    // The loader runs (cached image or local file), followed by this page.
    property bool uploading: false
    property bool warningShown: false
    // Picks the local image: a function returning a file URL or path ("" when
    // cancelled); unset, a file dialog asks.
    property var chooseFile: null
    // The address of the processor, read once.
    readonly property string address: Persistency.value("Dev/IPAddress", "")

    updater: firmwareUpdater
    title: "Firmware Updater"
    namePrefix: "fw"
    startupKey: PR.const_CHECK_FW_UPDATES_ONSTART
    installedVersion: ctrl.fwVersion
    readyPrefix: "Load v"
    upToDateText: "Device Firmware is up to date."
    failedTitle: "Firmware Download Failed!"
    cachedAction: "to update your firmware."
    upToDateOnlyWhenAsked: true
    errorsOnlyWhenWaiting: true
    ignoreErrors: uploading
    // One load onto the processor at a time: no check, download or load
    // while one runs.
    actionEnabled: !uploading && !firmwareLoader.loading

    onDownloadStarted: warningShown = false
    onSettled: {
        if (!uploading)
            warningShown = false
    }
    onReadyClicked: startCachedUpload()

    function startCachedUpload() {
        firmwareUpdater.isIdle = false
        uploading = true
        hideButton()
        warningShown = true
        firmwareLoader.upload(firmwareUpdater.latestVersion)
    }

    function startLocalUpload(file) {
        if (file === undefined || file === null || String(file) === "")
            return
        uploading = true
        firmwareLoader.localUpload(String(file))
    }

    function askForLocalFile() {
        if (chooseFile) {
            startLocalUpload(chooseFile())
            return
        }
        fileDialogLoader.active = true
        fileDialogLoader.item.open()
    }

    // The end of an upload, either way.
    function uploadEnded() {
        uploading = false
        warningShown = false
        firmwareUpdater.isIdle = true
        showBusy(false)
        localBusy.visible = false
        firmwareUpdater.updateState = FirmwareUpdater.CheckForUpdate
    }

    Component.onCompleted: {
        firmwareUpdater.firmwareVersion = ctrl.fwVersion
        // A load started on a page built before goes on: shown here until its end.
        if (firmwareLoader.loading) {
            uploading = true
            warningShown = true
            showBusy(true)
        }
    }

    Connections {
        target: ctrl
        function onFwVersionChanged() { firmwareUpdater.firmwareVersion = ctrl.fwVersion }
    }

    Connections {
        target: firmwareUpdater
        function onError(errorString) {
            if (!fwStrip.uploading)
                firmwareUpdater.isIdle = true
        }
    }

    Connections {
        target: rootQML
        function onDownloadFWFromCloud() { fwStrip.act() }
    }

    // A load asked for while one runs: the page stays locked until the
    // running one ends, and that end is told here.
    Connections {
        target: firmwareLoader
        function onRefused(reason) {
            fwStrip.host.showDialog("networkError", "Sorellan", "Firmware Upload", reason, true, true, false, false)
        }
    }

    Connections {
        target: firmwareLoader
        enabled: fwStrip.uploading
        function onUploadInProgressChanged(uploadInProgress) { fwStrip.showBusy(uploadInProgress) }
        function onLocalUploadInProgressChanged(uploadInProgress) {
            localBusy.visible = uploadInProgress
            if (uploadInProgress)
                fwStrip.warningShown = true
        }
        // The window tells the end.
        function onUploadDone() { fwStrip.uploadEnded() }
        function onError(errorString) { fwStrip.uploadEnded() }
    }

    Loader {
        id: fileDialogLoader
        objectName: "firmwareFileDialogLoader"
        active: false
        sourceComponent: LocalFileDialog {
            title: "Firmware image"
            startFolder: documentsFolder
            onAccepted: fwStrip.startLocalUpload(fileUrl)
        }
    }

    Repeater {
        model: [
            { label: "Device Name", value: ctrl.deviceName, name: "fwDeviceName" },
            { label: "IP Address", value: fwStrip.address, name: "fwAddress" },
            { label: "Current Version", value: ctrl.fwVersion, name: "fwCurrentVersion" }
        ]
        delegate: Row {
            id: fact
            // The strip's fact column; a long value ends in "…" inside it.
            width: parent ? parent.width : 0
            spacing: Theme.dpX(12)
            Text {
                id: factLabel
                width: Theme.dpX(130)
                text: modelData.label
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(14)
            }
            Text {
                objectName: modelData.name
                width: Math.max(0, fact.width - factLabel.width - fact.spacing)
                text: modelData.value
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(14)
            }
        }
    }

    StripButton {
        id: localButton
        objectName: "fwLocalButton"
        width: Theme.dpX(200)
        height: Theme.dpY(32)
        uncheckedText: "Local Firmware Update"
        opacity: localBusy.visible ? 0.65 : 1
        enabled: !fwStrip.uploading && !fwStrip.locked && !firmwareLoader.loading
        onButtonClicked: fwStrip.askForLocalFile()

        Spinner {
            id: localBusy
            objectName: "fwLocalBusy"
            imageSource: "../../images/ActivityIndicatorLight.png"
        }
    }

    Text {
        objectName: "fwWarning"
        visible: fwStrip.warningShown
        text: "Please do not disconnect or change any device settings until firmware update is complete."
        textFormat: Text.PlainText
        color: "#ff6b5b"
        font.pixelSize: Theme.dpY(13)
    }
}
