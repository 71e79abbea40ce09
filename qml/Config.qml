import QtQuick 2.12
import SVController 1.0
import Sorellan24.sceeenid 1.0
import "common"
import "outputconfig"
import "../other/CorvaneSVPath.js" as SVPATH

// Speaker layout: the administrator changes the processor's output layout.
PageShell {
    id: page
    objectName: "page_6"
    screenId: ScreenIds.speakerLayout
    title: "Speaker Layout"
    helpPicture: "speaker_layout_help.png"
    closesWaitDialog: true

    readonly property int currentLayoutIndex: rootQML.outputConfig() - 1

    function revert() {
        chooser.currentIndex = currentLayoutIndex
    }

    SVController {
        id: configWriter
    }

    SpeakerLayoutChooser {
        id: chooser
        objectName: "layoutChooser"
        anchors.fill: parent
        applyEnabled: currentIndex !== page.currentLayoutIndex
        cancelEnabled: applyEnabled
        onCancelClicked: page.revert()
        onDialogCancelled: page.revert()
        onConfirmed: {
            rootQML.appBusyState = 1
            configWriter.setSVPathToSetData(SVPATH.OUTPUT_CONFIG_SV_PATH, String(layout))
        }
    }

    Connections {
        target: rootQML
        function onCurrentConfig(id) { chooser.currentIndex = id - 1 }
    }

    Component.onCompleted: revert()
}
