import QtQuick 2.12
import QtQuick.Dialogs 1.3

// A dialog that picks one existing file on this computer and opens in
// startFolder every time. The widget dialog (used where the platform has no
// native one) learns its folder only once it is shown, so open() sets the
// folder before and after showing it.
FileDialog {
    id: fileDialog

    property url startFolder

    selectExisting: true
    selectMultiple: false

    function open() {
        fileDialog.folder = fileDialog.startFolder
        fileDialog.visible = true
        fileDialog.folder = fileDialog.startFolder
    }
}
