import QtQuick 2.12
import QtQuick.Controls 2.12
import SVController 1.0
import ApplicationUpdater 1.0
import Sorellan24.sceeenid 1.0
import Sorellan24.appstate 1.0
import Sorellan24.roletype 1.0
import "components"
import "common"
import "theme"
import "../other/CorvaneConst.js" as PR
import "../other/CorvaneSVPath.js" as SVPATH

Item {
    id: rootQML
    objectName: "rootQML"
    width: 1024
    height: 768

    // The session's values live in ctrl; these names read them.
    readonly property int config: ctrl.config
    readonly property real sceneChange: ctrl.sceneChange
    readonly property real presetChange: ctrl.presetChange
    readonly property real sceneId: ctrl.sceneId
    readonly property string currentScene: ctrl.sceneName
    readonly property string currentProfile: ctrl.presetName
    readonly property real currentProfileid: ctrl.presetId
    property int role: -1
    property int appState: -1
    property int appBusyState: 0
    property bool initialLaunch: true
    property bool devConnected: false
    property bool checkAppUpdate: false
    // The accepted update's download has started.
    property bool appDownloadStarted: false
    // The operating system, as Qt names it; tests set it. Installers exist
    // for macOS and Windows only: elsewhere nothing is offered at start.
    property string platform: Qt.platform.os
    readonly property bool installerPlatform: platform === "osx" || platform === "windows"

    property var specialCharacterValidator: RegExpValidator { regExp: /^[A-Za-z0-9 !#$%&'()+,\-.=@\[\]^_\\{}~]*$/ }
    property var validatorForFileNaming: RegExpValidator { regExp: /^[^\\\/?%*:|"<>.]+$/ }

    signal currentConfig(int id)
    signal currentProfileIndex(int id)
    signal currentSceneIndex(int id)
    signal currentProfileRecalled()
    signal remoteConnectionLost()
    signal clientConnectionLost()
    signal overlayOpened(bool state)
    signal systemPopupVisible(bool state)
    signal downloadFWFromCloud()
    signal changeStateOfdeviceSearching(string command)

    function dpX(v) { return Theme.dpX(v) }
    function dpY(v) { return Theme.dpY(v) }
    function outputConfig() { return config }
    function profileIndex() { return currentProfileid }
    function profileName() { return "Profile: " + currentProfile + (presetChange !== 0 ? " *" : "") }
    function sceneName() { return "Scene: " + currentScene + (sceneChange !== 0 ? " *" : "") }

    // Pages an engineer may see; every other page needs the administrator.
    function pageAllowed(id) { return ScreenIds.allowed(id, role === RoleType.user) }

    // While the processor reconfigures, only Speaker Layout (and the initial
    // setup, which waits for the reconfiguration's end) may show; Device
    // Discovery ends the session, and with it the reconfiguration here.
    function pageLocked(id) {
        return ctrl.reconfigInProgress !== 0 && id !== ScreenIds.speakerLayout && id !== ScreenIds.initialSetup
                && id !== ScreenIds.deviceDiscovery
    }

    // Every page change goes through here: true when the page is shown.
    function viewTransition(id) {
        if (pageLocked(id)) {
            console.log("viewTransition: page " + id + " refused while the processor reconfigures")
            return false
        }
        masterPanel.expanded = false
        masterPanel.visible = false
        var page = ScreenIds.page(id)
        if (page === undefined) {
            cvViewLoader.screenId = -1
            return false
        }
        if (!pageAllowed(id)) {
            console.log("viewTransition: page " + id + " needs the administrator role")
            return false
        }
        console.log("viewTransition start: " + page.name + " " + Qt.formatTime(new Date(), "hh:mm:ss.zzz"))
        var samePage = cvViewLoader.screenId === id && cvViewLoader.status === Loader.Ready
        // A page that shows its own progress (appBusyState) takes the flag
        // with it: "Device busy ..." is not held back for a page gone.
        if (!samePage)
            appBusyState = 0
        cvViewLoader.screenId = id
        cvViewLoader.screenName = page.name
        if (id === ScreenIds.deviceDiscovery && role > 0)
            deviceConnected(false, role)
        var rebuild = id === ScreenIds.deviceDiscovery || id === ScreenIds.controls
        if (page.wait && (rebuild || !samePage))
            screenLoader("viewTransition", "", "Please wait...", false)
        if (rebuild)
            cvViewLoader.source = ""
        cvViewLoader.source = page.file
        masterControlVisibility(page.panel)
        console.log("viewTransition end: " + page.name + " " + Qt.formatTime(new Date(), "hh:mm:ss.zzz"))
        return true
    }

    function masterControlVisibility(status) {
        var id = cvViewLoader.screenId
        // A page that locks its navigation (menuEnabled) keeps the panel
        // hidden until it unlocks, whatever box closes meanwhile.
        var page = cvViewLoader.item
        if (id === ScreenIds.deviceDiscovery || id === ScreenIds.controls || id === ScreenIds.initialSetup)
            masterPanel.visible = false
        else
            masterPanel.visible = status && !(page && page.menuEnabled === false)
        if (!masterPanel.visible)
            masterPanel.expanded = false
    }

    function bindConfiguration() {
        svCurrConfig.setSvPath(SVPATH.OUTPUT_CONFIG_SV_PATH)
    }

    function deviceConnected(state, rolevalue) {
        role = rolevalue
        if (state) {
            if (config === -1) {
                if (appState !== AppState.readingConfig) {
                    appState = AppState.readingConfig
                    bindConfiguration()
                }
            } else {
                viewTransition(ScreenIds.controls)
            }
            return
        }
        role = -1
        appState = 0
        // Ends the session; everything that follows ctrl.sessionEnded resets.
        ctrl.disconnect()
    }

    function restartDevice() {
        deviceConnected(false, RoleType.noRole)
        viewTransition(ScreenIds.deviceDiscovery)
    }

    function screenLoader(nickname, title, message, showWarningImage) {
        showLoading(nickname, title, message, false, false, false, false, false, "", "", true, showWarningImage)
    }

    function showLoading(nickname, title, message, showOK, showCancel, showYes, showNo, showTextField,
                         textFieldText, hint, showLoadingAnimation, showWarningImage) {
        bgLoading.nickname = nickname
        bgLoading.titleText = title
        bgLoading.messageText = message
        bgLoading.showOK = showOK
        bgLoading.showCancel = showCancel
        bgLoading.showYes = showYes
        bgLoading.showNo = showNo
        bgLoading.showTextField = showTextField
        bgLoading.textFieldText = textFieldText
        bgLoading.hint = hint
        bgLoading.showLoadingAnimation = showLoadingAnimation
        bgLoading.showWarningImage = showWarningImage
        bgLoading.show()
    }

    function closeLoading() { bgLoading.close() }

    function loadAutoEq() {
        // The wizard covers the window as a page does: none while the processor reconfigures.
        if (ctrl.reconfigInProgress !== 0)
            return
        if (autoEqLoader.source.toString() === "")
            autoEqLoader.source = "./autoeq/AutoEqStart.qml"
    }

    function unLoadAutoEq() {
        if (autoEqLoader.source.toString() !== "")
            appBusyState = 0
        autoEqLoader.source = ""
    }

    // A reconfiguration ends the calibration: what it measured belongs to the
    // old layout. The run is stopped on the processor, the wizard goes and
    // the window tells it once.
    function endAutoEqForReconfiguration() {
        if (autoEqLoader.source.toString() === "")
            return
        if (autoEqLoader.item)
            autoEqLoader.item.stopRun()
        unLoadAutoEq()
        operationReports.tell("System Calibration", "", "System Calibration stopped: the speaker layout changed")
    }

    function closeAppUpdate() {
        appUpdateRect.visible = false
        checkAppUpdate = false
        appDownloadStarted = false
    }

    // The start-up application check, where an installer can be offered.
    function startupUpdateCheck() {
        var check = Persistency.value(PR.const_CHECK_APP_UPDATES_ONSTART)
        if (initialLaunch && installerPlatform && (check === true || check === "true"))
            applicationUpdater.checkForUpdate()
        else
            initialLaunch = false
    }

    function applyConfiguration(v) {
        ctrl.config = v
        currentConfig(v)
        // A layout read during a reconfiguration may be the old one: the
        // pages are built once the reconfiguration has ended.
        if (appState !== AppState.readingConfig || ctrl.reconfigInProgress)
            return
        appState = role === RoleType.user ? AppState.userState : AppState.adminState
        viewTransition(v === 0 ? ScreenIds.initialSetup : ScreenIds.controls)
    }

    function onConnectionLostByWatchdog() {
        viewTransition(ScreenIds.deviceDiscovery)
        deviceConnected(false, RoleType.noRole)
        unLoadAutoEq()
    }

    SVController {
        id: svCurrConfig
        objectName: "svCurrConfig"
        onSvFloatValueChanged: rootQML.applyConfiguration(Math.round(svFloatValue))
    }

    // Clicks anywhere reach the pages and close open lists.
    MouseArea {
        anchors.fill: parent
        propagateComposedEvents: true
        onPressed: {
            cvViewLoader.mainAreaMouseClicked()
            mouse.accepted = false
        }
    }

    Loader {
        id: cvViewLoader
        objectName: "cvViewLoader"
        anchors.fill: parent
        asynchronous: false
        property int screenId: -1
        property string screenName: ""
        signal mainAreaMouseClicked()
    }

    MasterControlOverlay {
        id: masterPanel
        objectName: "masterPanel"
        height: parent.height
        anchors.right: parent.right
        visible: false
        onExpandedChanged: rootQML.overlayOpened(expanded)
    }

    Loader {
        id: autoEqLoader
        objectName: "autoEqLoader"
        anchors.fill: parent
        asynchronous: true
        visible: status === Loader.Ready
    }

    Image {
        id: splash
        objectName: "splash"
        anchors.fill: parent
        source: "../images/SplashScreen.png"
        fillMode: Image.PreserveAspectCrop
        z: 200
    }

    Timer {
        id: splashTimer
        objectName: "splashTimer"
        interval: 2000
        running: true
        onTriggered: {
            splash.visible = false
            rootQML.viewTransition(ScreenIds.deviceDiscovery)
            rootQML.startupUpdateCheck()
        }
    }

    CustomDialog {
        id: bgLoading
        objectName: "bgLoading"
        minimumTimer: 3000
        z: 150
    }

    CustomDialog {
        id: notificationDialog
        objectName: "updateOfferDialog"
        showOK: false
        showYes: true
        yesText: "Update"
        showNo: true
        noText: "Later"
        z: 140
        onYesButtonPressed: {
            if (nickname === "AppVersion") {
                appUpdateRect.visible = true
                rootQML.checkAppUpdate = true
                applicationUpdater.checkForUpdate()
            } else if (nickname === "FWVersionPopup") {
                // Refused while the processor reconfigures: the offer stays
                // for the end of it.
                if (rootQML.pageLocked(ScreenIds.setting)) {
                    errorText = "Settings cannot open while the processor reconfigures: press Update once it has ended."
                    return
                }
                rootQML.viewTransition(ScreenIds.setting)
                rootQML.downloadFWFromCloud()
            }
            forceClose()
        }
        onNoButtonPressed: {
            if (nickname === "AppVersion")
                rootQML.changeStateOfdeviceSearching("start")
            forceClose()
        }
    }

    // The end of every long operation, told here whatever page is current
    // (the processor can replace a page under its lock): one at a time,
    // oldest first. The pages show progress only.
    function tellOperationEnd() {
        if (operationEndDialog.visible || operationReports.count === 0)
            return
        var end = operationReports.first()
        operationEndDialog.headingText = end.heading
        operationEndDialog.action = end.action
        operationEndDialog.present("operationEnd", end.title, end.message, end.warning, end.action === "", false,
                                   false)
        // An OK that acts is never taken by Escape.
        operationEndDialog.showOK = end.action === ""
        operationEndDialog.showContinue = end.action !== ""
    }

    function operationEndAccepted() {
        var action = operationEndDialog.action
        operationEndDialog.forceClose()
        operationReports.dismiss()
        if (action === "restartDevice") {
            shutdown.write("1")
            rootQML.restartDevice()
        }
    }

    Connections {
        target: operationReports
        function onCountChanged() { Qt.callLater(rootQML.tellOperationEnd) }
    }

    SVController {
        id: shutdown
        objectName: "shutdown"
        svPath: "\\this\\Node\\SV\\Shutdown\\$"
    }

    CustomDialog {
        id: operationEndDialog
        objectName: "operationEndDialog"
        z: 160
        messageLineLimit: 20
        continueText: "OK"
        onOkButtonPressed: rootQML.operationEndAccepted()
        onCancelButtonPressed: rootQML.operationEndAccepted()
    }

    // A restore ends with the processor's restart, on whatever page.
    Connections {
        target: deviceBackup
        function onRestartRequested() { rootQML.restartDevice() }
    }

    CustomDialog {
        id: updateErrorDialog
        objectName: "updateErrorDialog"
        z: 165
        onOkButtonPressed: forceClose()
    }

    CustomDialog {
        id: devBusy
        objectName: "devBusy"
        messageText: "Device busy ..."
        showLoadingAnimation: true
        z: 130
        onVisibleChanged: {
            rootQML.masterControlVisibility(!visible && ScreenIds.page(cvViewLoader.screenId) !== undefined
                                            && ScreenIds.page(cvViewLoader.screenId).panel)
            rootQML.systemPopupVisible(visible)
        }
    }

    CustomDialog {
        id: reconfigDailog
        objectName: "reconfigDailog"
        headingText: "Speaker Layout Change - Reconfiguration"
        messageText: "Sorellan is being reconfigured for new speaker layout \n Please wait..."
        showLoadingAnimation: true
        z: 131
        onVisibleChanged: {
            rootQML.masterControlVisibility(!visible && ScreenIds.page(cvViewLoader.screenId) !== undefined
                                            && ScreenIds.page(cvViewLoader.screenId).panel)
            rootQML.systemPopupVisible(visible)
        }
    }

    Rectangle {
        id: appUpdateRect
        objectName: "appUpdateRect"
        anchors.fill: parent
        visible: false
        color: "black"
        z: 160
        Image {
            anchors.fill: parent
            source: "../images/BG.png"
            fillMode: Image.PreserveAspectCrop
        }
        MouseArea { anchors.fill: parent }

        Column {
            id: progressArea
            objectName: "updateProgressArea"
            visible: applicationUpdater.downloadInProgress
            anchors.centerIn: parent
            width: parent.width * 0.4
            height: parent.height * 0.1
            spacing: rootQML.dpY(6)
            Text {
                text: applicationUpdater.progress.toFixed(2) + "%"
                color: "white"
                font.pixelSize: rootQML.dpY(14)
                anchors.horizontalCenter: parent.horizontalCenter
            }
            ProgressBar {
                id: updateProgressBar
                width: parent.width
                from: 0
                to: 100
                value: applicationUpdater.progress
                background: Rectangle { implicitHeight: rootQML.dpY(10); color: "#313030"; radius: 3 }
                contentItem: Item {
                    implicitHeight: rootQML.dpY(10)
                    Rectangle {
                        width: updateProgressBar.visualPosition * parent.width
                        height: parent.height
                        radius: 3
                        color: "#81AB2F"
                    }
                }
            }
            Text {
                text: "Downloading Update"
                color: "white"
                font.pixelSize: rootQML.dpY(14)
                anchors.horizontalCenter: parent.horizontalCenter
            }
        }
        Image {
            objectName: "updateCloseButton"
            visible: applicationUpdater.downloadInProgress
            source: "../images/Close.png"
            width: rootQML.dpX(30)
            height: width
            anchors.right: progressArea.right
            anchors.bottom: progressArea.top
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    applicationUpdater.cancelDownload()
                    rootQML.closeAppUpdate()
                }
            }
        }
    }

    Connections {
        target: ctrl
        function onReconfigInProgressChanged(reconfigInProgress) {
            if (reconfigInProgress) {
                rootQML.endAutoEqForReconfiguration()
                if (rootQML.appState === AppState.userState || rootQML.role === RoleType.user) {
                    rootQML.appState = AppState.readingConfig
                    rootQML.role = RoleType.user
                } else if (rootQML.appState === AppState.adminState
                           && cvViewLoader.screenId !== ScreenIds.speakerLayout
                           && cvViewLoader.screenId !== ScreenIds.initialSetup) {
                    rootQML.viewTransition(ScreenIds.speakerLayout)
                }
                if (ctrl.config !== -1) {
                    ctrl.config = -1
                    svCurrConfig.reset()
                    rootQML.bindConfiguration()
                }
            }
            if (reconfigInProgress)
                reconfigDailog.show()
            else
                reconfigDailog.forceClose()
            rootQML.currentConfig(rootQML.config)
            if (!reconfigInProgress && rootQML.appState === AppState.readingConfig && rootQML.config !== -1)
                rootQML.applyConfiguration(rootQML.config)
        }
        function onDeviceBusyChanged(deviceBusy) {
            if (rootQML.appBusyState === 0) {
                if (deviceBusy !== 0 && !ctrl.reconfigInProgress) {
                    devBusy.show()
                } else if (deviceBusy === 0 && devBusy.visible) {
                    devBusy.closeAfter1Sec()
                }
            } else if (deviceBusy === 0) {
                if (devBusy.visible)
                    devBusy.closeAfter1Sec()
                rootQML.appBusyState = 0
            }
        }
        function onSessionEnded() {
            svCurrConfig.reset()
            rootQML.unLoadAutoEq()
            // The processor's firmware offer goes with its session.
            if (notificationDialog.nickname === "FWVersionPopup")
                notificationDialog.forceClose()
            // The updaters' reset at a session's end says nothing: an update
            // the person waits for has ended with it (the notice of a loss
            // names a download).
            if (rootQML.checkAppUpdate)
                rootQML.closeAppUpdate()
        }
        function onCurrPresetName(name) { rootQML.currentProfileRecalled() }
        function onCurrSceneId(id) { rootQML.currentSceneIndex(id) }
        function onCurrPresetId(id) { rootQML.currentProfileIndex(id) }
        function onFwVersionChanged(fwVersion) {
            var check = Persistency.value(PR.const_CHECK_FW_UPDATES_ONSTART)
            // A download under way is not dropped for the check.
            if (ctrl.fwVersion !== "" && (check === true || check === "true") && !firmwareUpdater.downloadInProgress) {
                rootQML.devConnected = true
                firmwareUpdater.firmwareVersion = ctrl.fwVersion
                firmwareUpdater.checkForUpdate()
            } else {
                rootQML.devConnected = false
            }
        }
    }

    Connections {
        target: remoteConnectionWatchdog
        function onConnectionLost() {
            rootQML.onConnectionLostByWatchdog()
            rootQML.remoteConnectionLost()
        }
    }

    Connections {
        target: clientConnectionWatchdog
        function onConnectionLost() {
            rootQML.onConnectionLostByWatchdog()
            rootQML.clientConnectionLost()
        }
    }

    // The start-up application check; listens only while that check is pending.
    Connections {
        target: applicationUpdater
        enabled: rootQML.initialLaunch
        function onError(errorString) {
            console.log("application update check: " + errorString)
            rootQML.initialLaunch = false
        }
        function onLatestVersionWithUrl(version, imageUrl) {
            rootQML.initialLaunch = false
            if (rootQML.installerPlatform && version !== "" && version !== applicationUpdater.applicationVersion) {
                rootQML.changeStateOfdeviceSearching("stop")
                notificationDialog.nickname = "AppVersion"
                notificationDialog.headingText = "Application Update Available"
                notificationDialog.messageText = applicationUpdater.installerInfo
                notificationDialog.show()
            }
            // The answer offered, the engine starts afresh; a download
            // started meanwhile goes on.
            if (!applicationUpdater.downloadInProgress)
                applicationUpdater.resetAll()
        }
    }

    // The update the user accepted; detached when that flow ends. It stays
    // attached through the install: an installer that does not open reports
    // here, and the window comes back.
    Connections {
        target: applicationUpdater
        enabled: rootQML.checkAppUpdate
        function onUpdateStateChanged(state) {
            if (state === ApplicationUpdater.DownloadUpdate) {
                rootQML.appDownloadStarted = true
                applicationUpdater.downLoadUpdate()
            }
            else if (state === ApplicationUpdater.InstallUpdate) {
                // Downloaded: what fails now is the install's, told here.
                rootQML.appDownloadStarted = false
                applicationUpdater.installUpdate()
            }
        }
        function onError(errorString) {
            console.log("application update: " + errorString)
            var downloading = rootQML.appDownloadStarted
            rootQML.closeAppUpdate()
            // A failed download is told with the operations' ends.
            if (!downloading)
                updateErrorDialog.present("networkError", "Application Download Failed!", errorString, true, true,
                                          false, false)
        }
        function onLatestVersionWithUrl(version, imageUrl) {
            if (applicationUpdater.updateState === ApplicationUpdater.CheckForUpdate)
                rootQML.closeAppUpdate()
        }
        function onShowCachedInfo() { console.log("application update: a newer installer is in the cache") }
    }

    Connections {
        target: firmwareUpdater
        enabled: rootQML.devConnected
        function onError(errorString) { rootQML.devConnected = false }
        function onLatestVersionChanged(version) {
            rootQML.devConnected = false
            if (version !== "" && version !== firmwareUpdater.firmwareVersion) {
                notificationDialog.nickname = "FWVersionPopup"
                notificationDialog.headingText = "Firmware Update Available"
                notificationDialog.messageText = firmwareUpdater.installerInfo
                notificationDialog.show()
            }
            if (!firmwareUpdater.downloadInProgress)
                firmwareUpdater.resetAll()
        }
    }
}
