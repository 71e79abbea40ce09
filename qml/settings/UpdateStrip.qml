import QtQuick 2.12
import QtQuick.Controls 2.12
import "../components"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// One update strip: a title, facts about the installed version, the "Check on
// startup" box and one action button that checks, downloads and offers the
// image of an update engine, with its busy indicator, progress area (with a
// close button that cancels) and up-to-date notice. Visibilities are set by
// the handlers below, as the engine's properties change without signals.
// The owner gives the texts and the engine and reacts to the few signals.
Rectangle {
    id: strip

    // The update engine (firmwareUpdater, applicationUpdater).
    property QtObject updater: null
    // The host page: showDialog(nickname, heading, title, message, warning, info, question, confirm).
    property Item host: null
    property string title: ""
    // Object names of the parts: <namePrefix>Button, <namePrefix>Busy, ...
    property string namePrefix: "update"
    // The settings store (Persistency) and the key of the "Check on startup" box.
    property QtObject store: null
    property string startupKey: ""
    // The version installed now; a catalogue version that differs is offered.
    property string installedVersion: ""
    // Label of the button once the image is ready: "Load v", "Install v".
    property string readyPrefix: "Load v"
    property string upToDateText: ""
    // Title of the failure dialogs and the end of the cached-image message.
    property string failedTitle: ""
    property string cachedAction: ""
    // The up-to-date notice only after a check started on this strip.
    property bool upToDateOnlyWhenAsked: false
    // Failures shown only while the user waited for them.
    property bool errorsOnlyWhenWaiting: false
    // A newer version may be downloaded here (else newerVersionRefused).
    property bool downloadAllowed: true
    // Updater errors are not this strip's while true (a loader runs).
    property bool ignoreErrors: false
    // The heading of its dialogs.
    property string heading: "Sorellan"
    property bool showStartupBox: true
    // Once the image is ready the button offers it (readyPrefix); without a
    // ready step (the controller rows load the image) it checks again.
    property bool readyStep: true
    // The button's text while idle.
    property string idleText: "Check for Updates"
    // The up-to-date notice replaces the button; without it the button stays.
    property bool showUpToDate: true
    property bool actionEnabled: true
    // Facts shown under the title.
    default property alias facts: factColumn.data

    // The engine's UpdateState values.
    readonly property int checkState: 0
    readonly property int checkingState: 1
    readonly property int downloadState: 2
    readonly property int readyState: 3

    readonly property bool buttonShown: actionButton.visible
    readonly property bool progressShown: progressArea.visible
    readonly property string buttonText: actionButton.uncheckedText
    property bool askedHere: false
    // From a check or download started here to its end. The engine announces
    // the idle state before its error, so what shows by then cannot tell.
    property bool waiting: false

    // A download of the engine runs, started on this strip or on one built
    // before it (from the click here to the engine's start of it too): the
    // host locks its navigation meanwhile.
    readonly property bool downloading: downloadClicked || (updater !== null && updater.downloadInProgress)
    // From a click on "Download" here to the download's end.
    property bool downloadClicked: false
    // From a download's start, here or on a strip built before, to its error
    // or image (its failure is told with the operations' ends; the engine is
    // idle by its error).
    property bool downloadAsked: false

    // What the engine runs when the strip is built (its page built again):
    // a download goes on with its bar, a check with the busy indicator and
    // its answer shown here.
    Component.onCompleted: {
        if (updater === null)
            return
        downloadAsked = updater.downloadInProgress
        if (updater.updateState === checkingState && !updater.isIdle) {
            askedHere = true
            waiting = true
            actionButton.visible = false
            busy.visible = true
        }
    }

    // The user pressed the button in the ready state (load or install).
    signal readyClicked()
    // A download started from the button, and the end of a download or check.
    signal downloadStarted()
    signal settled()
    // A newer version that may not be downloaded here.
    signal newerVersionRefused(string version)

    color: "#26262c"
    radius: Theme.dpY(4)

    function stateLabel(state) {
        if (state === downloadState)
            return "Download v" + updater.latestVersion
        if (state === readyState && readyStep)
            return readyPrefix + updater.latestVersion
        return idleText
    }

    // The states in which the button checks.
    function checksIn(state) { return state === checkState || (state === readyState && !readyStep) }

    // The busy indicator of the button, also while a loader connects.
    function showBusy(on) {
        busy.visible = on
        if (on)
            actionButton.visible = false
    }

    function hideButton() { actionButton.visible = false }

    // A version other than the installed one, compared as numbers.
    function differsFromInstalled(version) {
        return updater.isFirstGreaterThanSecond(version, installedVersion)
                || updater.isFirstGreaterThanSecond(installedVersion, version)
    }

    function showIdleButton(text) {
        actionButton.uncheckedText = text
        actionButton.visible = true
    }

    // The button's action in the updater's state.
    function act() {
        if (!actionEnabled)
            return
        askedHere = true
        var state = updater.updateState
        if (checksIn(state)) {
            actionButton.visible = false
            busy.visible = true
            waiting = true
            updater.checkForUpdate()
            return
        }
        switch (state) {
        case downloadState:
            actionButton.visible = false
            busy.visible = false
            progressBar.value = 0
            progressArea.visible = true
            waiting = true
            downloadClicked = true
            downloadAsked = true
            downloadStarted()
            updater.downLoadUpdate()
            break
        case readyState:
            readyClicked()
            break
        default:
            break
        }
    }

    // The end of a download or check.
    function settle() {
        downloadClicked = false
        settled()
    }

    function cancelDownload() {
        waiting = false
        downloadAsked = false
        progressArea.visible = false
        progressBar.value = 0
        showIdleButton("Check for Updates")
        updater.cancelDownload()
    }

    Connections {
        target: strip.updater
        function onUpdateStateChanged(state) {
            if (strip.checksIn(state)) {
                strip.showIdleButton(strip.idleText)
                progressArea.visible = false
                upToDate.visible = false
                strip.settle()
            } else if (state === strip.readyState) {
                actionButton.uncheckedText = strip.stateLabel(strip.readyState)
                progressArea.visible = false
                actionButton.visible = true
                strip.settle()
            }
        }
        function onLatestVersionWithUrl(version, imageUrl) {
            strip.waiting = false
            if (version !== "" && strip.differsFromInstalled(version)) {
                actionButton.visible = true
                busy.visible = false
                if (!strip.downloadAllowed)
                    strip.newerVersionRefused(version)
                else if (strip.updater.updateState !== strip.readyState)
                    actionButton.uncheckedText = "Download v" + version
            } else if (!strip.showUpToDate) {
                busy.visible = false
                progressArea.visible = false
                strip.showIdleButton(strip.idleText)
            } else if (!strip.upToDateOnlyWhenAsked || strip.askedHere) {
                busy.visible = false
                actionButton.visible = false
                upToDate.visible = true
            }
        }
        function onDownloadInProgressChanged(inProgress) {
            if (inProgress)
                strip.downloadAsked = true
        }
        function onProgressChanged(progress) {
            if (progress <= 100)
                progressBar.value = progress
        }
        function onUpdateDownloaded() {
            strip.waiting = false
            strip.downloadAsked = false
            actionButton.uncheckedText = strip.stateLabel(strip.readyState)
            progressArea.visible = false
            actionButton.visible = true
            strip.settle()
        }
        function onShowCachedInfo() {
            strip.waiting = false
            actionButton.uncheckedText = strip.stateLabel(strip.readyState)
            strip.settle()
            strip.host.showDialog("networkError", strip.heading, strip.failedTitle,
                                  "Failed to connect to update server. A later version v" + strip.updater.latestVersion
                                  + " found in download cache. Please click '" + actionButton.uncheckedText + "' "
                                  + strip.cachedAction, false, true, false, false)
        }
        function onError(errorString) {
            if (strip.ignoreErrors)
                return
            var wasWaiting = strip.waiting || busy.visible || progressArea.visible
            // A failed download is told with the operations' ends.
            var wasDownload = strip.downloadAsked
            strip.downloadAsked = false
            strip.waiting = false
            progressArea.visible = false
            progressBar.value = 0
            busy.visible = false
            strip.showIdleButton("Check for Updates")
            strip.settle()
            if (!wasDownload && (wasWaiting || !strip.errorsOnlyWhenWaiting))
                strip.host.showDialog("networkError", strip.heading, strip.failedTitle, errorString, true, true, false,
                                      false)
        }
    }

    Text {
        id: titleText
        objectName: strip.namePrefix + "Title"
        x: Theme.dpX(20)
        y: Theme.dpY(10)
        text: strip.title
        textFormat: Text.PlainText
        color: PR.const_HIGHLIGHT
        font.pixelSize: Theme.dpY(18)
        font.bold: true
    }

    CheckBox {
        id: startupBox
        objectName: strip.namePrefix + "StartupCheck"
        visible: strip.showStartupBox
        anchors.right: parent.right
        anchors.rightMargin: Theme.dpX(20)
        anchors.verticalCenter: titleText.verticalCenter
        text: "Check on startup"
        checked: {
            var stored = strip.store ? strip.store.value(strip.startupKey, true) : true
            return stored === true || stored === "true"
        }
        onToggled: strip.store.setValue(strip.startupKey, startupBox.checked)
        contentItem: Text {
            leftPadding: startupBox.indicator.width + Theme.dpX(8)
            text: startupBox.text
            textFormat: Text.PlainText
            color: PR.const_OFFWHITE
            font.pixelSize: Theme.dpY(14)
            verticalAlignment: Text.AlignVCenter
        }
    }

    Column {
        id: factColumn
        x: Theme.dpX(20)
        anchors.top: titleText.bottom
        anchors.topMargin: Theme.dpY(8)
        width: parent.width * 0.55
        spacing: Theme.dpY(4)
    }

    // The action area at the right: button, busy indicator, progress, notice.
    Item {
        id: actionArea
        anchors.right: parent.right
        anchors.rightMargin: Theme.dpX(20)
        anchors.top: titleText.bottom
        anchors.topMargin: Theme.dpY(8)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.dpY(8)
        width: parent.width * 0.36

        StripButton {
            id: actionButton
            objectName: strip.namePrefix + "Button"
            anchors.centerIn: parent
            width: parent.width * 0.7
            height: Math.min(parent.height, Theme.dpY(40))
            visible: !progressArea.visible && !upToDate.visible
            enabled: strip.actionEnabled
            checked: strip.updater.updateState === strip.downloadState
                     || (strip.updater.updateState === strip.readyState && strip.readyStep)
            uncheckedText: strip.stateLabel(strip.updater.updateState)
            checkedText: uncheckedText
            pressedBGColor: checked ? "#6CAB1F" : "#d4e8b1"
            checkedBGColor: "#6CAB1F"
            onButtonClicked: strip.act()
        }

        Spinner {
            id: busy
            objectName: strip.namePrefix + "Busy"
            visible: false
        }

        Item {
            id: progressArea
            objectName: strip.namePrefix + "Progress"
            anchors.fill: parent
            visible: strip.updater.downloadInProgress

            Text {
                id: percent
                objectName: strip.namePrefix + "ProgressText"
                anchors.bottom: progressBar.top
                anchors.bottomMargin: Theme.dpY(6)
                anchors.horizontalCenter: progressBar.horizontalCenter
                text: progressBar.value.toFixed(2) + "%"
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(14)
            }

            ProgressBar {
                id: progressBar
                objectName: strip.namePrefix + "ProgressBar"
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.right: cancelButton.left
                anchors.rightMargin: Theme.dpX(8)
                from: 0
                to: 100
                value: strip.updater.progress
                // The filled part is the bright one.
                background: Rectangle {
                    implicitHeight: Theme.dpY(8)
                    radius: 3
                    color: "#313030"
                }
                contentItem: Item {
                    implicitHeight: Theme.dpY(8)
                    Rectangle {
                        objectName: strip.namePrefix + "ProgressFill"
                        width: progressBar.visualPosition * parent.width
                        height: parent.height
                        radius: 3
                        color: "#81AB2F"
                    }
                }
            }

            Image {
                id: cancelButton
                objectName: strip.namePrefix + "Cancel"
                anchors.right: parent.right
                anchors.verticalCenter: progressBar.verticalCenter
                width: Theme.dpY(24)
                height: width
                source: "../../images/Close.png"
                fillMode: Image.PreserveAspectFit
                visible: strip.updater.downloadInProgress
                MouseArea {
                    anchors.fill: parent
                    onClicked: strip.cancelDownload()
                }
            }

            Text {
                objectName: strip.namePrefix + "ProgressTitle"
                anchors.top: progressBar.bottom
                anchors.topMargin: Theme.dpY(4)
                anchors.horizontalCenter: progressBar.horizontalCenter
                text: "Downloading Update"
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(13)
            }
        }

        Row {
            id: upToDate
            objectName: strip.namePrefix + "UpToDate"
            anchors.centerIn: parent
            spacing: Theme.dpX(8)
            visible: false

            // A tick.
            Item {
                width: Theme.dpY(20)
                height: width
                anchors.verticalCenter: parent.verticalCenter
                Rectangle {
                    x: parent.width * 0.08; y: parent.height * 0.52
                    width: parent.width * 0.4; height: parent.height * 0.14
                    rotation: 45; color: "#6CAB1F"; antialiasing: true
                }
                Rectangle {
                    x: parent.width * 0.28; y: parent.height * 0.42
                    width: parent.width * 0.72; height: parent.height * 0.14
                    rotation: -50; color: "#6CAB1F"; antialiasing: true
                }
            }

            Text {
                objectName: strip.namePrefix + "UpToDateText"
                text: strip.upToDateText
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(15)
            }
        }
    }
}
