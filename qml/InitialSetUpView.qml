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
            rootQML.appBusyState = 1
            configWriter.executeCommand(SVPATH.COMMAND_SET, String(layout))
        }
    }

    // Moves on once the processor has a layout and no reconfiguration runs,
    // whoever set the layout. A layout reported without a reconfiguration
    // around it counts after a short settle time, as the processor may raise
    // its flag only after it has echoed the new layout.
    property bool movedOn: false
    property bool reconfigurationSeen: false
    property int settleMs: 2000

    function moveOnWhenConfigured() {
        if (page.movedOn)
            return
        if (ctrl.reconfigInProgress) {
            page.reconfigurationSeen = true
            settle.stop()
            return
        }
        if (rootQML.config < 1)
            return
        if (page.reconfigurationSeen)
            page.moveOn()
        else if (!settle.running)
            settle.start()
    }

    function moveOn() {
        page.movedOn = true
        rootQML.deviceConnected(true, rootQML.role)
    }

    Timer {
        id: settle
        interval: page.settleMs
        onTriggered: {
            if (!page.movedOn && !ctrl.reconfigInProgress && rootQML.config >= 1)
                page.moveOn()
        }
    }

    Connections {
        target: ctrl
        function onReconfigInProgressChanged(reconfigInProgress) { page.moveOnWhenConfigured() }
    }

    Connections {
        target: rootQML
        function onCurrentConfig(id) { page.moveOnWhenConfigured() }
    }
}
