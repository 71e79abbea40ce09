import QtQuick 2.12
import QtQuick.Controls 2.12
import "../../other/CorvaneConst.js" as PR
import TextRules 1.0
import "../theme"
import "fields/DroppedKey.js" as DroppedKey

// Modal dialog. Its buttons only emit signals: the owner closes it.
// With the loading animation on, show() keeps it up for at least minimumTimer ms.
Item {
    id: dialog

    anchors.fill: parent
    visible: false
    z: 100

    // Where the dialog lives: the window's overlay, so that it dims and blocks
    // the whole window (bars and menu included) and centres in it.
    property Item popupHost: Overlay.overlay
    property Item _home: null
    function _hostWhileShown() {
        if (visible && popupHost && parent !== popupHost) {
            _home = parent
            parent = popupHost
            // The move takes the focus the field took on showing.
            if (textField.visible)
                _focusField()
        } else if (!visible && _home) {
            parent = _home
            _home = null
        }
    }
    onVisibleChanged: {
        // The words of a refusal go with the dialog.
        if (!visible)
            errorText = ""
        _hostWhileShown()
    }
    onPopupHostChanged: _hostWhileShown()
    // The field takes the cursor with its text selected, as Tab leaves it:
    // what is typed or pasted replaces the text shown.
    function _focusField() {
        textField.forceActiveFocus()
        textField.selectAll()
    }

    property string headingText: "Sorellan"
    property string titleText: ""
    property string messageText: ""
    property string errorText: ""
    property string nickname: ""
    property string okText: "OK"
    property string continueText: "Continue"
    property string cancelText: "Cancel"
    property string yesText: "Yes"
    property string noText: "No"
    property int messageTextAlign: Text.AlignHCenter
    property int messageLineLimit: 9

    property bool showOK: false
    property bool showContinue: false
    property bool showYes: false
    property bool showCancel: false
    property bool showNo: false
    property bool showTextField: false
    property bool showLoadingAnimation: false
    property bool showWarningImage: false
    property bool passwordMode: false
    // Its OK starts an action (a restart, a restore): Escape never answers it.
    property bool okStartsAction: false

    property string textFieldText: ""
    property alias userInput: textField.text
    property int maxLength: 50
    property QtObject textFieldValidator: null
    // A paste is read without the spaces and line breaks around it (a copied
    // address).
    property bool pasteTrimmed: false
    // What the field holds, for the words of a refused paste: { one: "an
    // address", many: "addresses" }; null: a paste of several is not told so.
    property var entryWords: null
    property string placeholderText: ""
    property int inputMethodHints: Qt.ImhNone
    property real boxWidth: width * 0.5
    property color boxColor: "#26262c"

    // Stored for the owner.
    property var hint
    property var action
    property real dialogTopMargin: 0
    property real dialogLeftMargin: 0

    property int minimumTimer: 0
    property bool closeOnTimerExpire: false
    readonly property bool isMinTimerRunning: closeTimer.running

    signal okButtonPressed()
    signal yesButtonPressed()
    signal cancelButtonPressed()
    signal noButtonPressed()
    signal noDataProvidedOnEnter()

    onTextFieldTextChanged: textField.text = textFieldText
    Component.onCompleted: textField.text = textFieldText

    readonly property bool _leftShown: showOK || showYes || showContinue
    readonly property bool _rightShown: showCancel || showNo

    function show() {
        visible = true
        if (showLoadingAnimation) {
            closeTimer.stop()
            closeOnTimerExpire = false
            closeTimer.interval = minimumTimer
            closeTimer.start()
        }
    }

    // A message by the pages' flags: Yes and No for a question, OK for
    // information or a warning (which also shows the warning image), Cancel to
    // confirm. Replaces whatever the dialog showed.
    function present(nick, title, message, warning, info, question, confirm) {
        forceClose()
        nickname = nick
        titleText = title
        messageText = message
        showWarningImage = warning
        showYes = question
        showNo = question
        showOK = info || warning
        showCancel = confirm
        showLoadingAnimation = false
        show()
    }

    function close() {
        if (closeTimer.running) {
            closeOnTimerExpire = true
        } else {
            closeOnTimerExpire = false
            visible = false
        }
    }

    function forceClose() {
        closeOnTimerExpire = false
        visible = false
        closeTimer.stop()
    }

    function _closeAfter(ms) {
        closeTimer.stop()
        closeTimer.interval = ms
        closeOnTimerExpire = true
        closeTimer.start()
    }

    function closeAfter1Sec() { _closeAfter(1000) }
    function closeAfter2Sec() { _closeAfter(2000) }
    function closeAfter3Sec() { _closeAfter(3000) }
    function closeAfter5Sec() { _closeAfter(5000) }
    function closeAfter15Sec() { _closeAfter(25000) }

    function nottoCloseAfterTimer() {
        closeTimer.stop()
        closeOnTimerExpire = false
    }

    function _accept() {
        // An OK refused keeps the words that tell why.
        if (textField.visible && !textField.acceptableInput) {
            noDataProvidedOnEnter()
            return
        }
        errorText = ""
        okButtonPressed()
        yesButtonPressed()
    }

    function _reject() {
        errorText = ""
        cancelButtonPressed()
        noButtonPressed()
    }

    // One OK and nothing to type: the dialog only informs.
    readonly property bool _informOnly: showOK && !_rightShown && !showTextField

    // Escape answers as Cancel (or No) does, where the dialog shows one, and
    // as OK on a dialog that only informs, wherever the keyboard focus is. A
    // lone action (Continue, Yes, an OK that starts one) is never taken by
    // Escape. Only the top dialog or menu shown takes it (EscapeShortcut).
    EscapeShortcut {
        owner: dialog
        modal: true
        takes: dialog._rightShown || (dialog._informOnly && !dialog.okStartsAction)
        onActivated: {
            if (dialog._rightShown)
                dialog._reject()
            else
                dialog._accept()
        }
    }

    Timer {
        id: closeTimer
        objectName: "dialogCloseTimer"
        repeat: false
        onTriggered: {
            if (dialog.closeOnTimerExpire)
                dialog.visible = false
        }
    }

    // Dims the window and takes every pointer event.
    Rectangle {
        objectName: "dialogDimLayer"
        anchors.fill: parent
        color: "#A8101010"
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel.accepted = true
        }
    }

    Rectangle {
        id: box
        objectName: "dialogBox"
        width: dialog.boxWidth
        height: content.y + content.height + Theme.dpY(16)
        x: (dialog.width - width) / 2
        y: (dialog.height - height) / 2
        color: dialog.boxColor

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: content
            y: dialog.headingText !== "" ? 0 : Theme.dpY(16)
            width: parent.width
            spacing: Theme.dpY(12)

            Rectangle {
                objectName: "dialogHeading"
                visible: dialog.headingText !== ""
                width: parent.width
                height: headingLabel.height + Theme.dpY(16)
                color: "#3e3e41"
                Text {
                    id: headingLabel
                    anchors.centerIn: parent
                    width: parent.width - Theme.dpX(24)
                    text: dialog.headingText
                    textFormat: Text.PlainText
                    color: PR.const_HEADING_FONT_COLOR
                    font.pixelSize: Theme.dpY(17)
                    font.weight: Font.DemiBold
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }

            Text {
                objectName: "dialogTitle"
                visible: dialog.titleText !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - Theme.dpX(32)
                text: dialog.titleText
                textFormat: Text.PlainText
                color: PR.const_HIGHLIGHT
                font.pixelSize: Theme.dpY(16)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: 4
                elide: Text.ElideRight
            }

            TextField {
                id: textField
                objectName: "dialogTextField"
                visible: dialog.showTextField
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width * 0.8
                height: Theme.dpY(36)
                maximumLength: dialog.maxLength
                // One line: a line break or another control character is
                // refused, whatever the dialog's own rule.
                validator: LineValidator { rule: dialog.textFieldValidator }
                // A key or paste the length or the validator drops is told
                // where errors show, until the next refusal, a paste taken,
                // OK or Cancel.
                Keys.onPressed: function(event) {
                    var paste = event.matches(StandardKey.Paste)
                    if (paste && dialog.pasteTrimmed && DroppedKey.pasteTrimmed(textField, event)) {
                        dialog.errorText = ""
                        return
                    }
                    DroppedKey.watch(textField, event, paste, maximumLength,
                                     function(words) { dialog.errorText = words },
                                     function() { dialog.errorText = "" }, dialog.entryWords)
                }
                placeholderText: dialog.placeholderText
                placeholderTextColor: "#8a8a8a"
                inputMethodHints: dialog.inputMethodHints
                echoMode: dialog.passwordMode ? TextInput.Password : TextInput.Normal
                selectByMouse: true
                color: "#202020"
                font.pixelSize: Theme.dpY(15)
                verticalAlignment: TextInput.AlignVCenter
                leftPadding: Theme.dpX(8)
                rightPadding: Theme.dpX(8)
                topPadding: 0
                bottomPadding: 0
                background: Rectangle {
                    color: PR.const_OFFWHITE
                    border.color: textField.activeFocus ? PR.const_HIGHLIGHT : "#8a8a8a"
                    border.width: 2
                    radius: 3
                }
                onVisibleChanged: {
                    if (visible)
                        dialog._focusField()
                }
                Keys.onReturnPressed: dialog._accept()
                Keys.onEnterPressed: dialog._accept()
            }

            Item {
                visible: dialog.showLoadingAnimation || dialog.showWarningImage
                anchors.horizontalCenter: parent.horizontalCenter
                width: Theme.dpY(56)
                height: Theme.dpY(56)

                Image {
                    id: loadingImage
                    objectName: "dialogLoadingImage"
                    anchors.fill: parent
                    visible: dialog.showLoadingAnimation
                    source: "../../images/ActivityIndicatorLight.png"
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    RotationAnimation on rotation {
                        from: 0
                        to: 360
                        duration: 2000
                        loops: Animation.Infinite
                        running: loadingImage.visible
                    }
                }

                Image {
                    objectName: "dialogWarningImage"
                    anchors.fill: parent
                    visible: dialog.showWarningImage && !dialog.showLoadingAnimation
                    source: "../../images/Warning.png"
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                }
            }

            Text {
                objectName: "dialogError"
                visible: dialog.errorText !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - Theme.dpX(32)
                text: dialog.errorText
                textFormat: Text.PlainText
                color: "#ff6b6b"
                font.pixelSize: Theme.dpY(14)
                horizontalAlignment: Text.AlignHCenter
                // Whole, on as many lines as it takes: its end says what to do.
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }

            Text {
                objectName: "dialogMessage"
                visible: dialog.messageText !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: parent.width - Theme.dpX(32)
                text: dialog.messageText
                textFormat: Text.PlainText
                color: PR.const_OFFWHITE
                font.pixelSize: Theme.dpY(15)
                horizontalAlignment: dialog.messageTextAlign
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                maximumLineCount: dialog.messageLineLimit
                elide: Text.ElideRight
            }

            Row {
                id: buttonRow
                visible: dialog._leftShown || dialog._rightShown
                anchors.horizontalCenter: parent.horizontalCenter
                height: Theme.dpY(44)

                readonly property bool both: dialog._leftShown && dialog._rightShown
                readonly property real cellWidth: content.width * (both ? 0.35 : 0.7)
                readonly property real buttonShare: both ? 0.8 : 0.4

                Item {
                    visible: dialog._leftShown
                    width: buttonRow.cellWidth
                    height: buttonRow.height
                    CustomButton {
                        objectName: "dialogOkButton"
                        anchors.centerIn: parent
                        width: parent.width * buttonRow.buttonShare
                        height: parent.height
                        size_percentage: 100
                        setStateOnClick: false
                        uncheckedText: dialog.showOK ? dialog.okText
                                                     : (dialog.showYes ? dialog.yesText : dialog.continueText)
                        uncheckedBGColor: "#6CAB1F"
                        pressedBGColor: "#5a911a"
                        radius: 3
                        pixelSize: Theme.dpY(15)
                        onButtonClicked: dialog._accept()
                    }
                }

                Item {
                    visible: dialog._rightShown
                    width: buttonRow.cellWidth
                    height: buttonRow.height
                    CustomButton {
                        objectName: "dialogCancelButton"
                        anchors.centerIn: parent
                        width: parent.width * buttonRow.buttonShare
                        height: parent.height
                        size_percentage: 100
                        setStateOnClick: false
                        uncheckedText: dialog.showCancel ? dialog.cancelText : dialog.noText
                        uncheckedBGColor: "#DF002A"
                        pressedBGColor: "#b80023"
                        radius: 3
                        pixelSize: Theme.dpY(15)
                        onButtonClicked: dialog._reject()
                    }
                }
            }
        }
    }
}
