import QtQuick 2.12
import FerroLinkOutputSetupModel 1.0
import Sorellan24.sceeenid 1.0
import "common"
import "components"
import "ferrolink"
import "../other/CorvaneConst.js" as PR

// The digital bus outputs: per output row of the layout the bus channel and
// on/off state of each of its outputs.
PageShell {
    id: page
    objectName: "page_8"
    screenId: ScreenIds.ferrolinkSettings
    title: "FERRO Link Output"
    helpPicture: "ferrolink_outputs_help.png"
    closesWaitDialog: true

    readonly property int outputRows: 24
    readonly property var columnShares: [0.10, 0.30, 0.30, 0.20, 0.10]

    FerroLinkOutputSetupModel {
        configuration: ctrl.config
        id: ferroModel
        objectName: "ferroLinkModel"
    }

    Image {
        anchors.fill: parent
        source: "../images/BG.png"
        fillMode: Image.Stretch
    }

    Loader {
        id: tableLoader
        objectName: "ferroLinkLoader"
        anchors.centerIn: parent
        width: parent.width - 32
        height: parent.height - 32
        asynchronous: true
        visible: status === Loader.Ready
        sourceComponent: tableComponent
    }

    Spinner {
        objectName: "ferroLinkSpinner"
        visible: tableLoader.status !== Loader.Ready
    }

    Component {
        id: tableComponent

        Item {
            id: table
            function columnWidth(column) { return (width - 5) * page.columnShares[column] }

            Rectangle {
                id: heading
                objectName: "ferroLinkHeading"
                width: parent.width
                height: rootQML.dpY(40)
                color: "#282828"
                Row {
                    anchors.fill: parent
                    Repeater {
                        model: ["", "Speaker Configuration", "Speaker Name", "FERRO Link Output", "Status"]
                        delegate: Text {
                            width: table.columnWidth(index)
                            height: heading.height
                            text: modelData
                            color: PR.const_CONTROL_HEADING_FONT_COLOR
                            font.family: PR.const_CONTROL_HEADING_FONT
                            font.pixelSize: rootQML.dpY(14)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }

            ListView {
                id: rows
                objectName: "ferroLinkRows"
                anchors.top: heading.bottom
                anchors.bottom: parent.bottom
                width: parent.width
                interactive: false
                clip: true
                model: ferroModel
                readonly property real lineHeight: height / page.outputRows

                delegate: Rectangle {
                    id: rowItem
                    objectName: "ferroLinkRow_" + index
                    readonly property int row: index
                    readonly property bool biAmp: RowCount === 2
                    readonly property int group: OutputGroup >= 0 && OutputGroup < PR.output_group_color.length
                                                 ? OutputGroup : 0
                    readonly property real fieldHeight: Math.min(rows.lineHeight * 0.8, rootQML.dpY(26))

                    // Sends the row's channels once something was typed.
                    function commitAddresses() {
                        if (!first.edited && !(biAmp && second.edited))
                            return
                        if (biAmp)
                            ferroModel.setFERROLink(row, first.valueToSend(), second.valueToSend())
                        else
                            ferroModel.setFERROLink(row, first.valueToSend())
                        first.reset()
                        second.reset()
                    }

                    // Asks for one output's state; a bi-amp row sends the
                    // other output's state, as the processor holds it, with it.
                    function request(output, on) {
                        var state = on ? 1 : 0
                        if (!biAmp) {
                            ferroModel.setEnable(row, state)
                            return
                        }
                        var s1 = IsEnable1 !== 0 ? 1 : 0
                        var s2 = IsEnable2 !== 0 ? 1 : 0
                        if (output === 0)
                            ferroModel.setEnable(row, state, s2)
                        else
                            ferroModel.setEnable(row, s1, state)
                    }

                    width: rows.width
                    height: rows.lineHeight * RowCount
                    color: PR.output_Body_Color[group]

                    // A line of a pixel, at a place the page's scale may make
                    // fractional: see-through, so that the software scene graph
                    // repaints what lies under it (opaque, it counts as covering a
                    // pixel row it may leave unpainted, and a hint gone stays there).
                    Rectangle {
                        width: parent.width
                        height: 1
                        color: PR.const_CONTROL_LINE_DEVIDER
                        opacity: 0.99
                    }
                    Rectangle {
                        width: 4
                        height: parent.height
                        color: PR.output_group_color[rowItem.group]
                    }

                    Row {
                        anchors.fill: parent
                        anchors.topMargin: 1

                        Text {
                            width: table.columnWidth(0)
                            height: parent.height
                            text: String(rowItem.row + 1)
                            color: "#7f7f7f"
                            font.pixelSize: rootQML.dpY(13)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        Text {
                            objectName: "ferroSpeakerConfiguration_" + rowItem.row
                            width: table.columnWidth(1)
                            height: parent.height
                            text: SpeakerConfiguration
                            textFormat: Text.PlainText
                            color: PR.const_LIGHTGREY
                            font.pixelSize: rootQML.dpY(13)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        Text {
                            objectName: "ferroSpeakerName_" + rowItem.row
                            width: table.columnWidth(2)
                            height: parent.height
                            text: SpeakerName
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            color: PR.const_LIGHTGREY
                            font.pixelSize: rootQML.dpY(13)
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        Column {
                            width: table.columnWidth(3)
                            height: parent.height
                            Repeater {
                                model: 2
                                delegate: Item {
                                    width: table.columnWidth(3)
                                    height: rows.lineHeight
                                    visible: index === 0 || rowItem.biAmp
                                    AddressField {
                                        id: field
                                        objectName: "ferroAddress_" + rowItem.row + "_" + index
                                        anchors.centerIn: parent
                                        width: parent.width * 0.5
                                        height: rowItem.fieldHeight
                                        reported: index === 0 ? OnRampAddress1 : OnRampAddress2
                                        onFinished: rowItem.commitAddresses()
                                        Component.onCompleted: {
                                            if (index === 0)
                                                first = field
                                            else
                                                second = field
                                        }
                                    }
                                }
                            }
                        }
                        Column {
                            width: table.columnWidth(4)
                            height: parent.height
                            Repeater {
                                model: rowItem.biAmp ? 2 : 1
                                delegate: Item {
                                    width: table.columnWidth(4)
                                    height: rows.lineHeight
                                    StateButton {
                                        objectName: "ferroState_" + rowItem.row + "_" + index
                                        anchors.centerIn: parent
                                        width: parent.width * 0.8
                                        height: rowItem.fieldHeight
                                        pixelSize: rootQML.dpY(13)
                                        checked: enableState.held
                                        onButtonClicked: enableState.press()
                                        SVToggle {
                                            id: enableState
                                            held: (index === 0 ? IsEnable1 : IsEnable2) !== 0
                                            onRequested: function(value) { rowItem.request(index, value) }
                                        }
                                    }
                                }
                            }
                        }
                    }
                    property Item first: null
                    property Item second: null
                }
            }
        }
    }
}
