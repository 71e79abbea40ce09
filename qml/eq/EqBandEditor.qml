import QtQuick 2.12
import SVController 1.0
import PEQGraphItem 1.0
import OutputChannelModel 1.0
import "../components"
import "../components/fields"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// The band editor of the EQ pages: the output list, the curve graph with a
// handle per band, the selected band's type and parameter rows, bypass and
// copy/paste. The band values are the clipboard's watchers of the channel,
// found by the model's paths, so each band SV is bound once.
Item {
    id: editor

    // UserEQModel or SystemTuningModel, created by the page.
    property QtObject eqModel: null
    property bool isUserEq: true
    property var bandColors: []
    property string outputPageName: isUserEq ? "User EQ" : "Room EQ"
    property string bypassPath: ""
    property string flattenPath: ""
    property Item parentArea: null

    property int channel: -1
    property int band: -1
    property bool compCompleted: false
    property int currentType: -1
    property bool showTouchPoints: true
    readonly property int bandCount: bandColors.length
    readonly property bool passOnly: currentType === 3 || currentType === 4

    property int watcherRevision: 0
    readonly property QtObject freqBinding: editor.watcher(eqModel ? eqModel.frequencySVPath : "", watcherRevision)
    readonly property QtObject gainBinding: editor.watcher(eqModel ? eqModel.gainSVPath : "", watcherRevision)
    readonly property QtObject typeBinding: editor.watcher(eqModel ? eqModel.typeSVPath : "", watcherRevision)
    // Q or slope of the band, switched only by the handlers below.
    property string thirdPath: ""
    readonly property QtObject thirdBinding: editor.watcher(thirdPath, watcherRevision)

    function watcher(path, revision) {
        return revision >= 0 && path !== "" ? clipboard.watcherFor(path) : null
    }

    function setType(type) {
        if (type === currentType)
            return
        currentType = type
        if (eqModel)
            thirdPath = type > 0 ? eqModel.slopeSVPath : eqModel.qSVPath
    }

    function readType() {
        if (typeBinding && typeBinding.svStringValue !== "")
            setType(Math.round(typeBinding.svFloatValue))
    }

    function selectRow(row) {
        notification.nickname = "channelChanged"
        notification.titleText = ""
        notification.messageText = "Loading channel"
        notification.showLoadingAnimation = true
        notification.show()
        channel = row
        // No block (an unconfigured processor): nothing to plot.
        if (graph.poPath !== "")
            graph.channelChanged()
    }

    onChannelChanged: {
        eqModel.currentConfig = ctrl.config
        eqModel.channelIndex = channel
        clipboard.startWatcher(isUserEq, channel)
    }
    onBandChanged: {
        eqModel.currentConfig = ctrl.config
        eqModel.bandIndex = band
        graph.currentBandIndex = band
    }
    onTypeBindingChanged: readType()
    onFreqBindingChanged: if (freqBinding) freqBinding.getMinMax()
    onGainBindingChanged: if (gainBinding) gainBinding.getMinMax()
    onThirdBindingChanged: if (thirdBinding) thirdBinding.getMinMax()

    Connections {
        target: clipboard
        function onWatchersChanged() { editor.watcherRevision++ }
    }
    Connections {
        target: editor.typeBinding
        ignoreUnknownSignals: true
        function onSvFloatValueChanged(value) { editor.setType(Math.round(value)) }
    }
    Connections {
        target: editor.eqModel
        function onQSVPathChanged(path) { if (editor.currentType <= 0) editor.thirdPath = path }
        function onSlopeSVPathChanged(path) { if (editor.currentType > 0) editor.thirdPath = path }
    }

    SVController {
        id: bypassBinding
        svPath: editor.bypassPath
    }
    SVController {
        id: flattenBinding
        svPath: editor.flattenPath
    }

    OutputChannelModel {
        id: outputs
        configuration: ctrl.config
        objectPageName: editor.outputPageName
    }

    // Output list.
    Rectangle {
        id: listPane
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: Theme.dpX(6)
        width: parent.width * 0.22
        color: "#26262c"

        EqButton {
            id: bypassAll
            objectName: "bypassAllButton"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: parent.height * 0.04
            text: "Bypass All"
            checked: bypassAllState.held
            onClicked: bypassAllState.press()
            SVToggle {
                id: bypassAllState
                held: outputs.isAllBypassed
                onRequested: function(value) { outputs.bypassAll(value ? 1 : 0) }
            }
        }

        ListView {
            id: rows
            objectName: "eqChannelList"
            anchors.top: bypassAll.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            height: parent.height * 0.96
            interactive: false
            model: outputs
            readonly property real slot: height / 24
            delegate: Rectangle {
                id: rowItem
                readonly property int row: index
                readonly property var rowData: model
                objectName: "eqRow_" + index
                width: rows.width
                height: rows.slot * model.RowCount
                enabled: model.Valid === 1
                color: index === editor.channel ? "#4a4a52"
                                                : (model.OutputGroup > 0 ? PR.output_Body_Color[model.OutputGroup] : "transparent")
                border.color: "#1e1e22"
                Rectangle {
                    width: Theme.dpX(5)
                    height: parent.height
                    color: rowItem.rowData.OutputGroup > 0 ? PR.output_group_color[rowItem.rowData.OutputGroup] : "transparent"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: editor.selectRow(rowItem.row)
                }
                Text {
                    objectName: "eqRowName_" + rowItem.row
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.dpX(9)
                    anchors.right: eqMarker.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: rowItem.rowData.ChannelName
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: rowItem.rowData.Valid === 1 ? PR.const_OFFWHITE : "#777777"
                    font.pixelSize: Theme.dpY(11)
                }
                Text {
                    id: eqMarker
                    objectName: "eqMarker_" + rowItem.row
                    anchors.right: muteButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.dpX(22)
                    visible: rowItem.rowData.IsBypass !== -1 && rowItem.rowData.IsBypass === 0
                    text: "Eq"
                    color: "#64b84b"
                    font.pixelSize: Theme.dpY(11)
                }
                EqButton {
                    id: muteButton
                    objectName: "eqRowMute_" + rowItem.row
                    anchors.right: soloButton.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.dpX(20)
                    height: rows.slot * 0.8
                    visible: rowItem.rowData.IsMute !== -1
                    text: "M"
                    checked: muteState.held
                    onClicked: muteState.press()
                    SVToggle {
                        id: muteState
                        held: rowItem.rowData.IsMute === 1
                        onRequested: function(value) { outputs.setMute(rowItem.row, value ? 1 : 0) }
                    }
                }
                EqButton {
                    id: soloButton
                    objectName: "eqRowSolo_" + rowItem.row
                    anchors.right: arrow.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.dpX(20)
                    height: rows.slot * 0.8
                    visible: rowItem.rowData.IsSolo !== -1
                    text: "S"
                    checked: soloState.held
                    onClicked: soloState.press()
                    SVToggle {
                        id: soloState
                        held: rowItem.rowData.IsSolo === 1
                        onRequested: function(value) { outputs.setSolo(rowItem.row, value ? 1 : 0) }
                    }
                }
                Text {
                    id: arrow
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: Theme.dpX(14)
                    text: rowItem.rowData.Valid === 1 ? "\u25B8" : ""
                    color: PR.const_OFFWHITE
                    font.pixelSize: Theme.dpY(11)
                }
            }
        }
    }

    // Graph, band selector and band rows.
    Item {
        id: work
        anchors.left: listPane.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.margins: Theme.dpX(6)

        Rectangle {
            id: graphArea
            objectName: "eqGraphArea"
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.leftMargin: Theme.dpX(24)
            anchors.right: bandPanel.left
            anchors.rightMargin: Theme.dpX(6)
            height: parent.height * 0.55
            color: "#212121"

            Repeater {
                model: [6, -6, 12, -12]
                delegate: Rectangle {
                    width: graphArea.width
                    height: 1
                    y: graphArea.height / 2 - graphArea.height * modelData / 40
                    color: "#3a3a3a"
                }
            }
            Rectangle {
                width: graphArea.width
                height: 1
                y: graphArea.height / 2
                color: "#5a5a5a"
            }
            Repeater {
                model: [40, 80, 200, 500, 1000, 2000, 5000, 10000, 20000]
                delegate: Rectangle {
                    width: 1
                    height: graphArea.height
                    x: graphArea.width * (Math.log(modelData) - Math.log(20)) / (Math.log(22000) - Math.log(20))
                    color: "#3a3a3a"
                }
            }
            Repeater {
                model: ["20", "12", "6", "0", "-6", "-12", "-20"]
                delegate: Text {
                    x: -Theme.dpX(22)
                    y: graphArea.height / 2 - graphArea.height * Number(modelData) / 40 - height / 2
                    text: modelData
                    color: PR.const_OFFWHITE
                    font.pixelSize: Theme.dpY(9)
                }
            }
            Repeater {
                model: [[20, "20"], [40, "40"], [80, "80"], [200, "200"], [500, "500"], [1000, "1k"],
                        [2000, "2k"], [5000, "5k"], [10000, "10k"], [20000, "20k"]]
                delegate: Text {
                    x: graphArea.width * (Math.log(modelData[0]) - Math.log(20)) / (Math.log(22000) - Math.log(20)) - width / 2
                    y: graphArea.height + 2
                    text: modelData[1]
                    color: PR.const_OFFWHITE
                    font.pixelSize: Theme.dpY(9)
                }
            }

            PEQGraphItem {
                id: graph
                objectName: "eqGraph"
                anchors.fill: parent
                bandColors: editor.bandColors
                poPath: editor.eqModel ? editor.eqModel.poPath : ""
                bandCount: editor.bandCount
                showRoomCurve: true
                roomCurveString: ""
                targetCurveString: ""
                finalResultantVisible: true
                onCurvePlotted: {
                    if (notification.visible && notification.nickname === "channelChanged")
                        notification.closeAfter2Sec()
                }
            }

            Repeater {
                id: points
                model: editor.compCompleted ? editor.bandCount : 0
                delegate: TouchControlPoint {
                    id: point
                    readonly property int bandIndex: index
                    readonly property var entry: graph.controlPoints.length > index ? graph.controlPoints[index] : undefined
                    readonly property bool selected: index === editor.band
                    readonly property real homeX: entry !== undefined ? entry.x - width / 2 : graphArea.width / 2 - width / 2
                    readonly property real homeY: entry !== undefined ? graphArea.height / 2 - entry.y - height / 2
                                                                      : graphArea.height / 2 - height / 2
                    objectName: "touchPoint_" + index
                    width: graphArea.width * 0.053
                    height: width
                    radius: width / 2
                    x: homeX
                    y: homeY
                    z: selected ? 2 : 1
                    touchPointID: index
                    visible: editor.showTouchPoints
                             && (selected || Math.abs(homeX + width / 2 - graphArea.width / 2) > 1
                                 || Math.abs(homeY + height / 2 - graphArea.height / 2) > 1)
                    color: selected ? editor.bandColors[index] : "#80000000"
                    border.color: editor.bandColors[index]
                    touchPointColor: selected ? "grey" : editor.bandColors[index]
                    labelText: (editor.freqBinding ? editor.freqBinding.svStringValue : "") + "\n"
                               + (editor.gainBinding ? editor.gainBinding.svStringValue : "")
                    dragMinX: -width / 2
                    dragMaxX: graphArea.width - width / 2
                    dragMinY: editor.passOnly ? homeY : -height / 2
                    dragMaxY: editor.passOnly ? homeY : graphArea.height - height / 2
                    onTouchPointPressed: editor.band = point.bandIndex
                    onTouchPointPositionChanged: function(positionX, positionY) {
                        graph.setControlPoint(point.bandIndex, positionX, positionY, editor.currentType)
                    }
                }
            }

            Rectangle {
                objectName: "bypassLayer"
                anchors.fill: parent
                color: "grey"
                opacity: 0.6
                visible: bypassBinding.svStringValue !== "" && bypassBinding.svFloatValue !== 0
            }
        }

        // Band selector.
        Column {
            id: bandPanel
            anchors.top: parent.top
            anchors.right: parent.right
            width: Theme.dpX(120)
            spacing: Theme.dpY(4)
            Text {
                text: "Bands"
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(12)
            }
            EqButton {
                objectName: "touchPointToggle"
                width: parent.width
                height: Theme.dpY(24)
                text: editor.showTouchPoints ? "Hide TouchPoint" : "Show TouchPoint"
                onClicked: {
                    editor.showTouchPoints = !editor.showTouchPoints
                    graph.setTouchPointsVisible(editor.showTouchPoints)
                }
            }
            Grid {
                columns: 4
                spacing: Theme.dpX(4)
                Repeater {
                    model: editor.bandCount
                    delegate: Rectangle {
                        id: bandButton
                        readonly property int bandIndex: index
                        readonly property bool selected: index === editor.band
                        objectName: "bandButton_" + index
                        width: selected ? Theme.dpX(26) : Theme.dpX(22)
                        height: width
                        radius: width / 2
                        color: selected ? editor.bandColors[index] : "transparent"
                        border.color: editor.bandColors[index]
                        border.width: 2
                        Text {
                            anchors.centerIn: parent
                            text: bandButton.bandIndex + 1
                            color: parent.selected ? "black" : editor.bandColors[bandButton.bandIndex]
                            font.pixelSize: Theme.dpY(11)
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: editor.band = bandButton.bandIndex
                        }
                    }
                }
            }
        }

        // Type and parameter rows.
        Item {
            id: rowsArea
            anchors.top: graphArea.bottom
            anchors.topMargin: Theme.dpY(18)
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: buttonRow.top
            anchors.bottomMargin: Theme.dpY(6)

            Text {
                id: typeLabel
                anchors.left: parent.left
                anchors.top: parent.top
                height: Theme.dpY(28)
                verticalAlignment: Text.AlignVCenter
                text: "Type"
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(12)
            }
            CustomComboBox {
                id: typeCombo
                objectName: "bandTypeCombo"
                anchors.left: typeLabel.right
                anchors.leftMargin: Theme.dpX(10)
                anchors.top: parent.top
                width: Theme.dpX(140)
                height: Theme.dpY(28)
                comboBoxModel: ["Bell", "Low Shelf", "High Shelf", "Lowpass", "Highpass"]
                index: editor.currentType
                popupHost: editor.parentArea ? editor.parentArea : editor
                onSelectedIndex: function(index) {
                    if (index !== editor.currentType && editor.typeBinding)
                        editor.typeBinding.write(String(index), "f")
                }
            }

            Column {
                anchors.top: typeCombo.bottom
                anchors.topMargin: Theme.dpY(6)
                anchors.left: parent.left
                anchors.right: parent.right
                spacing: Theme.dpY(4)
                ParameterRow {
                    objectName: "freqRow"
                    sliderColor: editor.band >= 0 ? editor.bandColors[editor.band] : "#c4e092"
                    name: "Freq"
                    binding: editor.freqBinding
                    table: [["20000", 100], ["10000", 90], ["5000", 80], ["2000", 66.6], ["1000", 56.6],
                            ["500", 46.6], ["200", 33.3], ["80", 20], ["40", 10], ["20", 0]]
                }
                ParameterRow {
                    objectName: "gainRow"
                    sliderColor: editor.band >= 0 ? editor.bandColors[editor.band] : "#c4e092"
                    visible: !editor.passOnly
                    name: "Gain"
                    binding: editor.gainBinding
                    table: [["20", 100], ["12", 80], ["6", 65], ["0", 50], ["-6", 35], ["-12", 20], ["-20", 0]]
                }
                ParameterRow {
                    objectName: "qRow"
                    sliderColor: editor.band >= 0 ? editor.bandColors[editor.band] : "#c4e092"
                    visible: !editor.passOnly
                    name: editor.currentType > 0 ? "Slope" : "Q"
                    binding: editor.thirdBinding
                    table: editor.currentType > 0
                           ? [["15", 100], ["12", 75], ["9", 50], ["6", 25], ["3", 0]]
                           : [["16", 100], ["12", 75], ["8", 50], ["4", 25], ["0.1", 0]]
                }
            }
        }

        Row {
            id: buttonRow
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: Theme.dpY(34)
            spacing: Theme.dpX(8)
            EqButton {
                objectName: "bypassEqButton"
                width: Theme.dpX(70)
                height: parent.height
                text: "Bypass\nEQ"
                checked: bypassState.held
                onClicked: bypassState.press()
                SVToggle {
                    id: bypassState
                    held: bypassBinding.svStringValue !== "" && bypassBinding.svFloatValue !== 0
                    onRequested: function(value) { bypassBinding.write(value ? "1" : "0") }
                }
            }
            Text {
                visible: editor.flattenPath !== "" || editor.isUserEq
                height: parent.height
                verticalAlignment: Text.AlignVCenter
                text: "Flatten:"
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(12)
            }
            EqButton {
                objectName: "flatButton"
                visible: editor.isUserEq
                width: Theme.dpX(60)
                height: parent.height
                text: "Flat"
                checked: flattenBinding.svStringValue !== "" && flattenBinding.svFloatValue !== 0
                onClicked: flattenBinding.write("1", "f")
            }
            EqButton {
                objectName: "copyBandButton"
                width: Theme.dpX(84)
                height: parent.height
                text: "Copy Band"
                onClicked: clipboard.copyBand(editor.isUserEq, editor.channel, editor.band + 1)
            }
            EqButton {
                objectName: "pasteBandButton"
                width: Theme.dpX(84)
                height: parent.height
                text: "Paste Band"
                enabled: clipboard.clipType === (editor.isUserEq ? 1 : 3)
                onClicked: clipboard.pasteBand(editor.isUserEq, editor.channel, editor.band + 1)
            }
            EqButton {
                objectName: "copyEqButton"
                width: Theme.dpX(84)
                height: parent.height
                text: "Copy EQ"
                onClicked: clipboard.copyChannel(editor.isUserEq, editor.channel)
            }
            EqButton {
                objectName: "pasteEqButton"
                width: Theme.dpX(84)
                height: parent.height
                text: "Paste EQ"
                enabled: clipboard.clipType === (editor.isUserEq ? 2 : 4)
                onClicked: clipboard.pasteChannel(editor.isUserEq, editor.channel)
            }
        }
    }

    CustomDialog {
        id: notification
        objectName: "eqNotification"
        anchors.fill: parent
        visible: false
    }

    Component.onCompleted: {
        channel = 0
        band = 0
        thirdPath = eqModel ? eqModel.qSVPath : ""
        if (graph.poPath !== "")
            graph.componentCompleted()
        compCompleted = true
    }
}
