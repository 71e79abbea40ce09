import QtQuick 2.12
import SVController 1.0
import "../common"
import "../../other/CorvaneConst.js" as PR

// A page as every page is written (ARCHITECTURE.md, "Add a page"): a PageShell
// with its registry id, title and help picture; values through bindings or a
// shared C++ model; no copy of what ctrl holds, no device workflow of its own.
PageShell {
    id: page
    objectName: "page_template"
    screenId: -1                // the page's id in ScreenIDs.qml
    title: "Template"
    helpPicture: ""             // a file under images/help
    closesWaitDialog: true      // when its registry entry has wait: true

    // One value of the processor, shown as it arrives. An editable value uses
    // the field controls of qml/components/fields (docs/qml-fields.md).
    SVController {
        id: targetLevel
        svPath: "\\this\\Config\\BassManager\\SV\\TargetSPL\\f"
    }

    Text {
        objectName: "templateValue"
        anchors.centerIn: parent
        text: targetLevel.svFloatValue.toFixed(1) + " dB"
        textFormat: Text.PlainText
        color: PR.const_OFFWHITE
        font.pixelSize: rootQML.dpY(14)
    }

    // Session values come from ctrl; the end of a session is ctrl.sessionEnded.
    Text {
        objectName: "templateScene"
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        text: ctrl.sceneName
        textFormat: Text.PlainText
        color: PR.const_OFFWHITE
        font.pixelSize: rootQML.dpY(12)
    }
}
