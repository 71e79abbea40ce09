import QtQuick 2.12
import SVController 1.0
import ".."
import "../../../other/CorvaneSVPath.js" as SVPATH

// A combo box bound to one enumeration SV (its path ends in the aspect "EN"):
// the choices are asked for once with "lc", the box shows the SV's index, and
// a choice writes its index with the aspect "f".
CustomComboBox {
    id: box

    property string svPath: ""
    readonly property alias binding: enumBinding

    comboBoxModel: enumBinding.svEnumValues
    index: Math.trunc(enumBinding.svFloatValue)
    onSelectedIndex: enumBinding.write(String(index), "f")

    SVController {
        id: enumBinding
        svPath: box.svPath
        Component.onCompleted: executeCommand(SVPATH.COMMAND_LC, "")
    }
}
