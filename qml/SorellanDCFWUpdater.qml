import QtQuick 2.12
import DCFirmwareUpdater 1.0
import "components"
import "dialogs"
import "outputconfig"
import "popup"
import "settings"
import "../other/CorvaneConst.js" as PR

// The desktop controllers' firmware: the newest image from the update server
// loaded onto one controller from its row, or a local file sent to the ticked
// controllers one after another. Navigation stays locked while a transfer or
// the image's download runs.
// A row's load belongs to controllerLoads, not to its row or this page: it
// goes on when either goes, and the page follows its state. The window tells
// the end of every transfer (operationReports); the page shows progress.
Item {
    id: page
    objectName: "sorellanDCFWPage"

    // The swipe host: its menuEnabled locks the tool bar and the page dots.
    property Item parentArea: null
    // The page searches for controllers each time it comes into view, when the
    // processor's firmware supports them (as the discovery page does).
    readonly property bool inView: parentArea !== null && parentArea.currentIndex === 1
    onInViewChanged: {
        if (inView && ctrl.controlerSupport)
            desktopController.startScanning()
    }

    // Ticked controllers (IP addresses) in the order they were ticked; the
    // controller list holds the same selection.
    property var selection: []
    readonly property int countOfCheckedController: selection.length
    // What runs, from the objects that own it: the list's queue of the local
    // file and the row loads. A page built again meanwhile shows them.
    readonly property bool transferRunning: desktopController.queueRunning || controllerLoads.busy
    // A transfer, or the download of the newest image, runs (the engine's,
    // also one started on a page that has gone since).
    readonly property bool locked: transferRunning || strip.downloading || dcfirmwareUpdater.downloadInProgress
    onLockedChanged: page.followTransfers()
    onTransferRunningChanged: page.followTransfers()
    onParentAreaChanged: {
        if (page.locked)
            page.followTransfers()
        // Built again while the image downloads: the host opens here, where
        // the download shows, not on a locked page without it.
        if (strip.downloading && page.parentArea)
            page.parentArea.currentIndex = 1
    }
    // The file dialog; tests put a stand-in with open(), fileUrls and accepted().
    property QtObject fileDialog: localFileDialog

    readonly property string heading: "Sorellan Controller"

    // Every message and loading box the page shows (nickname, title).
    signal messageShown(string nickname, string title)

    // --- Messages -------------------------------------------------------

    // Messages shown while another message is up wait for its OK; a loading
    // box never hides a message.
    property var pendingMessages: []
    property string waitingLoadingHeading: ""

    function messageUp() {
        return messageDialog.visible && !messageDialog.showLoadingAnimation
    }

    function showDialog(nickName, heading, title, message, warning, info, question, confirm) {
        messageDialog.headingText = heading
        messageDialog.present(nickName, title, message, warning, info, question, confirm)
        page.messageShown(nickName, title)
    }

    // A warning with one OK button, after the messages already waiting.
    function showMessage(nickName, title, message) {
        if (page.messageUp()) {
            page.pendingMessages = page.pendingMessages.concat([{ nickname: nickName, title: title, message: message }])
            return
        }
        page.showDialog(nickName, page.heading, title, message, true, false, false, false)
    }

    function showLoading(nickName, heading) {
        if (page.messageUp()) {
            page.waitingLoadingHeading = heading
            return
        }
        if (messageDialog.visible && messageDialog.nickname === nickName && messageDialog.headingText === heading)
            return
        messageDialog.forceClose()
        messageDialog.nickname = nickName
        messageDialog.headingText = heading
        messageDialog.titleText = ""
        messageDialog.messageText = "Please wait..."
        messageDialog.showWarningImage = false
        messageDialog.showOK = false
        messageDialog.showCancel = false
        messageDialog.showYes = false
        messageDialog.showNo = false
        messageDialog.showLoadingAnimation = true
        messageDialog.show()
        page.messageShown(nickName, heading)
    }

    // Closes the loading box (a message stays up).
    function closeLoading() {
        page.waitingLoadingHeading = ""
        if (messageDialog.visible && messageDialog.showLoadingAnimation)
            messageDialog.forceClose()
    }

    function messageAcknowledged() {
        messageDialog.forceClose()
        if (page.pendingMessages.length > 0) {
            var next = page.pendingMessages[0]
            page.pendingMessages = page.pendingMessages.slice(1)
            page.showDialog(next.nickname, page.heading, next.title, next.message, true, false, false, false)
        } else if (page.waitingLoadingHeading !== "") {
            var waiting = page.waitingLoadingHeading
            page.waitingLoadingHeading = ""
            page.showLoading("dcfwupload", waiting)
        }
    }

    // --- Navigation and selection ---------------------------------------

    function lockNavigation(locked) {
        if (page.parentArea)
            page.parentArea.menuEnabled = !locked
    }

    // The busy box's heading: the controllers taking an image now, the row
    // loads' and the queue's; empty when none does. A binding, so it follows
    // every change of either, in any order.
    readonly property string busyHeading: {
        var busy = controllerLoads.loading.slice()
        var current = desktopController.queueCurrent
        if (current !== "" && busy.indexOf(current) < 0)
            busy.push(current)
        return busy.length > 0 ? "Firmware Uploading to " + busy.join(", ") + "." : ""
    }
    onBusyHeadingChanged: page.followTransfers()

    // Navigation locked and the master panel hidden exactly while a transfer
    // or a download runs, the busy box up while a controller takes an image.
    function followTransfers() {
        page.lockNavigation(page.locked)
        rootQML.masterControlVisibility(!page.locked)
        if (page.busyHeading !== "")
            page.showLoading("dcfwupload", page.busyHeading)
        else
            page.closeLoading()
    }

    function isTicked(ip) {
        return page.selection.indexOf(ip) >= 0
    }

    function setTicked(ip, ticked) {
        var rest = page.selection.filter(function(x) { return x !== ip })
        page.selection = ticked ? rest.concat([ip]) : rest
        desktopController.setForFWUpload(ip, ticked)
    }

    // A controller that left the list leaves the selection.
    function forget(ip) {
        if (page.isTicked(ip))
            page.setTicked(ip, false)
    }

    function clearTicks() {
        var ticked = page.selection
        page.selection = []
        for (var i = 0; i < ticked.length; ++i)
            desktopController.setForFWUpload(ticked[i], false)
    }

    // Configuring the buttons needs controller firmware 2.0.0 or later.
    function supportsButtonSettings(version) {
        return version !== "" && !dcfirmwareUpdater.isFirstGreaterThanSecond("2.0.0", version)
    }

    function configure(ip, version) {
        if (!page.supportsButtonSettings(version)) {
            page.showMessage("Version Compare", "",
                             "Configuration of button is not supported by current Controller Firmware Version. Please update!")
            return
        }
        desktopController.setCurrentController(ip)
        buttonPopup.ipaddress = ip
        buttonPopup.open()
    }

    // --- Local file to the ticked controllers ---------------------------

    function startLocalUpdate() {
        if (page.countOfCheckedController === 0) {
            page.showMessage("Select Controller", "Please select at least one Controller.", "")
            return
        }
        page.fileDialog.open()
    }

    // The list refuses a file while its queue runs (and says so); the ticks
    // stay for the next try.
    function localFileChosen(urls) {
        if (!urls || urls.length === 0 || page.selection.length === 0)
            return
        if (!desktopController.uploadFWFileToController(urls[0].toString()) && !desktopController.queueRunning)
            page.clearTicks()
        page.followTransfers()
    }

    function endLocalTransfer() {
        page.clearTicks()
        page.followTransfers()
    }

    LocalFileDialog {
        id: localFileDialog
        title: "Controller Firmware"
        startFolder: documentsFolder
        nameFilters: ["(*.db)"]
    }

    Connections {
        target: page.fileDialog
        function onAccepted() { page.localFileChosen(page.fileDialog.fileUrls) }
    }

    Connections {
        target: desktopController
        // The queue's end (the window tells it, and every failure in it).
        function onAllUploadDone() { page.endLocalTransfer() }
        function onUploadsFailed(failed, uploaded) { page.endLocalTransfer() }
        function onDcDisconnected(host) { page.forget(host) }
    }

    // The page's own end of a failed check or download (the strip shows the failure).
    Connections {
        target: dcfirmwareUpdater
        function onError(errorString) { dcfirmwareUpdater.isIdle = true }
    }

    // --- Layout -----------------------------------------------------------

    Rectangle {
        id: processorPanel
        objectName: "dcfwProcessorPanel"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: rootQML.dpX(12)
        height: rootQML.dpY(64)
        color: "#26262c"

        Row {
            anchors.fill: parent
            anchors.leftMargin: rootQML.dpX(16)
            spacing: rootQML.dpX(24)
            Repeater {
                model: [
                    { label: "Processor IP", name: "dcfwProcessorIp", value: Persistency.value("Dev/IPAddress", "") },
                    { label: "Name", name: "dcfwProcessorName", value: ctrl.deviceName },
                    { label: "Version", name: "dcfwProcessorVersion", value: ctrl.fwVersion },
                    { label: "Processor Id", name: "dcfwProcessorId", value: ctrl.nodeAddress }
                ]
                delegate: Column {
                    id: fact
                    required property var modelData
                    anchors.verticalCenter: parent.verticalCenter
                    width: rootQML.dpX(210)
                    spacing: rootQML.dpY(4)
                    Text {
                        text: fact.modelData.label
                        textFormat: Text.PlainText
                        color: PR.const_SUBITEM_FONT_COLOR
                        font.pixelSize: rootQML.dpY(12)
                    }
                    Text {
                        objectName: fact.modelData.name
                        width: parent.width
                        text: fact.modelData.value
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: PR.const_OFFWHITE
                        font.pixelSize: rootQML.dpY(15)
                    }
                }
            }
        }
    }

    Rectangle {
        id: listPanel
        anchors.top: processorPanel.bottom
        anchors.topMargin: rootQML.dpY(10)
        anchors.left: processorPanel.left
        anchors.right: processorPanel.right
        anchors.bottom: strip.top
        anchors.bottomMargin: rootQML.dpY(10)
        color: "#26262c"

        // Shares of the row width: tick, name, address, version, buttons, firmware.
        readonly property var shares: [0.06, 0.22, 0.16, 0.14, 0.14, 0.28]
        function columnWidth(column) { return (width - 10) * shares[column] }

        Rectangle {
            id: listTitle
            width: parent.width
            height: rootQML.dpY(36)
            color: "#3e3e41"
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: rootQML.dpX(12)
                text: "Sorellan Desktop Controllers"
                textFormat: Text.PlainText
                color: PR.const_HEADING_FONT_COLOR
                font.pixelSize: rootQML.dpY(16)
            }
        }

        Row {
            id: columnHeadings
            anchors.top: listTitle.bottom
            width: parent.width
            height: rootQML.dpY(30)
            Repeater {
                model: ["", "Device Name", "IP Address", "Current Version", "Button Settings", ""]
                delegate: Text {
                    required property int index
                    required property string modelData
                    width: listPanel.columnWidth(index)
                    height: columnHeadings.height
                    text: modelData
                    textFormat: Text.PlainText
                    color: PR.const_SUBITEM_FONT_COLOR
                    font.pixelSize: rootQML.dpY(13)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
            }
        }

        CustomListView {
            id: controllerList
            objectName: "dcfwControllerList"
            anchors.top: columnHeadings.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            model: connectedController
            onCountChanged: {
                if (count > 0)
                    currentIndex = 0
            }

            delegate: Rectangle {
                id: row
                required property int index
                required property var model
                readonly property string instanceName: row.model.InstanceName
                readonly property string ipAddress: row.model.IPAddress
                readonly property string softwareVersion: row.model.SoftwareVersion
                readonly property string fwUploaded: row.model.IsFWUploaded

                objectName: "dcfwRow_" + index
                width: controllerList.width - 10
                height: rootQML.dpY(52)
                color: controllerList.currentIndex === index ? "#4a5238" : (index % 2 ? "#3f3f42" : "#3b3b3e")

                // The load area: "empty", "offer" or "upToDate"; the spinner
                // instead while a load to this controller runs.
                property string loadState: "empty"
                property string loadText: ""
                // A row load, or the queue, holds this controller (taking
                // the file or waiting for it): no second image is offered.
                readonly property bool transferring: controllerLoads.loading.indexOf(row.ipAddress) >= 0
                                                     || desktopController.queueHeld.indexOf(row.ipAddress) >= 0
                // A row that comes back while its load runs offers it again afterwards.
                onTransferringChanged: {
                    if (!row.transferring && row.loadState === "empty"
                            && dcfirmwareUpdater.updateState === DCFirmwareUpdater.UploadUpdate)
                        row.offer()
                }

                function offer() {
                    row.loadText = "Load v" + dcfirmwareUpdater.latestVersion
                    row.loadState = "offer"
                }

                // The load area by the engine's newest image, also one
                // downloaded while the page was away: offered where it is newer
                // than the controller's, up to date where not, else empty.
                function showImage(version) {
                    row.loadText = ""
                    if (dcfirmwareUpdater.updateState !== DCFirmwareUpdater.UploadUpdate || version === "")
                        row.loadState = "empty"
                    else if (dcfirmwareUpdater.isFirstGreaterThanSecond(version, row.softwareVersion))
                        row.offer()
                    else
                        row.loadState = "upToDate"
                }
                Component.onCompleted: row.showImage(dcfirmwareUpdater.latestVersion)

                function load() {
                    if (dcfirmwareUpdater.updateState !== DCFirmwareUpdater.UploadUpdate || row.transferring)
                        return
                    controllerLoads.load(row.ipAddress, dcfirmwareUpdater.latestVersion)
                }

                ListView.onRemove: page.forget(row.ipAddress)

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        controllerList.currentIndex = row.index
                        desktopController.setCurrentController(row.ipAddress)
                    }
                }

                Connections {
                    target: dcfirmwareUpdater
                    function onUpdateStateChanged(state) {
                        if (state === DCFirmwareUpdater.CheckingForUpdate || state === DCFirmwareUpdater.DownloadUpdate) {
                            row.loadState = "empty"
                            row.loadText = ""
                        }
                    }
                    function onLatestVersionWithUrl(version, imageUrl) { row.showImage(version) }
                }

                Row {
                    anchors.fill: parent

                    GridCheckBox {
                        objectName: "dcfwTick_" + row.index
                        width: listPanel.columnWidth(0)
                        height: row.height
                        checked: page.isTicked(row.ipAddress)
                        onClicked: page.setTicked(row.ipAddress, !checked)
                    }
                    Text {
                        objectName: "dcfwName_" + row.index
                        width: listPanel.columnWidth(1)
                        height: row.height
                        text: row.instanceName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: PR.const_OFFWHITE
                        font.pixelSize: rootQML.dpY(14)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        width: listPanel.columnWidth(2)
                        height: row.height
                        text: row.ipAddress
                        textFormat: Text.PlainText
                        color: PR.const_OFFWHITE
                        font.pixelSize: rootQML.dpY(14)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        objectName: "dcfwVersion_" + row.index
                        width: listPanel.columnWidth(3)
                        height: row.height
                        text: row.softwareVersion
                        textFormat: Text.PlainText
                        color: PR.const_OFFWHITE
                        font.pixelSize: rootQML.dpY(14)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Item {
                        width: listPanel.columnWidth(4)
                        height: row.height
                        CustomButton {
                            objectName: "dcfwConfigure_" + row.index
                            anchors.centerIn: parent
                            width: parent.width * 0.8
                            height: parent.height * 0.7
                            size_percentage: 100
                            radius: 3
                            setStateOnClick: false
                            uncheckedText: "Configure"
                            pixelSize: rootQML.dpY(13)
                            onButtonClicked: page.configure(row.ipAddress, row.softwareVersion)
                        }
                    }
                    Item {
                        id: statusCell
                        width: listPanel.columnWidth(5)
                        height: row.height

                        Text {
                            objectName: "dcfwResult_" + row.index
                            anchors.fill: parent
                            visible: row.fwUploaded !== ""
                            text: row.fwUploaded
                            textFormat: Text.PlainText
                            color: PR.const_HIGHLIGHT
                            font.pixelSize: rootQML.dpY(13)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }

                        Item {
                            anchors.fill: parent
                            visible: row.fwUploaded === ""

                            Row {
                                objectName: "dcfwUpToDate_" + row.index
                                anchors.centerIn: parent
                                visible: row.loadState === "upToDate" && !row.transferring
                                spacing: rootQML.dpX(6)
                                Text {
                                    text: "\u2713"
                                    color: PR.const_HIGHLIGHT
                                    font.pixelSize: rootQML.dpY(16)
                                    font.bold: true
                                }
                                Text {
                                    text: "Device Firmware is up to date."
                                    textFormat: Text.PlainText
                                    color: PR.const_OFFWHITE
                                    font.pixelSize: rootQML.dpY(13)
                                }
                            }
                            Image {
                                objectName: "dcfwRowSpinner_" + row.index
                                anchors.centerIn: parent
                                width: rootQML.dpY(30)
                                height: width
                                visible: row.transferring
                                source: "../images/ActivityIndicatorLight.png"
                                fillMode: Image.PreserveAspectFit
                                RotationAnimation on rotation {
                                    from: 0
                                    to: 360
                                    duration: 2000
                                    loops: Animation.Infinite
                                    running: row.transferring
                                }
                            }
                            CustomButton {
                                objectName: "dcfwLoad_" + row.index
                                anchors.centerIn: parent
                                width: parent.width * 0.6
                                height: parent.height * 0.7
                                size_percentage: 100
                                radius: 3
                                visible: row.loadState === "offer" && !row.transferring
                                setStateOnClick: false
                                uncheckedText: row.loadText
                                uncheckedBGColor: "#6CAB1F"
                                pressedBGColor: "#5a911a"
                                pixelSize: rootQML.dpY(13)
                                onButtonClicked: row.load()
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "dcfwNoControllers"
            anchors.centerIn: controllerList
            visible: controllerList.count === 0
            text: "No desktop controller is connected."
            textFormat: Text.PlainText
            color: PR.const_SUBITEM_FONT_COLOR
            font.pixelSize: rootQML.dpY(14)
        }
    }

    // Check and download of the newest controller image; the rows load it.
    UpdateStrip {
        id: strip
        objectName: "dcfwUpdateStrip"
        anchors.bottom: parent.bottom
        anchors.left: processorPanel.left
        anchors.right: processorPanel.right
        anchors.bottomMargin: rootQML.dpY(10)
        height: rootQML.dpY(100)
        updater: dcfirmwareUpdater
        host: page
        heading: page.heading
        title: "Controller Firmware"
        namePrefix: "dcfw"
        showStartupBox: false
        readyStep: false
        idleText: "Check for Update"
        showUpToDate: false
        errorsOnlyWhenWaiting: true
        failedTitle: "Firmware Download Failed!"
        actionEnabled: controllerList.count > 0 && !dcfirmwareUpdater.downloadInProgress

        CustomButton {
            id: localButton
            objectName: "dcfwLocalUpdate"
            width: rootQML.dpX(200)
            height: rootQML.dpY(40)
            size_percentage: 100
            radius: 3
            enabled: controllerList.count > 0 && !page.locked
            setStateOnClick: false
            uncheckedText: "Local Firmware Update"
            onButtonClicked: page.startLocalUpdate()
        }
    }

    ButtonSettingPopupFile {
        id: buttonPopup
        controllers: desktopController
    }

    // The list keeps no selection the page no longer shows.
    Component.onDestruction: page.clearTicks()

    CustomDialog {
        id: messageDialog
        objectName: "dcfwDialog"
        onOkButtonPressed: page.messageAcknowledged()
        onCancelButtonPressed: page.messageAcknowledged()
    }
}
