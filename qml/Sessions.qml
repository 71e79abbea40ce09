import QtQuick 2.12
import OutputTable 1.0
import QtQuick.Controls 2.12
import "common"
import "popup"
import "../other/CorvaneConst.js" as PR
import "theme"

// The controls screen: mute and solo of every channel, and the scene slots.
PageShell {
    id: sessions
    objectName: "page_2"
    screenId: 2
    title: swipe.currentIndex === 0 ? "Controls \n Mute / Solo" : "Controls \nRecall Scene"
    helpPicture: swipe.currentIndex === 0 ? "controls_01_help.png" : "controls_02_help.png"
    muteVisible: true
    helpHidesMasterPanel: false

    readonly property bool evenConfiguration: OutputTable.isEvenConfiguration(rootQML.outputConfig())

    function openSettings() { settingsPopup.open() }
    function openAux() {
        if (auxLoader.item)
            auxLoader.item.open()
    }

    SwipeView {
        id: swipe
        objectName: "controlsSwipeView"
        anchors.fill: parent
        clip: true
        // The view is no Tab stop, and only the page shown has stops.
        activeFocusOnTab: false

        SessionPage1 {
            objectName: "controlsMuteSoloPage"
            enabled: SwipeView.isCurrentItem
            host: sessions
        }
        SessionPage2 {
            objectName: "controlsScenePage"
            enabled: SwipeView.isCurrentItem
            host: sessions
            rootobject: swipe
        }
    }

    Row {
        objectName: "controlsPageIndicator"
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.dpY(6)
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 10
        Repeater {
            model: swipe.count
            delegate: Rectangle {
                objectName: "controlsPageDot" + index
                width: 15
                height: 15
                radius: 7.5
                color: index === swipe.currentIndex ? PR.const_HIGHLIGHT : "#525255"
                MouseArea {
                    anchors.fill: parent
                    onClicked: swipe.currentIndex = index
                }
            }
        }
    }

    ControlSettingsPopup {
        id: settingsPopup
    }
    // The aux strip exists only in the layouts with an aux pair.
    Loader {
        id: auxLoader
        anchors.fill: parent
        active: sessions.evenConfiguration
        sourceComponent: ControlAuxPopup {}
    }
}
