import QtQuick 2.12
import QtQuick.Controls 2.12
import "common"
import "theme"
import "../other/CorvaneConst.js" as PR

// System calibration: room EQ and tuning, then the signal generator.
PageShell {
    id: host
    objectName: "page_7"
    screenId: 7 // ScreenIds.systemTuning
    title: "System Calibration" + subtitles[swipe.currentIndex]
    helpPicture: helpPictures[swipe.currentIndex]

    readonly property var subtitles: ["\n Room EQ", "\n Signal Generator"]
    readonly property var helpPictures: ["system_calibration_bypass_help.png", "signal_generator_help.png"]
    property alias currentIndex: swipe.currentIndex

    SwipeView {
        id: swipe
        objectName: "systemTuningSwipe"
        anchors.fill: parent
        anchors.bottomMargin: indicator.height
        currentIndex: 0
        clip: true
        interactive: false

        TuningSlot {
            file: "SystemTuning.qml"
            slotIndex: 0
        }
        TuningSlot {
            file: "SystemTuningSignalGenerator.qml"
            slotIndex: 1
        }
    }

    // One page of the swipe view with its bottom bar.
    component TuningSlot: Item {
        id: slot
        property string file: ""
        property int slotIndex: 0
        OptionalPage {
            objectName: "systemTuningPage_" + slot.slotIndex
            anchors.fill: parent
            anchors.bottomMargin: Theme.dpY(23)
            source: Qt.resolvedUrl(slot.file)
            parentArea: host
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: Theme.dpY(23)
            color: "#2b2b2f"
        }
    }

    PageIndicator {
        id: indicator
        objectName: "systemTuningIndicator"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        count: swipe.count
        currentIndex: swipe.currentIndex
        interactive: true
        onCurrentIndexChanged: swipe.currentIndex = currentIndex
        delegate: Rectangle {
            required property int index
            objectName: "tuningPageDot_" + index
            implicitWidth: 14
            implicitHeight: 14
            radius: width / 2
            color: index === indicator.currentIndex ? PR.const_HIGHLIGHT : "#525255"
        }
    }
}
