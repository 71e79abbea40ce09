import QtQuick 2.12
import OutputTable 1.0

// The cells of the scene builder's mix grid: 24 inputs per output strip of the
// current layout, strips in output-row order.
QtObject {
    property int currConfig: rootQML.outputConfig()

    function colModel() {
        var list = []
        for (var n = 1; n <= 24; ++n)
            list.push({ path: "\\this\\Config\\IOManager\\SV\\InputName_" + n, control: "heading",
                        bgColor: "#808080", subText1: "", subText2: "", rowSpan: 1, colSpan: 1 })
        return list
    }

    // Every cell also carries its strip row (row) and its first grid row (gridRow).
    function contentModel() {
        var rows = OutputTable.rowCount(currConfig)
        var list = []
        var gridRow = 0
        for (var row = 0; row < rows; ++row) {
            var kind = OutputTable.rowKind(currConfig, row)
            var strip = OutputTable.stripName(currConfig, row)
            var n = OutputTable.numberInKind(currConfig, row)
            var span = kind === "biamp" ? 2 : 1
            for (var m = 1; m <= 24; ++m) {
                var talkback = OutputTable.isTalkbackInput(currConfig, row, m)
                var sub = kind === "sub" && !talkback
                var path = kind === "aux"
                        ? "\\this\\Config\\TalentStrip_23_24\\SV\\Output_" + n + "_Input_" + m + "_MixerGain"
                        : "\\this\\Config\\" + strip + "\\SV\\Input_" + m + "_MixLevel"
                list.push({ name: "", path: path, isTFInput: talkback, bgColor: "white", rowSpan: span,
                            colSpan: 1, isSub: sub, row: row, gridRow: gridRow })
            }
            gridRow += span
        }
        return list
    }
}
