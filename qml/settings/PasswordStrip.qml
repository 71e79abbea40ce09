import QtQuick 2.12
import SVController 1.0
import Sorellan24.sceeenid 1.0
import "../components"
import "../theme"
import "../../other/CorvaneConst.js" as PR
import "../../other/CorvaneSVPath.js" as SVPATH

// The master password: typed twice, confirmed, written to the processor and
// confirmed again when the processor reports the new value.
Rectangle {
    id: passwordStrip
    objectName: "passwordStrip"

    // The host page: showDialog(nickname, heading, title, message, warning, info, question, confirm).
    property Item host: null
    // The text written, until the processor reports it.
    property string requested: ""
    property bool requestPending: false

    color: "#26262c"
    radius: Theme.dpY(4)

    // The shell's password characters without the backslash: the value goes
    // unescaped between double quotes on the wire, where a backslash before the
    // closing quote could change the line.
    RegExpValidator {
        id: passwordCharacters
        regExp: /^[A-Za-z0-9 !#$%&'()+,\-.=@\[\]^_{}~]*$/
    }

    SVController {
        id: masterPassword
        svPath: SVPATH.MASTER_PASSWORD_SV_PATH
        onSvStringValueChanged: passwordStrip.passwordReported(svStringValue)
    }

    function clearFields() {
        first.text = ""
        second.text = ""
    }

    function apply() {
        var a = first.text.trim()
        var b = second.text.trim()
        first.input.focus = false
        second.input.focus = false
        if (a !== b) {
            mismatch.visible = true
            return
        }
        mismatch.visible = false
        if (a === "")
            return
        requested = a
        requestPending = true
        confirmDialog.show()
    }

    function save() {
        masterPassword.write(requested)
        clearFields()
        confirmDialog.forceClose()
    }

    function cancel() {
        requestPending = false
        clearFields()
        confirmDialog.forceClose()
    }

    function passwordReported(value) {
        if (!requestPending)
            return
        requestPending = false
        if (value !== requested)
            return
        clearFields()
        host.showDialog("Password", "Master Password", "Password set successfully", "", false, true, false, false)
    }

    Text {
        id: titleText
        x: Theme.dpX(20)
        y: Theme.dpY(10)
        text: "Password Management"
        textFormat: Text.PlainText
        color: PR.const_HIGHLIGHT
        font.pixelSize: Theme.dpY(18)
        font.bold: true
    }

    Column {
        x: Theme.dpX(20)
        anchors.top: titleText.bottom
        anchors.topMargin: Theme.dpY(10)
        width: parent.width * 0.5
        spacing: Theme.dpY(8)

        PasswordField {
            id: first
            objectName: "passwordFirst"
            width: parent.width
            label: "Set Master Password"
            validator: passwordCharacters
        }
        PasswordField {
            id: second
            objectName: "passwordSecond"
            width: parent.width
            label: "Confirm Master Password"
            validator: passwordCharacters
        }
        Text {
            id: mismatch
            objectName: "passwordMismatch"
            visible: false
            text: "Password does not match"
            textFormat: Text.PlainText
            color: "red"
            font.pixelSize: Theme.dpY(13)
        }
    }

    StripButton {
        objectName: "passwordApply"
        anchors.right: parent.right
        anchors.rightMargin: Theme.dpX(20)
        anchors.verticalCenter: parent.verticalCenter
        width: Theme.dpX(140)
        height: Theme.dpY(36)
        uncheckedText: "Apply"
        onButtonClicked: passwordStrip.apply()
    }

    CustomDialog {
        id: confirmDialog
        objectName: "passwordDialog"
        headingText: "Master Password"
        showWarningImage: true
        showOK: true
        okText: "Save"
        showCancel: true
        cancelText: "Cancel"
        messageTextAlign: Text.AlignLeft
        messageLineLimit: 12
        boxWidth: width * 0.6
        messageText: "  Applying Master Password prevents access to the following menus:\n    "
                     + ScreenIds.adminOnlyMenuNames().join("\n    ")
                     + "\n  Please save a copy of your Master Password in a safe place!"
        onOkButtonPressed: passwordStrip.save()
        onCancelButtonPressed: passwordStrip.cancel()
    }
}
