import QtQuick 2.12
import SVController 1.0
import Sorellan24.sceeenid 1.0
import "common"
import "outputconfig"
import "../other/CorvaneSVPath.js" as SVPATH

// First connection to a processor without a layout: choose one. The role the
// user entered with is kept once the processor has reconfigured.
PageShell {
    id: page
    objectName: "page_15"
    screenId: ScreenIds.initialSetup
    title: "Initial Setup"
    helpPicture: "initial_setup_help.png"
    showProfileAndScene: false
    muteVisible: false
    menuEnabled: false
    helpHidesMasterPanel: false
    closesWaitDialog: true

    // Set by this page's own layout write; only then does the end of a
    // reconfiguration move on.
    property bool awaitingReconfiguration: false
    property bool reconfigurationSeen: false

    SVController {
        id: configWriter
        svPath: SVPATH.OUTPUT_CONFIG_SV_PATH
    }

    SpeakerLayoutChooser {
        id: chooser
        objectName: "layoutChooser"
        anchors.fill: parent
        heading: "Speaker Layout"
        currentIndex: -1
        applyEnabled: currentIndex >= 0 && currentIndex !== rootQML.outputConfig() - 1
        cancelEnabled: currentIndex >= 0
        onCancelClicked: currentIndex = -1
        onConfirmed: {
            page.awaitingReconfiguration = true
            page.reconfigurationSeen = false
            rootQML.appBusyState = 1
            configWriter.executeCommand(SVPATH.COMMAND_SET, String(layout))
        }
    }

    Connections {
        target: ctrl
        function onReconfigInProgressChanged(reconfigInProgress) {
            if (!page.awaitingReconfiguration)
                return
            if (reconfigInProgress) {
                page.reconfigurationSeen = true
            } else if (page.reconfigurationSeen) {
                page.awaitingReconfiguration = false
                page.reconfigurationSeen = false
                rootQML.deviceConnected(true, rootQML.role)
            }
        }
    }
}
