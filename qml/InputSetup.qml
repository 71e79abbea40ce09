import QtQuick 2.12
import "components"

// The inputs page of the edit-settings view: a busy indicator until the
// content is loaded.
Item {
    id: inputSetup
    objectName: "inputSetup"

    Loader {
        id: contentLoader
        objectName: "inputSetupLoader"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 20
        asynchronous: false
        visible: status === Loader.Ready
        source: "InputSetupPageContent.qml"
    }

    Spinner {
        objectName: "inputSetupSpinner"
        z: 1
        visible: contentLoader.status !== Loader.Ready
    }
}
