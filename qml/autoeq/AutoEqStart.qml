import QtQuick 2.12
import QtQuick.Controls 2.12
import AutoEQModel 1.0
import "../common"
import "../components"
import "../components/fields"
import "../theme"
import "../../other/CorvaneConst.js" as PR

// The automatic room calibration wizard, loaded over the whole window. The
// processor runs each step; the page moves on when Command returns to 0 and
// when the Status text reports a microphone position or an error.
Rectangle {
    id: wizard
    objectName: "autoEqStart"
    anchors.fill: parent
    color: "#1e1e22"

    property int deviceState: AutoEQModel.NoCommand
    property int mic: 1
    property int channelCount: 0
    property int speakerCount: 0
    // Time unit in ms: calculation time per channel, and the longest wait for
    // the results to be applied.
    property int delay: 25000
    property string step: "start"
    property bool listEnabled: true
    property bool cancelVisible: false
    property bool applying: false
    // The processor's command before its latest change.
    property int lastCommand: AutoEQModel.NoCommand
    // The next position is offered on the status; the processor takes the
    // next step only once it has set Command back to 0.
    readonly property bool stepEnded: autoEq.currentCommand === AutoEQModel.NoCommand

    readonly property var errorTable: ({
        "NoRTAMic": ["Error: RTA Mic not detected", "Check RTA Mic connection"],
        "InputClip": ["Error: Input Clip", "RTA Mic clip detected\nCheck connections"],
        "TooNoisy": ["Error: Environment too noisy",
                     "Auto System Calibration does not have enough headroom to continue\nUse Velmor RTA Mic"],
        "NoiseIncrease": ["Error: Noisy measurement detected", "Reduce background noise if possible"],
        "LowSignal": ["Error: Signal level too low", "Check signal path to "],
        "NoSignal": ["Error: Test signal not detected", "Check signal path to "]
    })
    readonly property var errorSteps: ({
        "AutoCalibration Error": AutoEQModel.AutoCalibration,
        "PreLevel Error": AutoEQModel.PreLevel,
        "System Measurement Error": AutoEQModel.SystemCalibration,
        "Final Level Error": AutoEQModel.FinalLevelMatch
    })

    AutoEQModel {
        id: autoEq
        objectName: "autoEqModel"
        configuration: ctrl.config
    }

    // A run that starts over counts its microphone positions and offers its
    // step choice afresh.
    function goTo(name) {
        if (name === "start") {
            mic = 1
            stepLoader.flag = 0
        }
        step = name
    }

    function showDialog(nickname, message, showCancel) {
        noteDialog.nickname = nickname
        noteDialog.titleText = "Auto Calibration"
        noteDialog.messageText = message
        noteDialog.showOK = true
        noteDialog.showCancel = showCancel
        noteDialog.show()
    }

    // Error and notes from a result code; unknown codes show the status.
    function showErrorCode(code, channelName, status) {
        stepLoader.errorNotes = "Please rerun the process"
        var entry = errorTable[code]
        if (entry === undefined) {
            stepLoader.errorTxt = status
            return
        }
        stepLoader.errorTxt = entry[0]
        stepLoader.errorNotes = code === "LowSignal" || code === "NoSignal" ? entry[1] + channelName : entry[1]
    }

    // Set once the window ends the wizard: nothing the processor reports
    // afterwards moves it, and nothing more is written.
    property bool stopped: false
    readonly property bool runStarted: ["start", "tuningSelection", "tuningStart"].indexOf(step) < 0

    // The window ends the wizard (the processor reconfigures): a run under
    // way is cancelled on the processor, and the wizard goes quiet until unloaded.
    function stopRun() {
        if (stopped)
            return
        stopped = true
        calculationTimer.stop()
        applyTimer.stop()
        autoEq.stopTimer()
        noteDialog.forceClose()
        waitDialog.forceClose()
        if (runStarted || deviceState !== AutoEQModel.NoCommand || applying)
            autoEq.setCommand(AutoEQModel.Cancel)
        deviceState = AutoEQModel.NoCommand
        applying = false
    }

    function cancelRun() {
        deviceState = AutoEQModel.NoCommand
        autoEq.setStatusToString("")
        autoEq.setCommand(AutoEQModel.Cancel)
        listEnabled = true
        cancelVisible = false
        goTo("start")
    }

    // A channel whose result code reports a fault ends the run in the error step.
    function failedRun() {
        var failed = autoEq.failedChannel()
        if (failed.channel === undefined)
            return false
        showErrorCode(failed.code, failed.name, "Calibration Error")
        autoEq.setMessage(failed.channel - 1, "Error..")
        stepLoader.canResume = false
        applying = false
        applyTimer.stop()
        cancelVisible = true
        goTo("error")
        return true
    }

    function startMeasurements() {
        autoEq.setSubModel()
        if (autoEq.resultant & AutoEQModel.DelayMatch) {
            autoEq.setStatusforSystemCalib("Measuring..")
            autoEq.setChannelForSystemCalibration()
            deviceState = AutoEQModel.SystemCalibration
            autoEq.setCommand(AutoEQModel.SystemCalibration)
        } else {
            autoEq.setStatusToString("Waiting for Measurement")
            deviceState = AutoEQModel.PreLevel
            autoEq.setCommand(AutoEQModel.PreLevel)
        }
        stepLoader.processText = ""
        cancelVisible = true
        goTo("measuring")
    }

    function nextPosition() {
        autoEq.setCommand(AutoEQModel.NextMicPosition)
        stepLoader.processText = "Auto Eq"
        goTo("measuring")
    }

    function startCalculation() {
        autoEq.setStatusToString("Calculating...")
        stepLoader.totalChannelSelected = autoEq.numberOfChannelSelected()
        autoEq.remainingTime(String(stepLoader.totalChannelSelected * delay))
        deviceState = AutoEQModel.CalculateResults
        autoEq.setCommand(AutoEQModel.CalculateResults)
        cancelVisible = false
        calculationTimer.interval = Math.max(1, stepLoader.totalChannelSelected * delay)
        calculationTimer.restart()
        goTo("calculating")
    }

    // The end of the calculation: the processor's return, or the time limit.
    function endCalculation() {
        if (step !== "calculating")
            return
        calculationTimer.stop()
        autoEq.stopTimer()
        stepLoader.remainingTime = ""
        cancelVisible = true
        if (failedRun())
            return
        if (autoEq.resultant & (AutoEQModel.LevelMatch | AutoEQModel.DelayMatch)) {
            autoEq.setStatusToString("Waiting for Measurement")
            goTo("finalLevelMatch")
        } else if (autoEq.resultant & AutoEQModel.SubAlignment) {
            goTo("alignment")
        } else {
            goTo("end")
        }
    }

    function apply() {
        autoEq.applyResults()
        autoEq.setStatusToString("Applying Results...")
        applying = true
        applyTimer.interval = delay
        applyTimer.restart()
    }

    function changeDeviceState(command, previous) {
        if (command !== AutoEQModel.NoCommand)
            return
        var r = autoEq.resultant
        if (deviceState === AutoEQModel.SystemCalibration) {
            autoEq.setStatusToString("")
            stepLoader.processText = ""
            goTo("preLevel")
        } else if (deviceState === AutoEQModel.PreLevel && (r & AutoEQModel.AutoEq)) {
            stepLoader.processText = "Auto Eq"
            autoEq.setStatusToString("Waiting for Measurement")
            deviceState = AutoEQModel.AutoCalibration
            autoEq.setCommand(AutoEQModel.AutoCalibration)
        } else if (deviceState === AutoEQModel.PreLevel && (r & (AutoEQModel.LevelMatch | AutoEQModel.DelayMatch))) {
            stepLoader.processText = "Final Level"
            autoEq.setStatusToString("Waiting for Measurement")
            goTo("finalLevelMatch")
        } else if (deviceState === AutoEQModel.PreLevel && (r & AutoEQModel.SubAlignment)) {
            stepLoader.processText = ""
            goTo("alignment")
        } else if (deviceState === AutoEQModel.FinalLevelMatch) {
            stepLoader.processText = ""
            if (!failedRun())
                goTo(r & AutoEQModel.SubAlignment ? "alignment" : "end")
        } else if (deviceState === AutoEQModel.PreLevel) {
            stepLoader.processText = ""
            goTo("end")
        }
        // Only the end of the calculation itself, not of the step before it.
        if (deviceState === AutoEQModel.CalculateResults && previous === AutoEQModel.CalculateResults) {
            if (r & (AutoEQModel.LevelMatch | AutoEQModel.DelayMatch)) {
                autoEq.setStatusToString("Calculation Done")
                stepLoader.calText = "AutoEQ Calculation Complete"
            }
            endCalculation()
        }
    }

    // A value that is not a number ends a run as unknown, never as a result:
    // later reports move nothing until the user starts over.
    function valuesUnknown() {
        if (autoEq.unknownValues.length === 0 || (deviceState === AutoEQModel.NoCommand && !applying))
            return
        calculationTimer.stop()
        autoEq.stopTimer()
        applyTimer.stop()
        applying = false
        deviceState = AutoEQModel.NoCommand
        stepLoader.remainingTime = ""
        stepLoader.errorTxt = "Calibration state unknown"
        stepLoader.errorNotes = "The processor sent a value that is not a number.\nPlease rerun the process"
        stepLoader.canResume = false
        cancelVisible = true
        goTo("error")
    }

    // Statuses count only while a measurement of their own step runs: a
    // leftover error or a repeated position report is ignored.
    function changeState(status) {
        if (step !== "measuring")
            return
        if (deviceState === AutoEQModel.AutoCalibration && status === "Ready For Next Mic Position") {
            if (3 - mic > 0) {
                goTo("micPosition2")
                mic += 1
            } else {
                goTo("calculate")
            }
            return
        }
        if (errorSteps[status] === undefined || errorSteps[status] !== deviceState)
            return
        var name = autoEq.getChannelNameforLastErrorOccuredIndex()
        if (status === "System Measurement Error") {
            stepLoader.errorTxt = "System Measurement Error"
            stepLoader.errorNotes = "Fetching error..."
            autoEq.getSystemCalibError()
        } else {
            var code = status === "PreLevel Error" ? autoEq.getLAResultforLastErrorOccuredIndex()
                                                   : autoEq.getAutoEqResultforLastErrorOccuredIndex()
            showErrorCode(code, name, status)
        }
        autoEq.setCurrentChannelStatusToString("Error..")
        stepLoader.canResume = true
        goTo("error")
    }

    Connections {
        target: autoEq
        enabled: !wizard.stopped
        function onCurrentCommandChanged(currentCommand) {
            var previous = wizard.lastCommand
            wizard.lastCommand = currentCommand
            wizard.changeDeviceState(currentCommand, previous)
        }
        function onStatusChanged(deviceStatus) { wizard.changeState(deviceStatus) }
        function onUnknownValuesChanged() { wizard.valuesUnknown() }
        function onTimeRemaining(time) { stepLoader.remainingTime = time }
        function onSetSystemCalibrationError(error) { stepLoader.errorNotes = error }
        function onAutoCalibResetComplete() { waitDialog.closeAfter5Sec() }
        function onApplyStateChanged(applyState) {
            if (applyState !== 0 || !wizard.applying)
                return
            wizard.applying = false
            applyTimer.stop()
            if (!wizard.failedRun())
                rootQML.unLoadAutoEq()
        }
    }

    Timer {
        id: calculationTimer
        objectName: "calculationTimer"
        onTriggered: {
            console.log("calibration: the calculation time is over before the processor reported its end")
            wizard.endCalculation()
        }
    }

    Timer {
        id: applyTimer
        onTriggered: rootQML.unLoadAutoEq()
    }

    Component.onCompleted: {
        waitDialog.show()
        rootQML.appBusyState = 1
        autoEq.setAutoCalibration(1)
        waitDialog.closeAfter5Sec()
    }

    // Keeps clicks from the pages beneath.
    MouseArea {
        anchors.fill: parent
    }

    ToolBar {
        id: toolBar
        objectName: "autoEqToolBar"
        anchors.top: parent.top
        width: parent.width
        screenName: "System Calibration\nAuto System Calibration"
        profile: rootQML.profileName()
        scene: rootQML.sceneName()
        muteVisible: true
        helpIconVisible: false
        enabled: false
    }

    Rectangle {
        id: panel
        objectName: "autoEqPanel"
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.margins: Theme.dpX(10)
        width: parent.width / 2 - Theme.dpX(15)
        color: "#26262c"
        radius: 6

        WizardButton {
            objectName: "autoEqCancel"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: Theme.dpX(10)
            text: "Cancel"
            visible: wizard.cancelVisible
            onClicked: wizard.showDialog("CloseAutoEq", "Do you want to cancel Auto Calibration", true)
        }

        Text {
            objectName: "unknownNotice"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.dpX(20)
            visible: autoEq.unknownValues.length > 0
            text: "Unknown (not a number from the processor): " + autoEq.unknownValues.join(", ")
            textFormat: Text.PlainText
            wrapMode: Text.WordWrap
            color: "#ffd27f"
            font.pixelSize: Theme.dpY(13)
        }

        Loader {
            id: stepLoader
            objectName: "stepLoader"
            anchors.fill: parent
            anchors.margins: Theme.dpX(20)
            anchors.topMargin: Theme.dpY(60)

            property string processText: ""
            property string remainingTime: ""
            property string calText: "Calculating...\n\nEstimated time remaining:"
            property string errorTxt: "An error has occured"
            property string errorNotes: "Please rerun the process"
            property int totalChannelSelected: 0
            property int flag: 0
            property bool canResume: true

            sourceComponent: {
                switch (wizard.step) {
                case "tuningSelection": return tuningSelectionStep
                case "tuningStart": return tuningStartStep
                case "measuring": return measuringStep
                case "stop": return stopStep
                case "preLevel": return preLevelStep
                case "micPosition2": return micPositionStep
                case "calculate": return calculateStep
                case "calculating": return calculatingStep
                case "finalLevelMatch": return finalLevelStep
                case "alignment": return alignmentStep
                case "end": return endStep
                case "error": return errorStep
                default: return startStep
                }
            }
        }
    }

    Component {
        id: startStep
        StepPane {
            text: "Select all channels in the system(s) to be calibrated ->"
            WizardButton {
                objectName: "backButton"
                text: "Back"
                onClicked: rootQML.unLoadAutoEq()
            }
            WizardButton {
                objectName: "continueButton"
                text: "Continue"
                onClicked: {
                    wizard.speakerCount = autoEq.numberOfSpeakerSelected()
                    wizard.channelCount = autoEq.numberOfChannelSelected()
                    if (wizard.channelCount > 0) {
                        wizard.listEnabled = false
                        wizard.goTo("tuningSelection")
                    } else {
                        wizard.showDialog("channelSelection", "Please select atleast one channel to proceed.", false)
                    }
                }
            }
        }
    }

    Component {
        id: tuningSelectionStep
        StepPane {
            text: stepLoader.flag === 0 ? "Check desired system calibration below"
                                        : autoEq.delayMatch !== 0
                                          ? "Place RTA Mic within 6\" (15cm) of the\n"
                                            + autoEq.getChannelNameforSystemCalib() + " tweeter:"
                                          : "Place RTA Mic in the center of the \ncentral listening position"
            extra: Column {
                visible: stepLoader.flag === 0
                spacing: Theme.dpY(6)
                CheckItem {
                    objectName: "checkAutoEq"
                    text: "AutoEq"
                    checked: autoEqState.held
                    onClicked: autoEqState.press()
                    SVToggle {
                        id: autoEqState
                        held: autoEq.autoEq !== 0
                        onRequested: function(value) { autoEq.setAutoEqEnable(value ? 1 : 0) }
                    }
                }
                CheckItem {
                    objectName: "checkDelayMatch"
                    text: "DelayMatch"
                    checked: delayState.held
                    opacity: wizard.speakerCount > 1 ? 1 : 0.6
                    boxEnabled: wizard.speakerCount > 1
                    onClicked: {
                        if (wizard.speakerCount <= 1) {
                            wizard.showDialog("delayMatch",
                                              "Delay Match is allowed only if more than 1 speaker is selected.", false)
                            return
                        }
                        delayState.press()
                    }
                    SVToggle {
                        id: delayState
                        held: autoEq.delayMatch !== 0
                        onRequested: function(value) {
                            autoEq.setAutoDelayEnable(value ? 1 : 0)
                            if (!value && autoEq.subAlignment !== 0) {
                                autoEq.subAlignment = 0
                                autoEq.setSubAlignmentEnable(0)
                            }
                        }
                    }
                }
                CheckItem {
                    objectName: "checkLevelMatch"
                    text: "LevelMatch"
                    checked: levelState.held
                    onClicked: levelState.press()
                    SVToggle {
                        id: levelState
                        held: autoEq.levelMatch !== 0
                        onRequested: function(value) { autoEq.setAutoLevelEnable(value ? 1 : 0) }
                    }
                }
                CheckItem {
                    objectName: "checkSubAlignment"
                    text: "Sub Alignment"
                    checked: autoEq.subAlignment !== 0
                    opacity: autoEq.delayMatch !== 0 ? 1 : 0.6
                    boxEnabled: autoEq.delayMatch !== 0
                    onClicked: {
                        if (autoEq.delayMatch !== 0 && autoEq.numberOFSubSelected().length > 0) {
                            autoEq.subAlignment = checked ? 0 : 1
                            autoEq.setSubAlignmentEnable(autoEq.subAlignment)
                        } else {
                            wizard.showDialog("SubAlignment", "Sub Alignment is allowed only if Delay Match is checked and atleast one Sub is selected", false)
                        }
                    }
                }
            }
            WizardButton {
                objectName: "backButton"
                text: "Back"
                onClicked: {
                    if (stepLoader.flag === 0) {
                        wizard.listEnabled = true
                        wizard.goTo("start")
                    } else {
                        stepLoader.flag = 0
                    }
                }
            }
            WizardButton {
                objectName: "continueButton"
                text: "Continue"
                visible: stepLoader.flag === 1 || autoEq.autoEq !== 0 || autoEq.delayMatch !== 0
                         || autoEq.levelMatch !== 0
                onClicked: {
                    if (stepLoader.flag === 0)
                        stepLoader.flag = 1
                    else
                        wizard.goTo("tuningStart")
                }
            }
        }
    }

    Component {
        id: tuningStartStep
        StepPane {
            text: "Press Start to begin measurement"
            WizardButton {
                objectName: "backButton"
                text: "Back"
                onClicked: {
                    stepLoader.flag = 0
                    wizard.goTo("tuningSelection")
                }
            }
            WizardButton {
                objectName: "startButton"
                text: "Start"
                onClicked: wizard.startMeasurements()
            }
        }
    }

    Component {
        id: measuringStep
        StepPane {
            text: "Measuring " + stepLoader.processText + "\nPress stop at any time to cancel measurement"
            WizardButton {
                objectName: "stopButton"
                text: "Stop"
                enabled: !(autoEq.lastIndex - 1 < autoEq.currentChannel)
                onClicked: {
                    autoEq.setCommand(AutoEQModel.Pause)
                    wizard.goTo("stop")
                }
            }
        }
    }

    Component {
        id: stopStep
        StepPane {
            text: "Select any of the following option"
            WizardButton {
                objectName: "resumeButton"
                text: "Resume"
                onClicked: {
                    autoEq.setCommand(AutoEQModel.Resume)
                    wizard.goTo("measuring")
                }
            }
            WizardButton {
                objectName: "restartButton"
                text: "Restart"
                onClicked: wizard.cancelRun()
            }
            WizardButton {
                objectName: "stepCancelButton"
                text: "Cancel"
                onClicked: wizard.cancelRun()
            }
        }
    }

    Component {
        id: preLevelStep
        StepPane {
            text: "Place RTA Mic in the center of the \ncentral listening position"
            WizardButton {
                objectName: "continueButton"
                text: "Continue"
                onClicked: {
                    wizard.deviceState = AutoEQModel.PreLevel
                    autoEq.setCommand(AutoEQModel.PreLevel)
                    autoEq.setStatusToString("Waiting for Measurement")
                    stepLoader.processText = ""
                    wizard.goTo("measuring")
                }
            }
        }
    }

    Component {
        id: micPositionStep
        StepPane {
            text: "Move RTA Microphone to next position and \npress START to begin measuring"
            note: "Note: At least " + (4 - wizard.mic) + " more microphone positions are \nrecommended before calculating AutoEQ Results"
            WizardButton {
                objectName: "startButton"
                text: "Start"
                enabled: wizard.stepEnded
                onClicked: wizard.nextPosition()
            }
            WizardButton {
                objectName: "calculateButton"
                text: "Calculate"
                enabled: wizard.stepEnded
                onClicked: wizard.startCalculation()
            }
        }
    }

    Component {
        id: calculateStep
        StepPane {
            text: "Move RTA Microphone to next position and \npress START to begin measuring\n - OR -"
            note: "Press calculate to calculate AutoEQ results"
            WizardButton {
                objectName: "startButton"
                text: "Start"
                enabled: wizard.stepEnded
                onClicked: wizard.nextPosition()
            }
            WizardButton {
                objectName: "calculateButton"
                text: "Calculate"
                enabled: wizard.stepEnded
                onClicked: wizard.startCalculation()
            }
        }
    }

    Component {
        id: calculatingStep
        StepPane {
            text: stepLoader.calText
            note: stepLoader.remainingTime
            busy: true
        }
    }

    Component {
        id: finalLevelStep
        StepPane {
            id: finalPane
            property bool ready: false
            text: ready ? "Press Start to being measuring for final\nLEVEL MATCH:"
                        : "Place your RTA Mic in the center of the \ncentral listening position for final\nLEVEL MATCH:"
            WizardButton {
                objectName: "continueButton"
                text: "Continue"
                visible: !finalPane.ready
                onClicked: finalPane.ready = true
            }
            WizardButton {
                objectName: "startButton"
                text: "Start"
                visible: finalPane.ready
                onClicked: {
                    wizard.deviceState = AutoEQModel.FinalLevelMatch
                    autoEq.setCommand(AutoEQModel.FinalLevelMatch)
                    stepLoader.processText = "Final Level"
                    wizard.goTo("measuring")
                }
            }
        }
    }

    Component {
        id: alignmentStep
        StepPane {
            text: "Sub Alignment\n Enter the distance to the Sub\nfrom the listening position in feet"
            extra: Column {
                width: Theme.dpX(360)
                spacing: Theme.dpY(6)
                Row {
                    spacing: Theme.dpX(20)
                    Text { text: "Sub Name"; width: Theme.dpX(150); color: "white"; font.pixelSize: Theme.dpY(14) }
                    Text { text: "Distance in feet(ft)"; color: "white"; font.pixelSize: Theme.dpY(14) }
                }
                Repeater {
                    model: autoEq.numberOFSubSelected()
                    delegate: Row {
                        id: subLine
                        required property int index
                        required property string modelData
                        spacing: Theme.dpX(20)
                        Text {
                            width: Theme.dpX(150)
                            anchors.verticalCenter: parent.verticalCenter
                            text: subLine.modelData
                            textFormat: Text.PlainText
                            color: "white"
                            font.pixelSize: Theme.dpY(14)
                        }
                        Rectangle {
                            width: Theme.dpX(100)
                            height: Theme.dpY(30)
                            color: Theme.fieldColor
                            // The distance in feet; the field sends it once per
                            // edit and then shows it.
                            SVTextField {
                                id: distanceField
                                objectName: "distanceField_" + subLine.index
                                property string distance: "0.0"
                                anchors.fill: parent
                                anchors.leftMargin: Theme.dpX(6)
                                value: distance
                                emptyValue: "0"
                                minimum: 0
                                maximum: 191.6
                                font.pixelSize: Theme.dpY(14)
                                onCommitted: function(text) {
                                    distance = text
                                    autoEq.setDistanceFromHome(subLine.index, text)
                                }
                            }
                        }
                    }
                }
            }
            WizardButton {
                objectName: "continueButton"
                text: "Continue"
                onClicked: wizard.goTo("end")
            }
        }
    }

    Component {
        id: endStep
        StepPane {
            text: wizard.applying ? "Applying System Calibration..." : "System Calibration Complete"
            busy: wizard.applying
            WizardButton {
                objectName: "continueButton"
                text: "Continue"
                visible: !wizard.applying
                onClicked: wizard.apply()
            }
        }
    }

    Component {
        id: errorStep
        StepPane {
            text: stepLoader.errorTxt
            note: stepLoader.errorNotes
            WizardButton {
                objectName: "resumeButton"
                text: "Resume"
                visible: stepLoader.canResume
                onClicked: {
                    autoEq.setCommand(AutoEQModel.Resume)
                    wizard.goTo("measuring")
                }
            }
            WizardButton {
                objectName: "stepCancelButton"
                text: "Cancel"
                onClicked: wizard.cancelRun()
            }
        }
    }

    // The channels to calibrate.
    Rectangle {
        id: channels
        objectName: "autoEqChannels"
        anchors.top: toolBar.bottom
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        anchors.margins: Theme.dpX(10)
        width: parent.width / 2 - Theme.dpX(15)
        color: "#26262c"
        radius: 6

        Text {
            id: heading
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: Theme.dpY(6)
            text: "Channels"
            color: "white"
            font.pixelSize: Theme.dpY(16)
        }

        ListView {
            id: channelList
            objectName: "autoEqChannelList"
            anchors.top: heading.bottom
            anchors.topMargin: Theme.dpY(6)
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: Theme.dpX(6)
            interactive: false
            enabled: wizard.listEnabled
            opacity: wizard.listEnabled ? 1 : 0.6
            model: autoEq
            readonly property real unit: height / 24

            delegate: Rectangle {
                id: channelRow
                objectName: "channelRow_" + index
                readonly property int row: index
                readonly property string name: ChannelName
                readonly property int group: OutputGroup
                readonly property int selected: Select
                readonly property string message: Message
                readonly property bool valid: Valid !== 0
                width: channelList.width
                height: channelList.unit * RowCount
                color: group > 0 && group <= 12 ? PR.output_Body_Color[group] : "transparent"

                Rectangle {
                    width: 4
                    height: parent.height
                    color: channelRow.group > 0 && channelRow.group <= 12
                           ? PR.output_group_color[channelRow.group] : "transparent"
                }
                Rectangle {
                    id: box
                    objectName: "channelCheck_" + channelRow.row
                    x: Theme.dpX(10)
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(parent.height - 4, Theme.dpY(16))
                    height: width
                    visible: channelRow.valid
                    color: selectState.held ? "#b7d77e" : "transparent"
                    border.color: "white"
                    border.width: 1
                    SVToggle {
                        id: selectState
                        held: channelRow.selected !== 0
                        onRequested: function(value) { autoEq.setSelect(channelRow.row, value ? 1 : 0) }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: selectState.press()
                    }
                }
                Text {
                    anchors.left: box.right
                    anchors.leftMargin: Theme.dpX(10)
                    anchors.verticalCenter: parent.verticalCenter
                    text: channelRow.name
                    textFormat: Text.PlainText
                    color: "white"
                    font.pixelSize: Math.min(channelList.unit * 0.8, Theme.dpY(13))
                }
                Text {
                    objectName: "channelMessage_" + channelRow.row
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.dpX(10)
                    anchors.verticalCenter: parent.verticalCenter
                    text: channelRow.selected !== 0 ? channelRow.message : ""
                    textFormat: Text.PlainText
                    color: "#ffd27f"
                    font.pixelSize: Math.min(channelList.unit * 0.8, Theme.dpY(13))
                }
            }
        }
    }

    CustomDialog {
        id: noteDialog
        objectName: "autoEqDialog"
        onOkButtonPressed: {
            close()
            if (nickname === "CloseAutoEq") {
                autoEq.setStatusToString("")
                autoEq.setCommand(AutoEQModel.Cancel)
                rootQML.unLoadAutoEq()
            }
        }
        onCancelButtonPressed: forceClose()
    }

    CustomDialog {
        id: waitDialog
        objectName: "autoEqWaitDialog"
        messageText: "Please Wait.."
        showLoadingAnimation: true
    }
}
