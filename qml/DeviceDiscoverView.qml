import QtQuick 2.12
import QtQuick.Controls 2.12
import DeviceDiscoveredListModel 1.0
import Sorellan24.sceeenid 1.0
import Sorellan24.roletype 1.0
import "components"
import "common"
import "popup"
import "../other/CorvaneConst.js" as PR
import "components/fields/DroppedKey.js" as DroppedKey
import TabEntry 1.0

// The first screen: the processors found on the network, manual entry by
// address, connecting and the choice of role.
Rectangle {
    id: page
    objectName: "page_1"
    color: "#1e1e22"

    // A connection attempt of this page is waiting for its login and role.
    property bool loginPending: false
    property string typedAddress: ""
    // Set when discovery reported an empty network.
    property bool nothingFound: false
    // Bound on the whole connect flow: login, details and master password.
    property int connectFlowTimeoutMs: 10000

    onLoginPendingChanged: {
        if (!loginPending)
            connectFlow.stop()
    }

    readonly property bool listEmpty: deviceList.count === 0 && searchListModel.rowCount() === 0
    readonly property bool showWarning: nothingFound && listEmpty

    DeviceDiscoveredListModel {
        id: searchListModel
        objectName: "searchListModel"
        onRowsInserted: page.nothingFound = false
        onScanningForDevices: page.nothingFound = false
        onNoDeviceFound: {
            if (deviceList.count === 0) {
                rootQML.closeAppUpdate()
                page.nothingFound = true
            }
        }
        onDeviceConfirmed: {
            if (!page.loginPending)
                return
            searchListModel.stopScanning()
            connectFlow.restart()
            ctrl.connectManually(page.typedAddress)
            manualEntry.forceClose()
            page.showDialogBoxWith("connectingToCorvane", "", "Connecting to Sorellan", false, true, false, true, false)
        }
        onInvalidIP: {
            if (!page.loginPending)
                return
            page.loginPending = false
            manualEntry.forceClose()
            page.showDialogBoxWith("invalidIP", "", "No Sorellan device found at " + page.typedAddress, true, false,
                                   false, false, true)
        }
        onAuthenticated: {
            if (!page.loginPending)
                return
            searchListModel.stopScanning()
            ctrl.readDeviceDetails()
        }
        onConnectionTimeOut: {
            if (page.loginPending)
                page.connectionFailed()
        }
    }

    Timer {
        id: connectFlow
        objectName: "connectFlowTimer"
        interval: page.connectFlowTimeoutMs
        onTriggered: {
            if (page.loginPending)
                page.connectionFailed()
        }
    }

    // Ends this page's connection attempt and says so.
    function connectionFailed() {
        page.loginPending = false
        roleSelection.close()
        rootQML.deviceConnected(false, RoleType.noRole)
        page.showDialogBoxWith("connectionFailed", "", "Could not establish connection to Sorellan", true, false,
                               false, false, true)
    }

    // A lost connection's notice, with what it interrupted on the processor
    // and the controller firmware transfers.
    function lostNotice(text) {
        var interrupted = operationReports.takeInterruptionNotice()
        return interrupted === "" ? text : text + "\n" + interrupted
    }

    function showDialogBoxWith(nickname, title, message, showOK, showCancel, showTextField, showLoadingAnimation,
                               showWarningImage) {
        notification.nickname = nickname
        notification.titleText = title
        notification.messageText = message
        notification.showOK = showOK
        notification.showCancel = showCancel
        notification.showTextField = showTextField
        notification.passwordMode = showTextField
        notification.showLoadingAnimation = showLoadingAnimation
        notification.showWarningImage = showWarningImage
        notification.dialogTopMargin = nickname === "noPassword" ? 0 : notification.height * 0.2
        notification.forceClose()
        notification.show()
    }

    function startSearching() {
        page.loginPending = false
        searchListModel.startScanning()
    }

    function grantRole(role) {
        page.loginPending = false
        if (role === RoleType.admin)
            ctrl.getSoftwareVersion()
        rootQML.deviceConnected(true, role)
    }

    // A role chosen after the connection went away only returns here.
    function connectionStillUp() {
        if (ctrl.isAuthenticated())
            return true
        page.loginPending = false
        roleSelection.close()
        notification.forceClose()
        rootQML.deviceConnected(false, RoleType.noRole)
        page.startSearching()
        return false
    }

    function connectTo(row, name, ip, firmware) {
        deviceList.currentIndex = row
        page.loginPending = true
        page.showDialogBoxWith("connectingToCorvane", "", "Connecting to Sorellan", false, true, false, true, false)
        searchListModel.stopScanning()
        connectFlow.restart()
        ctrl.connect(name, ip, firmware)
    }

    Connections {
        target: ctrl
        function onMasterPasswordChanged(masterPassword) {
            // An empty value is the reset of a disconnect, or no answer: the
            // connect flow's bound ends the attempt.
            if (!page.loginPending || masterPassword === "" || !ctrl.isAuthenticated())
                return
            connectFlow.stop()
            if (!ctrl.hasMasterPassword()) {
                page.grantRole(RoleType.admin)
                return
            }
            manualEntry.forceClose()
            notification.forceClose()
            roleSelection.open()
        }
    }

    Connections {
        target: rootQML
        function onRemoteConnectionLost() {
            page.showDialogBoxWith("connectionLost", "", page.lostNotice("Connection to Sorellan was lost!"), true,
                                   false, false, false, true)
        }
        function onClientConnectionLost() {
            page.showDialogBoxWith("connectionLost", "",
                                   page.lostNotice("No network available. Please check your network settings."),
                                   true, false, false, false, true)
        }
        function onChangeStateOfdeviceSearching(command) {
            if (command === "stop")
                searchListModel.stopScanning()
            else if (command === "start")
                searchListModel.startScanning()
        }
    }

    ToolBar {
        id: toolBar
        screenName: "Device Discovery"
        firmwareVersion: "App Version: " + appVersion
        onShowMenu: {
            menu.screenId = ScreenIds.deviceDiscovery
            menu.role = rootQML.role
            menu.visible = true
        }
        onShowHelpScreen: {
            help.visible = state
            rootQML.masterControlVisibility(!state)
        }
    }

    Rectangle {
        id: header
        anchors.top: toolBar.bottom
        anchors.topMargin: rootQML.dpY(10)
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: rootQML.dpX(PR.const_CV_SCREEN_LEFT_MARGIN)
        height: rootQML.dpY(50)
        color: PR.const_MID_GREY
        radius: 4

        Text {
            anchors.left: parent.left
            anchors.leftMargin: rootQML.dpX(16)
            anchors.verticalCenter: parent.verticalCenter
            text: "Choose Device"
            color: PR.const_OFFWHITE
            font.family: PR.const_HEADING_FONT
            font.pixelSize: rootQML.dpY(18)
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: rootQML.dpX(12)
            anchors.verticalCenter: parent.verticalCenter
            spacing: rootQML.dpX(12)
            Rectangle {
                objectName: "refreshButton"
                width: rootQML.dpX(44)
                height: rootQML.dpY(32)
                radius: height / 2
                color: refreshArea.pressed ? "#747477" : "#5f5f62"
                Text {
                    anchors.centerIn: parent
                    text: "\u21bb"
                    color: PR.const_OFFWHITE
                    font.pixelSize: rootQML.dpY(18)
                }
                MouseArea {
                    id: refreshArea
                    anchors.fill: parent
                    onClicked: searchListModel.startScanning()
                }
            }
            Rectangle {
                objectName: "manualEntryButton"
                width: rootQML.dpX(140)
                height: rootQML.dpY(32)
                radius: height / 2
                color: manualArea.pressed ? "#747477" : "#5f5f62"
                Text {
                    anchors.centerIn: parent
                    text: "Manual Entry"
                    color: PR.const_OFFWHITE
                    font.pixelSize: rootQML.dpY(14)
                }
                MouseArea {
                    id: manualArea
                    anchors.fill: parent
                    onClicked: manualEntry.open()
                }
            }
        }
    }

    Row {
        id: headings
        anchors.top: header.bottom
        anchors.topMargin: rootQML.dpY(10)
        anchors.left: header.left
        anchors.right: header.right
        height: rootQML.dpY(30)
        readonly property var widths: [0.26, 0.17, 0.17, 0.12, 0.12, 0.16]
        Repeater {
            model: ["Device Name", "IP Address", "Firmware Version", "", "Device ID", ""]
            Text {
                objectName: "heading_" + index
                width: headings.width * headings.widths[index]
                height: headings.height
                leftPadding: rootQML.dpX(12)
                verticalAlignment: Text.AlignVCenter
                text: modelData
                color: PR.const_SUBITEM_FONT_COLOR
                font.pixelSize: rootQML.dpY(13)
            }
        }
    }

    ListView {
        id: deviceList
        objectName: "deviceList"
        anchors.top: headings.bottom
        anchors.left: header.left
        anchors.right: header.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: rootQML.dpY(20)
        clip: true
        model: searchListModel
        onCountChanged: {
            if (count > 0)
                currentIndex = 0
        }
        delegate: Rectangle {
            id: row
            objectName: "deviceRow_" + IPAddress
            width: deviceList.width
            height: rootQML.dpY(50)
            readonly property bool current: ListView.isCurrentItem
            color: current ? "#bedc8b" : (index % 2 === 0 ? "#3b3b3e" : "#3f3f42")
            readonly property color textColor: current ? "#1e1e22" : PR.const_OFFWHITE
            MouseArea {
                anchors.fill: parent
                onClicked: deviceList.currentIndex = index
            }
            Row {
                anchors.fill: parent
                // The whole name, elided, while not editing; the editor starts
                // from the whole name and sends only what the user changed.
                Item {
                    width: row.width * headings.widths[0]
                    height: row.height
                    Text {
                        objectName: "nameText"
                        anchors.fill: parent
                        leftPadding: nameField.leftPadding
                        rightPadding: nameField.rightPadding
                        verticalAlignment: Text.AlignVCenter
                        visible: !nameField.activeFocus
                        text: InstanceName
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: row.textColor
                        font.pixelSize: rootQML.dpY(14)
                    }
                    TextField {
                        id: nameField
                        objectName: "nameField"
                        anchors.fill: parent
                        leftPadding: rootQML.dpX(12)
                        readonly property string deviceName: InstanceName
                        // A name longer than the field stays whole; typing never lengthens it.
                        maximumLength: Math.max(20, deviceName.length)
                        Component.onCompleted: revert()
                        color: activeFocus ? row.textColor : "transparent"
                        font.pixelSize: rootQML.dpY(14)
                        background: Item {}
                        // The name characters of the validators, without the double quote.
                        validator: RegExpValidator { regExp: /^[A-Za-z0-9 !#$%&'()+,\-.=@\[\]^_\\{}~]*$/ }
                        property bool edited: false
                        onTextEdited: {
                            edited = true
                            if (text.length >= 20)
                                maximumLength = Math.max(20, text.length)
                        }
                        onDeviceNameChanged: {
                            if (!activeFocus)
                                revert()
                        }
                        function revert() {
                            edited = false
                            maximumLength = Math.max(20, deviceName.length)
                            text = deviceName
                        }
                        // Sent without the spaces around it, as every name.
                        function sendName() {
                            var name = text.trim()
                            if (edited && name !== "" && name !== deviceName && name.length <= 20)
                                searchListModel.changeIntoName(IPAddress, name)
                            revert()
                        }
                        onPressed: deviceList.currentIndex = index
                        onActiveFocusChanged: {
                            if (!activeFocus)
                                sendName()
                        }
                        onAccepted: focus = false
                        Keys.onEscapePressed: {
                            revert()
                            focus = false
                        }
                        // A key or paste the length or the validator drops is told.
                        Keys.onPressed: function(event) {
                            DroppedKey.watch(nameField, event, event.matches(StandardKey.Paste), 20,
                                             function(words) { nameField.ToolTip.show(words, 2500) })
                        }
                        TabEntry {
                            item: nameField
                            onEntered: nameField.selectAll()
                        }
                    }
                }
                Repeater {
                    model: [IPAddress, SoftwareVersion]
                    Text {
                        width: row.width * headings.widths[index + 1]
                        height: row.height
                        leftPadding: rootQML.dpX(12)
                        verticalAlignment: Text.AlignVCenter
                        text: modelData
                        textFormat: Text.PlainText
                        color: row.textColor
                        font.pixelSize: rootQML.dpY(14)
                    }
                }
                // The cell keeps its width without a conflict, so the
                // columns after it stay under their headings.
                Item {
                    width: row.width * headings.widths[3]
                    height: row.height
                    Text {
                        objectName: "conflictMarker"
                        anchors.fill: parent
                        leftPadding: rootQML.dpX(12)
                        verticalAlignment: Text.AlignVCenter
                        text: "Conflict"
                        visible: IsConflict === 1
                        color: "#880000"
                        font.pixelSize: rootQML.dpY(14)
                        font.bold: true
                    }
                }
                Text {
                    objectName: "nodeAddressText"
                    width: row.width * headings.widths[4]
                    height: row.height
                    leftPadding: rootQML.dpX(12)
                    verticalAlignment: Text.AlignVCenter
                    text: NodeAddress
                    textFormat: Text.PlainText
                    color: row.textColor
                    font.pixelSize: rootQML.dpY(14)
                }
                Item {
                    objectName: "connectCell"
                    width: row.width * headings.widths[5]
                    height: row.height
                    Rectangle {
                        objectName: "connectButton"
                        anchors.centerIn: parent
                        width: parent.width * 0.8
                        height: parent.height * 0.64
                        radius: height / 2
                        color: connectArea.pressed ? "#81AB2F" : "#6CAB1F"
                        Text {
                            anchors.centerIn: parent
                            text: "Connect"
                            color: "white"
                            font.pixelSize: rootQML.dpY(14)
                        }
                        MouseArea {
                            id: connectArea
                            anchors.fill: parent
                            onPressed: deviceList.currentIndex = index
                            onReleased: page.connectTo(index, InstanceName, IPAddress, SoftwareVersion)
                        }
                    }
                }
            }
        }
    }

    Spinner {
        id: searching
        objectName: "searchingSpinner"
        label: "Searching for devices"
        visible: page.listEmpty && !page.showWarning
    }

    WarningInfo {
        id: warning
        objectName: "noDeviceWarning"
        anchors.topMargin: toolBar.height
        visible: page.showWarning
        line1Text: "No Device Found!"
        line2Text: "Please check your network settings and try again."
        warningTextColor: PR.const_OFFWHITE
    }

    HelpOverlay {
        id: help
        objectName: "helpPicture"
        anchors.fill: parent
        anchors.topMargin: toolBar.height
        source: "../images/help/device_discovery_help.png"
    }

    RoleSelection {
        id: roleSelection
        onRoleSelected: {
            if (!page.connectionStillUp())
                return
            if (role === RoleType.admin) {
                page.showDialogBoxWith("noPassword", "Please Enter Password", "", true, true, true, false, false)
                roleSelection.close()
            } else {
                page.grantRole(RoleType.user)
            }
        }
        onRoleSelectionCanceled: {
            page.loginPending = false
            rootQML.deviceConnected(false, RoleType.noRole)
            roleSelection.close()
            page.startSearching()
        }
    }

    CustomDialog {
        id: manualEntry
        objectName: "manualEntryDialog"
        titleText: "Enter IP address of Sorellan"
        showTextField: true
        showOK: true
        showCancel: true
        hint: "IP Address"
        placeholderText: "IP Address"
        inputMethodHints: Qt.ImhPreferNumbers
        pasteTrimmed: true
        // The longest address, "255.255.255.255".
        maxLength: 15
        entryWords: ({ one: "an address", many: "addresses" })
        // Four octets 0..255 without leading zeros.
        textFieldValidator: RegExpValidator {
            regExp: /^((25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])\.){3}(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])$/
        }
        function open() {
            textFieldText = Persistency.value("Dev/IPAddress")
            userInput = textFieldText
            forceClose()
            show()
        }
        onOkButtonPressed: {
            var address = userInput
            forceClose()
            if (address === "") {
                page.showDialogBoxWith("invalidIP", "", "Please enter a valid IP Address", true, false, false, false,
                                       true)
                return
            }
            page.typedAddress = address
            page.loginPending = true
            searchListModel.getDeviceDetailsForIP(address)
            page.showDialogBoxWith("connectingToCorvane", "", "Connecting to Sorellan", false, true, false, true, false)
        }
        onNoDataProvidedOnEnter: {
            forceClose()
            page.showDialogBoxWith("invalidIP", "", "Please enter a valid IP Address", true, false, false, false, true)
        }
        onCancelButtonPressed: forceClose()
    }

    CustomDialog {
        id: notification
        objectName: "notificationDialog"
        textFieldValidator: rootQML.specialCharacterValidator
        // A lost connection's notice names every controller a queue was given.
        messageLineLimit: 20
        onOkButtonPressed: {
            if (nickname === "noPassword") {
                if (!page.connectionStillUp())
                    return
                var typed = userInput
                userInput = ""
                if (ctrl.checkMasterPassword(typed)) {
                    page.showDialogBoxWith("connectingToCorvane", "", "Connecting to Sorellan", false, true, false,
                                           true, false)
                    page.grantRole(RoleType.admin)
                } else {
                    page.showDialogBoxWith("noPassword", "Password Incorrect - Please enter valid Password", "", true,
                                           true, true, false, false)
                }
                return
            }
            var name = nickname
            forceClose()
            if (name === "connectionFailed")
                page.startSearching()
            else if (name === "invalidIP")
                manualEntry.open()
            else if (name === "connectionLost" && searchListModel.rowCount() === 0)
                page.nothingFound = true
        }
        onCancelButtonPressed: {
            userInput = ""
            searchListModel.ignoreDeviceDetailsResponse()
            if (page.loginPending || ctrl.isAuthenticated())
                ctrl.disconnect()
            page.loginPending = false
            roleSelection.close()
            forceClose()
            page.startSearching()
        }
    }

    CVMenuBar {
        id: menu
    }

    Component.onCompleted: {
        page.visible = true
        manualEntry.visible = false
        searchListModel.startScanning()
    }
}
