import QtQuick 2.12
import UserEQModel 1.0
import SVController 1.0
import "eq"

// User EQ of the edit-settings screen: eight bands per output channel.
Item {
    id: page
    objectName: "userEqPage"
    property Item parentArea: null

    UserEQModel {
        id: userEqModel
    }

    EqBandEditor {
        id: editor
        objectName: "userEqEditor"
        anchors.fill: parent
        eqModel: userEqModel
        isUserEq: true
        parentArea: page.parentArea
        bandColors: ["#b7d77e", "#3867fa", "#fb5f2c", "#fcc23d", "#64b84b", "#fff88f", "#1fb5ac", "#e241b5"]
        bypassPath: userEqModel.userBypassEQ
        flattenPath: userEqModel.flattenSVPath
    }

    // Subscribed only: the page offers no restore.
    SVController {
        svPath: userEqModel.restoreSVPath
    }
}
