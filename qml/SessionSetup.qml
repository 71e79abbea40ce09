import QtQuick 2.12
import QtQuick.Controls 2.12
import SVController 1.0
import OutputTable 1.0
import "components"
import "components/fields"
import "../other/CorvaneConst.js" as PR
import "../other/CorvaneSVPath.js" as SVPATH

// The system setup ("Utility") page: input sensitivities, clock and sample
// rate, sample-rate conversion, frame delays and the bass-management and LFE
// crossovers, each control bound to one processor value.
Item {
    id: sessionSetup
    objectName: "sessionSetup"

    // The item over which the combo box lists float.
    property Item parentArea: null
    readonly property Item listArea: parentArea ? parentArea : sessionSetup

    readonly property string ioPath: "\\this\\Config\\IOManager\\SV\\"
    readonly property string bassPath: "\\this\\Config\\BassManager\\SV\\"

    // Settings picked from the processor's list of choices.
    component EnumSetting: Item {
        id: setting
        property string label: ""
        property string path: ""
        property bool selectable: true
        property alias binding: box.binding
        property alias combo: box
        width: parent ? parent.width : 0
        height: rootQML.dpY(58)

        Text {
            id: caption
            width: parent.width
            height: rootQML.dpY(22)
            text: setting.label
            textFormat: Text.PlainText
            color: PR.const_HEADING_FONT_COLOR
            font.pixelSize: rootQML.dpY(13)
            verticalAlignment: Text.AlignVCenter
        }
        SVComboBox {
            id: box
            objectName: setting.objectName + "Combo"
            anchors.top: caption.bottom
            width: rootQML.dpX(200)
            height: rootQML.dpY(30)
            popupHost: sessionSetup.listArea
            svPath: setting.path
            isSelectable: setting.selectable
            textSize: rootQML.dpY(12)
        }
    }

    // A delay in milliseconds, written as text.
    component DelaySetting: Item {
        id: delay
        property string label: ""
        property string path: ""
        // The processor holds seconds; the field shows and writes milliseconds.
        property bool inSeconds: false
        width: parent ? parent.width : 0
        height: rootQML.dpY(58)

        function shown() {
            return (delay.inSeconds ? delayBinding.svFloatValue * 1000 : delayBinding.svFloatValue).toFixed(1)
        }
        SVController {
            id: delayBinding
            svPath: delay.path
        }
        Text {
            id: delayCaption
            width: parent.width
            height: rootQML.dpY(22)
            text: delay.label
            textFormat: Text.PlainText
            color: PR.const_HEADING_FONT_COLOR
            font.pixelSize: rootQML.dpY(13)
            verticalAlignment: Text.AlignVCenter
        }
        Rectangle {
            anchors.top: delayCaption.bottom
            width: rootQML.dpX(120)
            height: rootQML.dpY(30)
            color: "#5b5b5b"
            SVTextField {
                id: delayField
                objectName: delay.objectName + "Field"
                anchors.fill: parent
                anchors.leftMargin: rootQML.dpX(6)
                value: delay.shown()
                // An empty delay is none.
                emptyValue: "0"
                minimum: 0
                maximum: 170
                font.pixelSize: rootQML.dpY(13)
                onCommitted: delayBinding.write(text + (delay.inSeconds ? "ms" : ""), "$")
            }
        }
    }

    // Crossover frequency: value field, stepping arrows and a fader.
    component CrossoverRow: Item {
        id: crossover
        property string label: ""
        property string path: ""
        readonly property real lowest: 15.9
        width: parent ? parent.width : 0
        height: rootQML.dpY(44)

        function write(text) { crossoverBinding.write(text, "f") }
        function bump(steps) {
            crossoverBinding.setSvAspect("step")
            crossoverBinding.executeCommand(SVPATH.COMMAND_BUMP, steps)
        }
        function shown() { return crossoverBinding.svFloatValue.toFixed(1) }

        SVController {
            id: crossoverBinding
            svPath: crossover.path + "\\%"
        }

        Text {
            id: crossoverCaption
            width: parent.width * 0.22
            height: parent.height
            text: crossover.label
            textFormat: Text.PlainText
            color: PR.const_HEADING_FONT_COLOR
            font.pixelSize: rootQML.dpY(13)
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.WordWrap
        }
        Rectangle {
            id: fieldBox
            anchors.left: crossoverCaption.right
            anchors.verticalCenter: parent.verticalCenter
            width: rootQML.dpX(80)
            height: rootQML.dpY(30)
            color: "#5b5b5b"
            SVTextField {
                objectName: crossover.objectName + "Field"
                anchors.fill: parent
                anchors.leftMargin: rootQML.dpX(6)
                value: crossover.shown()
                // Empty gives the lowest frequency.
                emptyValue: String(crossover.lowest)
                font.pixelSize: rootQML.dpY(13)
                minimum: crossover.lowest
                maximum: 20000
                onCommitted: crossover.write(text)
            }
        }
        StepArrow {
            id: leftArrow
            objectName: crossover.objectName + "Down"
            anchors.left: fieldBox.right
            anchors.leftMargin: rootQML.dpX(10)
            direction: -1
            onStep: crossover.bump(steps)
        }
        Text {
            id: lowText
            anchors.left: leftArrow.right
            width: rootQML.dpX(50)
            height: parent.height
            text: "15.9Hz"
            color: PR.const_GRAPH_FONT_COLOR
            font.pixelSize: rootQML.dpY(11)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        CustomSlider {
            id: fader
            objectName: crossover.objectName + "Fader"
            anchors.left: lowText.right
            anchors.right: highText.left
            anchors.verticalCenter: parent.verticalCenter
            height: rootQML.dpY(24)
            verticleOrientation: false
            linerVisible: false
            linearLabellist: crossoverTable
            svValue: Number(crossoverBinding.svFloatValue.toFixed(1))
            onUpdateToDevice: crossover.write(newValue)
        }
        Text {
            id: highText
            anchors.right: rightArrow.left
            width: rootQML.dpX(50)
            height: parent.height
            text: "20kHz"
            color: PR.const_GRAPH_FONT_COLOR
            font.pixelSize: rootQML.dpY(11)
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        StepArrow {
            id: rightArrow
            objectName: crossover.objectName + "Up"
            anchors.right: parent.right
            direction: 1
            onStep: crossover.bump(steps)
        }
    }

    // A click steps once; held, it repeats every second, one more step per tick up to five.
    component StepArrow: Rectangle {
        id: arrow
        property int direction: 1
        property int ticks: 0
        signal step(string steps)
        anchors.verticalCenter: parent.verticalCenter
        width: rootQML.dpX(30)
        height: rootQML.dpY(30)
        radius: 3
        color: arrowArea.pressed ? PR.const_CONTROL_BTM_COLOR_NORMAL : "transparent"
        Text {
            anchors.centerIn: parent
            text: arrow.direction < 0 ? "\u25C0" : "\u25B6"
            color: PR.const_CONTROL_BTM_TEXT_COLOR
            font.pixelSize: rootQML.dpY(14)
        }
        Timer {
            id: repeat
            objectName: "repeatTimer"
            interval: 1000
            repeat: true
            onTriggered: {
                arrow.ticks = Math.min(arrow.ticks + 1, 5)
                arrow.step(String(arrow.direction * arrow.ticks))
            }
        }
        MouseArea {
            id: arrowArea
            anchors.fill: parent
            pressAndHoldInterval: 800
            onClicked: arrow.step(arrow.direction < 0 ? "-1" : "+1")
            onPressAndHold: {
                arrow.ticks = 0
                repeat.start()
            }
            onReleased: repeat.stop()
            onCanceled: repeat.stop()
        }
    }

    ListModel {
        id: crossoverTable
        ListElement { value: "20000"; percentage: "100"; symbol: "20k" }
        ListElement { value: "10000"; percentage: "85"; symbol: "10k" }
        ListElement { value: "5000"; percentage: "75"; symbol: "5k" }
        ListElement { value: "1000"; percentage: "50"; symbol: "1k" }
        ListElement { value: "500"; percentage: "30"; symbol: "500" }
        ListElement { value: "15.9"; percentage: "0"; symbol: "15.9" }
    }

    Loader {
        id: contentLoader
        objectName: "sessionSetupLoader"
        anchors.fill: parent
        anchors.margins: rootQML.dpX(20)
        visible: status === Loader.Ready
        sourceComponent: pageContent
    }

    Spinner {
        objectName: "sessionSetupSpinner"
        z: 1
        visible: contentLoader.status !== Loader.Ready
    }

    Component {
        id: pageContent
        Item {
            objectName: "sessionSetupContent"
            readonly property real columnWidth: width / 3

            Column {
                id: leftColumn
                width: parent.columnWidth - rootQML.dpX(20)
                spacing: rootQML.dpY(8)
                EnumSetting { objectName: "sensitivityA"; label: "Analog Input Sensitivity A"; path: sessionSetup.ioPath + "InputSensitivity_A\\EN" }
                EnumSetting { objectName: "sensitivityB"; label: "Analog Input Sensitivity B"; path: sessionSetup.ioPath + "InputSensitivity_B\\EN" }
                EnumSetting { objectName: "sensitivityC"; label: "Analog Input Sensitivity C"; path: sessionSetup.ioPath + "InputSensitivity_C\\EN" }
            }

            Column {
                id: middleColumn
                x: parent.columnWidth
                width: parent.columnWidth - rootQML.dpX(20)
                spacing: rootQML.dpY(8)
                EnumSetting { objectName: "clockSource"; label: "Clock Source"; path: sessionSetup.ioPath + "ClockSource\\EN" }
                EnumSetting {
                    id: sampleRate
                    objectName: "sampleRate"
                    label: "Sample Rate (Hz)"
                    path: sessionSetup.ioPath + "SampleRate\\EN"
                    selectable: clockValue.svFloatValue === 0
                    SVController {
                        id: clockValue
                        svPath: sessionSetup.ioPath + "ClockSource\\f"
                    }
                    Text {
                        objectName: "clockLockState"
                        x: sampleRate.combo.width + rootQML.dpX(10)
                        y: sampleRate.combo.y
                        height: sampleRate.combo.height
                        text: ctrl.aesClockState === 1 ? "Locked" : "Not Locked"
                        color: ctrl.aesClockState === 1 ? "#7cab3f" : "#c72121"
                        font.pixelSize: rootQML.dpY(12)
                        verticalAlignment: Text.AlignVCenter
                    }
                }
                EnumSetting { objectName: "srcEnable"; label: "AES Input C SRC Enable"; path: sessionSetup.ioPath + "SRC\\EN" }
            }

            Column {
                id: rightColumn
                x: parent.columnWidth * 2
                width: parent.columnWidth - rootQML.dpX(20)
                spacing: rootQML.dpY(8)
                DelaySetting { objectName: "avDelay"; label: "AV Delay (ms)"; path: "\\this\\Config\\FrameDelay\\SV\\FrameDelayTime\\f" }
                DelaySetting {
                    objectName: "auxAvDelay"
                    label: "Aux AV Delay (ms)"
                    path: "\\this\\Config\\TalentStrip_23_24\\SV\\Output_1_DelayTime\\f"
                    inSeconds: true
                    // The aux outputs exist only in the even layouts.
                    visible: OutputTable.isEvenConfiguration(rootQML.outputConfig())
                }
            }

            Column {
                id: bassColumn
                anchors.top: leftColumn.bottom
                anchors.topMargin: rootQML.dpY(30)
                width: parent.width
                spacing: rootQML.dpY(10)
                Row {
                    width: parent.width
                    spacing: rootQML.dpX(20)
                    EnumSetting { objectName: "bmFilterType"; width: bassColumn.width / 3 - rootQML.dpX(20); label: "BM Crossover Filter Type"; path: sessionSetup.bassPath + "CrossoverFilterType\\EN" }
                    EnumSetting { objectName: "lfeFilterType"; width: bassColumn.width / 3 - rootQML.dpX(20); label: "LFE Low Pass Filter Type"; path: sessionSetup.bassPath + "LfeCrossoverFilterType\\EN" }
                }
                CrossoverRow { objectName: "bmCrossover"; label: "Bass Management Crossover Freq"; path: sessionSetup.bassPath + "CrossoverFrequency" }
                CrossoverRow { objectName: "lfeCrossover"; label: "LFE Low Pass Frequency"; path: sessionSetup.bassPath + "LfeCrossoverFrequency" }
            }

            Component.onCompleted: rootQML.closeLoading()
        }
    }
}
