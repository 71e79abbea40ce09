import QtQuick 2.12
import SVController 1.0
import SystemTuningModel 1.0
import "eq"
import "components"
import "../other/CorvaneConst.js" as PR

// Room EQ of the system calibration screen: twelve bands per output strip,
// then delay, level, polarity and limiter of the strip, and the calibration
// wizard's start.
Item {
    id: page
    objectName: "systemTuningPage"
    property Item parentArea: null

    SystemTuningModel {
        id: tuningModel
    }

    EqBandEditor {
        id: editor
        objectName: "roomEqEditor"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tuningRow.top
        eqModel: tuningModel
        isUserEq: false
        parentArea: page.parentArea
        bandColors: ["#b7d77e", "#3867fa", "#fb5f2c", "#fcc23d", "#64b84b", "#fff88f",
                     "#1fb5ac", "#e241b5", "#af96db", "#f2d1a0", "#b3e2d9", "#f6c3cb"]
        bypassPath: tuningModel.byPassChannel
    }

    // Never filled by the model: nothing is subscribed.
    SVController { svPath: tuningModel.restoreSVPath }
    SVController { svPath: tuningModel.flatSVPath }

    SVController {
        id: levelBinding
        svPath: tuningModel.speakerLevelGain
        onSvPathChanged: getMinMax()
    }
    SVController {
        id: polarityBinding
        svPath: tuningModel.polarity
    }
    SVController {
        id: delayBinding
        svPath: tuningModel.roomDelayTime
        onSvPathChanged: getMinMax()
    }
    SVController {
        id: limiterBinding
        svPath: tuningModel.limiter
        onSvPathChanged: getMinMax()
    }

    // Under the band editor, beside the output list; moved left only as far
    // as it takes to stay clear of the calibration button.
    Row {
        id: tuningRow
        x: Math.min(parent.width * 0.22 + rootQML.dpX(12), calibrationButton.x - rootQML.dpX(10) - width)
        anchors.bottom: parent.bottom
        anchors.bottomMargin: rootQML.dpY(6)
        height: rootQML.dpY(60)
        spacing: rootQML.dpX(10)

        TuningControl {
            objectName: "levelControl"
            label: "Level (dB)"
            binding: levelBinding
            table: [[" 0", 100, " 0"], ["-10", 80], ["-20", 60], ["-30", 40], ["-40", 30], ["-50", 20],
                    ["-70", 10], ["-120", 0, "-\u221E"]]
        }
        Item {
            width: rootQML.dpX(90)
            height: rootQML.dpY(56)
            Text {
                id: polarityCaption
                width: parent.width
                text: "Polarity"
                color: PR.const_OFFWHITE
                font.pixelSize: rootQML.dpY(12)
                horizontalAlignment: Text.AlignHCenter
            }
            EqButton {
                id: polarityButton
                objectName: "polarityButton"
                anchors.top: polarityCaption.bottom
                anchors.topMargin: rootQML.dpY(4)
                anchors.horizontalCenter: parent.horizontalCenter
                width: rootQML.dpX(80)
                height: rootQML.dpY(28)
                readonly property bool inverted: polarityBinding.svStringValue !== "" && polarityBinding.svFloatValue === 1
                text: inverted ? "Invert" : "Normal"
                checked: polarityState.held
                onClicked: polarityState.press()
                SVToggle {
                    id: polarityState
                    held: polarityButton.inverted
                    onRequested: function(value) { polarityBinding.write(value ? "1" : "0", "f") }
                }
            }
        }
        TuningControl {
            objectName: "delayControl"
            label: "Delay (ms)"
            binding: delayBinding
            table: [["170", 100], ["145", 80], ["105", 60], ["70", 40], ["35", 20], ["0", 0]]
        }
        TuningControl {
            objectName: "limiterControl"
            label: "Limiter Threshold (dBFS)"
            width: rootQML.dpX(180)
            binding: limiterBinding
            table: [["0", 100], ["-10", 80], ["-20", 60], ["-30", 40], ["-50", 20], ["-60", 0]]
        }
    }

    EqButton {
        id: calibrationButton
        objectName: "autoCalibrationButton"
        anchors.right: parent.right
        anchors.rightMargin: rootQML.dpX(10)
        anchors.verticalCenter: tuningRow.verticalCenter
        width: rootQML.dpX(130)
        height: rootQML.dpY(40)
        text: "Run\n Auto Calibration"
        onClicked: {
            calibrationDialog.nickname = "StartAutoEq"
            calibrationDialog.show()
        }
    }

    // Only a warning: nothing stops two clients from calibrating at once.
    CustomDialog {
        id: calibrationDialog
        objectName: "autoCalibrationDialog"
        anchors.fill: parent
        visible: false
        titleText: "Auto Calibration"
        messageText: "Please do not run Auto Calibration from any other instance of the application"
        showContinue: true
        onOkButtonPressed: {
            calibrationDialog.forceClose()
            rootQML.loadAutoEq()
        }
    }

    Component.onCompleted: rootQML.closeLoading()
    // Lives as long as the System Calibration screen.
    Component.onDestruction: clipboard.stopRoomEQWatcher()
}
