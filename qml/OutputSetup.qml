import QtQuick 2.12
import "components"
import "../other/CorvaneConst.js" as PR
import "theme"

// The outputs page of the edit-settings screen: the grid of the current layout.
Item {
    id: outputSetup
    objectName: "outputSetup"

    readonly property int configuration: rootQML.outputConfig()

    Text {
        id: title
        objectName: "outputConfigurationTitle"
        x: Theme.dpX(20)
        height: Theme.dpY(34)
        text: "Configuration " + outputSetup.configuration
        color: PR.const_HEADING_FONT_COLOR
        font.family: PR.const_HEADING_FONT
        font.pixelSize: Theme.dpY(16)
        verticalAlignment: Text.AlignVCenter
    }

    Loader {
        id: gridLoader
        objectName: "outputGridLoader"
        anchors.top: title.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: Theme.dpX(10)
        anchors.rightMargin: Theme.dpX(10)
        asynchronous: true
        visible: status === Loader.Ready
        source: {
            switch (outputSetup.configuration) {
            case 2: case 4: case 6: return "./outputconfig/OutputConfig_2.qml"
            case 1: case 3: case 5: return "./outputconfig/OutputConfig_3.qml"
            default: return ""
            }
        }
    }

    Spinner {
        objectName: "outputSpinner"
        visible: gridLoader.source.toString() !== "" && !gridLoader.visible
    }
}
