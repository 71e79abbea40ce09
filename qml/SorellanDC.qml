import QtQuick 2.12
import "components"
import "components/fields"
import "../other/CorvaneConst.js" as PR

// The desktop controllers on the network: the processor they are bound to,
// then one row per controller to connect, name, number, locate and dim it.
Item {
    id: page
    objectName: "desktopControllerPage"
    property Item parentArea: null

    // The search gives up after this long without a report of the scan
    // (a scan reports within three windows of 10 s).
    property int searchTimeoutMs: 35000
    // Reports without a controller in a row that end a search: a controller
    // slow to answer one scan is listed by the next.
    property int emptyReportsToEnd: 2
    property int emptyReports: 0
    property bool startingSearch: false
    readonly property bool searching: searchDialog.visible

    readonly property var columnWidths: [0.17, 0.12, 0.21, 0.09, 0.11, 0.05, 0.11, 0.14]
    readonly property real rowHeight: rootQML.dpY(46)

    // A scan where the processor's firmware supports controllers; otherwise
    // the firmware notice. The search shows until a controller is listed, or
    // ends with a word.
    function search() {
        if (!ctrl.controlerSupport) {
            versionDialog.forceClose()
            versionDialog.show()
            return
        }
        // Shown first: a scan without a network ends at once.
        searchWords = ""
        searchDialog.forceClose()
        searchDialog.show()
        emptyReports = 0
        searchTimeout.restart()
        startingSearch = true
        desktopController.startScanning()
        startingSearch = false
    }

    function endSearch() {
        searchTimeout.stop()
        searchDialog.forceClose()
    }

    // What the last search ended with while nothing is listed ("" while it
    // runs or found a controller): shown in the empty list.
    property string searchWords: ""

    // The search ended with nothing listed: the empty list says so.
    function searchFailed(words) {
        endSearch()
        searchWords = words
    }

    Connections {
        target: desktopController
        function onControllerDiscovered() {
            if (page.searching)
                page.endSearch()
        }
        // A controller answered: the words of a search that found none go
        // at once, not with the scan's report that lists it.
        function onControllerAnswered() { page.searchWords = "" }
        function onNoDeviceFound() {
            if (!page.searching)
                return
            if (page.startingSearch)
                page.searchFailed("No network to search for controllers on.")
            else if (++page.emptyReports >= page.emptyReportsToEnd)
                page.searchFailed("No controller answered the search.")
            else
                searchTimeout.restart()
        }
    }

    Timer {
        id: searchTimeout
        objectName: "searchTimeout"
        interval: page.searchTimeoutMs
        onTriggered: page.searchFailed("No controller answered the search.")
    }

    Component.onDestruction: desktopController.stopScanning()

    // The processor the controllers are bound to.
    Rectangle {
        id: processorPanel
        objectName: "processorPanel"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: rootQML.dpY(10)
        anchors.leftMargin: rootQML.dpX(PR.const_CV_SCREEN_LEFT_MARGIN)
        anchors.rightMargin: rootQML.dpX(PR.const_CV_SCREEN_LEFT_MARGIN)
        height: rootQML.dpY(140)
        color: "#26262c"
        radius: 4

        Image {
            id: processorPicture
            anchors.left: parent.left
            anchors.leftMargin: rootQML.dpX(20)
            anchors.verticalCenter: parent.verticalCenter
            width: rootQML.dpX(300)
            height: parent.height - rootQML.dpY(24)
            source: "../images/sorellan_image.png"
            fillMode: Image.PreserveAspectFit
        }

        Column {
            anchors.left: processorPicture.right
            anchors.leftMargin: rootQML.dpX(40)
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: rootQML.dpY(6)
            Repeater {
                model: [
                    { label: "Processor IP", value: String(Persistency.value("Dev/IPAddress")), name: "processorIp" },
                    { label: "Name", value: ctrl.deviceName, name: "processorName" },
                    { label: "Version", value: ctrl.fwVersion, name: "processorVersion" },
                    { label: "Processor Id", value: ctrl.nodeAddress, name: "processorId" }
                ]
                Item {
                    id: fact
                    required property var modelData
                    width: parent.width
                    height: rootQML.dpY(24)
                    Text {
                        width: rootQML.dpX(130)
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: fact.modelData.label
                        color: PR.const_SUBITEM_FONT_COLOR
                        font.pixelSize: rootQML.dpY(15)
                    }
                    Text {
                        objectName: fact.modelData.name
                        x: rootQML.dpX(140)
                        width: parent.width - x
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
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
        id: titleBar
        anchors.top: processorPanel.bottom
        anchors.topMargin: rootQML.dpY(12)
        anchors.left: processorPanel.left
        anchors.right: processorPanel.right
        height: rootQML.dpY(44)
        color: PR.const_MID_GREY
        radius: 4

        Text {
            anchors.left: parent.left
            anchors.leftMargin: rootQML.dpX(16)
            anchors.verticalCenter: parent.verticalCenter
            text: "Sorellan Desktop Controllers"
            color: PR.const_OFFWHITE
            font.family: PR.const_HEADING_FONT
            font.pixelSize: rootQML.dpY(18)
        }

        Rectangle {
            objectName: "dcRefreshButton"
            anchors.right: parent.right
            anchors.rightMargin: rootQML.dpX(12)
            anchors.verticalCenter: parent.verticalCenter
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
                onClicked: page.search()
            }
        }
    }

    Row {
        id: headings
        anchors.top: titleBar.bottom
        anchors.topMargin: rootQML.dpY(6)
        anchors.left: titleBar.left
        anchors.right: titleBar.right
        anchors.rightMargin: rootQML.dpX(10)
        height: rootQML.dpY(28)
        visible: ctrl.controlerSupport
        Repeater {
            model: ["Device Name", "IP Address", "", "Brightness", "Current Version", "", "Device Id", ""]
            Text {
                required property int index
                required property string modelData
                width: headings.width * page.columnWidths[index]
                height: headings.height
                leftPadding: rootQML.dpX(10)
                verticalAlignment: Text.AlignVCenter
                text: modelData
                color: PR.const_SUBITEM_FONT_COLOR
                font.pixelSize: rootQML.dpY(13)
            }
        }
    }

    CustomListView {
        id: list
        objectName: "dcList"
        anchors.top: headings.bottom
        anchors.left: titleBar.left
        anchors.right: titleBar.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: rootQML.dpY(8)
        visible: ctrl.controlerSupport
        model: desktopController
        onCountChanged: {
            if (count > 0)
                currentIndex = 0
        }
        Component.onCompleted: page.search()

        Text {
            objectName: "dcSearchResult"
            anchors.centerIn: parent
            width: parent.width - rootQML.dpX(40)
            visible: list.count === 0 && page.searchWords !== ""
            text: page.searchWords
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: PR.const_OFFWHITE
            font.pixelSize: rootQML.dpY(16)
        }

        delegate: Rectangle {
            id: row
            required property int index
            required property var model
            readonly property bool current: ListView.isCurrentItem
            readonly property color textColor: current ? "#1e1e22" : PR.const_OFFWHITE
            readonly property string ip: model.IPAddress

            objectName: "dcRow_" + ip
            width: list.view.width
            height: page.rowHeight
            color: current ? "#bedc8b" : (index % 2 === 0 ? "#3b3b3e" : "#3f3f42")

            function cellWidth(column) { return width * page.columnWidths[column] }
            function makeCurrent() { list.currentIndex = index }

            // A click on the row also ends an edit in its fields.
            MouseArea {
                anchors.fill: parent
                onClicked: {
                    row.makeCurrent()
                    row.forceActiveFocus()
                }
            }

            Row {
                anchors.fill: parent

                Item {
                    width: row.cellWidth(0)
                    height: row.height
                    FieldFrame { field: nameField }
                    NameField {
                        id: nameField
                        objectName: "dcName_" + row.ip
                        anchors.fill: parent
                        anchors.margins: rootQML.dpX(10)
                        value: row.model.InstanceName
                        // A longer name from the controller is shown whole, never cut and sent.
                        maximumLength: Math.max(lengthLimit, value.length)
                        lengthLimit: 20
                        color: activeFocus ? PR.const_OFFWHITE : row.textColor
                        font.pixelSize: rootQML.dpY(14)
                        onActiveFocusChanged: {
                            if (activeFocus)
                                row.makeCurrent()
                        }
                        onCommitted: desktopController.changeDCName(row.ip, text)
                    }
                }

                Text {
                    objectName: "dcIp_" + row.ip
                    width: row.cellWidth(1)
                    height: row.height
                    leftPadding: rootQML.dpX(10)
                    verticalAlignment: Text.AlignVCenter
                    text: row.ip
                    textFormat: Text.PlainText
                    color: row.textColor
                    font.pixelSize: rootQML.dpY(14)
                }

                Item {
                    width: row.cellWidth(2)
                    height: row.height
                    CustomButton {
                        objectName: "dcConnect_" + row.ip
                        visible: !row.model.Connected
                        anchors.centerIn: parent
                        width: parent.width * 0.8
                        height: parent.height * 0.7
                        size_percentage: 100
                        setStateOnClick: false
                        uncheckedText: "Connect"
                        uncheckedBGColor: "#6CAB1F"
                        pressedBGColor: "#81AB2F"
                        radius: height / 2
                        pixelSize: rootQML.dpY(14)
                        onButtonClicked: {
                            row.makeCurrent()
                            desktopController.connectToDC(row.index, row.ip, ctrl.nodeAddress)
                        }
                    }
                    Text {
                        objectName: "dcConnectedTo_" + row.ip
                        visible: row.model.Connected
                        anchors.fill: parent
                        leftPadding: rootQML.dpX(10)
                        verticalAlignment: Text.AlignVCenter
                        text: "Connected to " + row.model.ConnecttedTo
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: row.textColor
                        font.pixelSize: rootQML.dpY(13)
                    }
                }

                Item {
                    width: row.cellWidth(3)
                    height: row.height
                    // Exists only while the controller is bound.
                    Loader {
                        anchors.verticalCenter: parent.verticalCenter
                        x: rootQML.dpX(8)
                        width: parent.width - rootQML.dpX(16)
                        height: parent.height * 0.62
                        active: row.model.Connected === true
                        sourceComponent: CustomComboBox {
                            objectName: "dcBrightness_" + row.ip
                            comboBoxModel: ["1", "2", "3", "4"]
                            index: Number(row.model.Brightness) - 1
                            popupHost: page
                            textSize: rootQML.dpY(14)
                            onSelectedIndex: desktopController.setBrightness(row.ip, String(index + 1))
                        }
                    }
                }

                Text {
                    objectName: "dcVersion_" + row.ip
                    width: row.cellWidth(4)
                    height: row.height
                    leftPadding: rootQML.dpX(10)
                    verticalAlignment: Text.AlignVCenter
                    text: row.model.SoftwareVersion
                    textFormat: Text.PlainText
                    color: row.textColor
                    font.pixelSize: rootQML.dpY(14)
                }

                Item {
                    width: row.cellWidth(5)
                    height: row.height
                    Rectangle {
                        objectName: "dcConflict_" + row.ip
                        anchors.centerIn: parent
                        visible: row.model.IsConflict === true
                        width: rootQML.dpY(14)
                        height: width
                        radius: width / 2
                        color: PR.const_RED
                    }
                }

                Item {
                    width: row.cellWidth(6)
                    height: row.height
                    FieldFrame { field: idField }
                    SVTextField {
                        id: idField
                        objectName: "dcDeviceId_" + row.ip
                        anchors.fill: parent
                        anchors.margins: rootQML.dpX(10)
                        value: row.model.NodeAddress
                        inputMethodHints: Qt.ImhDigitsOnly
                        // Another id than the one typed is never sent.
                        minimum: 0
                        maximum: 65535
                        decimals: 0
                        clampToLimits: false
                        color: activeFocus ? PR.const_OFFWHITE : row.textColor
                        font.pixelSize: rootQML.dpY(14)
                        onActiveFocusChanged: {
                            if (activeFocus)
                                row.makeCurrent()
                        }
                        onCommitted: desktopController.changeNodeAddress(row.ip, text)
                    }
                }

                Item {
                    width: row.cellWidth(7)
                    height: row.height
                    CustomButton {
                        objectName: "dcLocate_" + row.ip
                        anchors.centerIn: parent
                        width: parent.width * 0.8
                        height: parent.height * 0.7
                        size_percentage: 100
                        setStateOnClick: false
                        uncheckedText: "Locate"
                        radius: height / 2
                        pixelSize: rootQML.dpY(14)
                        onButtonClicked: desktopController.locate(row.ip, "On")
                    }
                }
            }
        }
    }

    // The box around a row's text field.
    component FieldFrame: Rectangle {
        property Item field
        anchors.fill: field
        anchors.topMargin: -rootQML.dpY(4)
        anchors.bottomMargin: -rootQML.dpY(4)
        anchors.leftMargin: -rootQML.dpX(4)
        color: field.activeFocus ? "#2a2a2e" : "transparent"
        border.color: field.activeFocus ? PR.const_HIGHLIGHT : "#6a6a6d"
        radius: 3
    }

    CustomDialog {
        id: searchDialog
        objectName: "dcSearchDialog"
        nickname: "search device"
        headingText: "Sorellan Controller"
        messageText: "Searching for controller..."
        showLoadingAnimation: true
    }

    CustomDialog {
        id: versionDialog
        objectName: "dcVersionDialog"
        headingText: "Desktop Controller"
        messageText: "Minimum required processor firmware version is 1.0.9\n for this feature to work. Please update to latest\n firmware from Settings screen."
        showWarningImage: true
        showCancel: true
        cancelText: "Close"
        onCancelButtonPressed: forceClose()
    }
}
