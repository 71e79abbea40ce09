import QtQuick 2.12
import QtQuick.Controls 2.12
import Sorellan24.sceeenid 1.0
import "common"
import "../other/CorvaneConst.js" as PR
import "theme"

// Edit settings: inputs, outputs, user EQ and system setup side by side.
PageShell {
    id: host
    objectName: "page_4"
    screenId: ScreenIds.editSettings
    title: "Edit Settings" + subtitles[swipe.currentIndex]
    helpPicture: helpPictures[swipe.currentIndex]
    closesWaitDialog: true

    readonly property var subtitles: ["\n Inputs", "\n Outputs", "\n User EQ", "\n Utility"]
    readonly property var helpPictures: ["edit_settings_inputs_help.png", "edit_settings_outputs_help.png",
                                         "edit_settings_usereq_bypass_help.png", "edit_settings_utility_help.png"]
    property alias currentIndex: swipe.currentIndex

    SwipeView {
        id: swipe
        objectName: "editSettingsSwipe"
        anchors.fill: parent
        anchors.bottomMargin: indicator.height
        currentIndex: 0
        clip: true
        focus: true
        // The view is no Tab stop, and only the page shown has stops.
        activeFocusOnTab: false
        onCurrentIndexChanged: indicator.currentIndex = currentIndex
        Keys.onPressed: {
            if (event.key === Qt.Key_Left || event.key === Qt.Key_Right)
                event.accepted = true
        }

        Repeater {
            model: [
                { file: "InputSetup.qml", title: "Inputs" },
                { file: "OutputSetup.qml", title: "Outputs" },
                { file: "UserEQ.qml", title: "User EQ" },
                { file: "SessionSetup.qml", title: "Utility" }
            ]
            delegate: Item {
                enabled: SwipeView.isCurrentItem
                Image {
                    anchors.fill: parent
                    anchors.bottomMargin: Theme.dpY(22)
                    source: "../images/BG.png"
                    fillMode: Image.PreserveAspectCrop
                }
                OptionalPage {
                    objectName: "editSettingsPage_" + index
                    anchors.fill: parent
                    anchors.bottomMargin: Theme.dpY(22)
                    source: Qt.resolvedUrl(modelData.file)
                    placeholderTitle: modelData.title
                    parentArea: host
                }
            }
        }
    }

    PageIndicator {
        id: indicator
        objectName: "editSettingsIndicator"
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        count: swipe.count
        currentIndex: swipe.currentIndex
        interactive: true
        onCurrentIndexChanged: swipe.currentIndex = currentIndex
        delegate: Rectangle {
            objectName: "pageDot_" + index
            implicitWidth: 15
            implicitHeight: 15
            radius: width / 2
            color: index === indicator.currentIndex ? PR.const_HIGHLIGHT : "#525255"
            opacity: index === indicator.currentIndex ? 1.0 : 0.6
            Behavior on opacity { OpacityAnimator { duration: 100 } }
        }
    }

    Component.onDestruction: clipboard.stopUserEQWatcher()
}
