import QtQuick 2.12
import OutputSetupModel 1.0
import "../components"
import "../components/fields"
import "../../other/CorvaneConst.js" as PR

// The output rows of the current layout, editable in place: group, speaker
// name, tuning, bass-management sends and the master volume flag.
Item {
    id: grid
    objectName: "outputGrid"

    property int subCount: 2
    // Column shares of the width: channel, label, connectors, group, name,
    // tuning, bass management, master volume.
    property var columnShares: [0.07, 0.12, 0.10, 0.08, 0.18, 0.16, 0.18, 0.11]
    property string nameFont: "Roboto Medium"
    readonly property int gridLines: 24
    // Inside a combo box `rootQML` names the combo's list area.
    readonly property real comboTextSize: rootQML.dpY(11)

    function columnWidth(column) { return width * columnShares[column] }

    // Runs when a subwoofer box of a row is clicked; states holds every box of
    // the row with the click applied.
    function applyBassManagement(row, states) { outputModel.applyBassManagement(row, states) }


    OutputSetupModel {
        configuration: ctrl.config
        id: outputModel
        objectName: "outputSetupModel"
    }

    Rectangle {
        id: heading
        objectName: "outputGridHeading"
        width: parent.width
        height: rootQML.dpY(40)
        color: "#282828"

        Row {
            anchors.fill: parent
            Repeater {
                model: ["Channel", "Speaker Config", "Output\nConnector", "Speaker\nGroup", "Speaker Name",
                        "Speaker Tuning", "Bass Mgmt", "Control by\nMaster Vol"]
                delegate: Item {
                    width: grid.columnWidth(index)
                    height: heading.height
                    Text {
                        anchors.fill: parent
                        anchors.bottomMargin: index === 6 ? parent.height / 2 : 0
                        text: modelData
                        color: PR.const_CONTROL_HEADING_FONT_COLOR
                        font.family: PR.const_CONTROL_HEADING_FONT
                        font.pixelSize: rootQML.dpY(12)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Row {
                        visible: index === 6
                        anchors.bottom: parent.bottom
                        height: parent.height / 2
                        Repeater {
                            model: index === 6 ? grid.subCount : 0
                            delegate: Text {
                                width: grid.columnWidth(6) / grid.subCount
                                height: heading.height / 2
                                text: "Sub" + (index + 1)
                                color: PR.const_CONTROL_HEADING_FONT_COLOR
                                font.pixelSize: rootQML.dpY(11)
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                }
            }
        }
    }

    // The combo lists open inside this area.
    Item {
        id: gridArea
        anchors.top: heading.bottom
        anchors.bottom: parent.bottom
        width: parent.width

        ListView {
            id: rows
            objectName: "outputRows"
            anchors.fill: parent
            interactive: false
            clip: true
            model: outputModel
            readonly property real lineHeight: height / grid.gridLines

            delegate: Rectangle {
                id: rowItem
                objectName: "outputRow_" + index
                width: rows.width
                height: rows.lineHeight * RowCount
                readonly property int row: index
                readonly property bool grouped: Valid === 1 && SpeakerGroup > 0
                                                && SpeakerGroup <= PR.const_INPUT_OUTPUT_GROUP_COUNT
                readonly property real controlHeight: rows.lineHeight * 0.9
                color: grouped ? PR.output_Body_Color[SpeakerGroup] : "transparent"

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
                    color: rowItem.grouped ? PR.output_group_color[SpeakerGroup] : "transparent"
                }

                Row {
                    anchors.fill: parent
                    anchors.topMargin: 1

                    Text {
                        width: grid.columnWidth(0)
                        height: parent.height
                        text: String(rowItem.row + 1)
                        color: "#7f7f7f"
                        font.pixelSize: rootQML.dpY(12)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Text {
                        objectName: "speakerConfiguration_" + rowItem.row
                        width: grid.columnWidth(1)
                        height: parent.height
                        text: SpeakerConfiguration
                        textFormat: Text.PlainText
                        color: PR.const_CONTROL_ITEM_FONT_COLOR
                        font.pixelSize: rootQML.dpY(12)
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    Column {
                        width: grid.columnWidth(2)
                        height: parent.height
                        Repeater {
                            model: OutputConnector
                            delegate: Text {
                                width: grid.columnWidth(2)
                                height: rowItem.height / Math.max(1, OutputConnector.length)
                                text: modelData
                                textFormat: Text.PlainText
                                color: PR.const_CONTROL_ITEM_FONT_COLOR
                                font.pixelSize: rootQML.dpY(11)
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }
                    Item {
                        width: grid.columnWidth(3)
                        height: parent.height
                        Loader {
                            anchors.centerIn: parent
                            width: parent.width * 0.9
                            height: rowItem.controlHeight
                            asynchronous: true
                            active: Valid === 1
                            sourceComponent: CustomComboBox {
                                objectName: "groupCombo_" + rowItem.row
                                popupHost: gridArea
                                comboBoxModel: ["--", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12]
                                index: SpeakerGroup > PR.const_INPUT_OUTPUT_GROUP_COUNT || SpeakerGroup < 0 ? 0 : SpeakerGroup
                                textSize: grid.comboTextSize
                                onSelectedIndex: outputModel.setGroup(rowItem.row, index)
                            }
                        }
                    }
                    Item {
                        width: grid.columnWidth(4)
                        height: parent.height
                        Rectangle {
                            anchors.centerIn: parent
                            width: parent.width * 0.92
                            height: rowItem.controlHeight
                            visible: Valid === 1
                            color: "#5b5b5b"
                            NameField {
                                id: nameField
                                objectName: "speakerName_" + rowItem.row
                                anchors.fill: parent
                                anchors.leftMargin: rootQML.dpX(6)
                                anchors.rightMargin: rootQML.dpX(6)
                                enabled: Valid === 1
                                value: SpeakerName
                                maximumLength: 17
                                font.family: grid.nameFont
                                font.pixelSize: rootQML.dpY(12)
                                onCommitted: outputModel.setSpeakerName(rowItem.row, text)
                            }
                        }
                    }
                    Item {
                        width: grid.columnWidth(5)
                        height: parent.height
                        Loader {
                            anchors.centerIn: parent
                            width: parent.width * 0.92
                            height: rowItem.controlHeight
                            asynchronous: true
                            active: Valid === 1
                            sourceComponent: CustomComboBox {
                                objectName: "tuningCombo_" + rowItem.row
                                popupHost: gridArea
                                comboBoxModel: SpeakerProfile
                                index: SpeakerProfileIndex
                                textSize: grid.comboTextSize
                                onSelectedIndex: outputModel.setSpeakerProfile(rowItem.row, index)
                            }
                        }
                    }
                    // A fixed cell, so that hiding the boxes keeps the columns in place.
                    Item {
                        width: grid.columnWidth(6)
                        height: parent.height
                        Row {
                            id: subBoxes
                            anchors.fill: parent
                            visible: Valid === 1 && IsThisSubChannel === 0
                            readonly property var sends: Sub
                            function states(clicked, value) {
                                var result = []
                                for (var i = 0; i < grid.subCount; ++i) {
                                    var on = sends !== undefined && i < sends.length && sends[i] > -120
                                    result.push(i === clicked ? value : on)
                                }
                                return result
                            }
                            Repeater {
                                model: grid.subCount
                                delegate: GridCheckBox {
                                    objectName: "subBox_" + rowItem.row + "_" + index
                                    width: grid.columnWidth(6) / grid.subCount
                                    height: rowItem.controlHeight
                                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                                    checked: sendState.held
                                    onClicked: sendState.press()
                                    SVToggle {
                                        id: sendState
                                        held: subBoxes.sends !== undefined && index < subBoxes.sends.length
                                              && subBoxes.sends[index] > -120
                                        onRequested: function(value) { grid.applyBassManagement(rowItem.row, subBoxes.states(index, value)) }
                                    }
                                }
                            }
                        }
                    }
                    GridCheckBox {
                        objectName: "masterBox_" + rowItem.row
                        width: grid.columnWidth(7)
                        height: rowItem.controlHeight
                        anchors.verticalCenter: parent.verticalCenter
                        visible: Valid === 1
                        checked: masterState.held
                        onClicked: masterState.press()
                        SVToggle {
                            id: masterState
                            held: IsControlByMasterVolume !== 0
                            onRequested: function(value) { outputModel.setmasterVolumeControl(rowItem.row, value ? 1 : 0) }
                        }
                    }
                }
            }
        }
    }
}
