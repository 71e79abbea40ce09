import QtQuick 2.12
import OutputTable 1.0
import "../theme"

// The six speaker layouts as a two-by-three grid; a click selects one.
Rectangle {
    id: list
    objectName: "configurationList"
    color: "#404043"
    border.width: 1
    border.color: "#5c5c5e"

    // Selected layout minus one; -1 selects nothing.
    property int currentIndex: -1

    // Speakers of each kind in layouts 1..6, counted from the output table.
    readonly property var layouts: [1, 2, 3, 4, 5, 6].map(list.layoutOf)

    function layoutOf(configuration) {
        var counts = { biAmp: 0, fullRange: 0, sub: 0, aux: 0 }
        var names = { biamp: "biAmp", fullrange: "fullRange", sub: "sub", aux: "aux" }
        for (var row = 0; row < OutputTable.rowCount(configuration); ++row)
            counts[names[OutputTable.rowKind(configuration, row)]] += 1
        return counts
    }

    function description(layout) {
        var lines = []
        if (layout.biAmp !== 0)
            lines.push("<b>" + (layout.biAmp < 10 ? " " : "") + layout.biAmp + "</b> Velmor Bi-Amp Speakers")
        if (layout.fullRange !== 0)
            lines.push("<b>" + layout.fullRange + "</b> Full-Range Speakers")
        if (layout.sub !== 0)
            lines.push(" <b>" + layout.sub + "</b> Subwoofers")
        if (layout.aux !== 0)
            lines.push(" <b>" + layout.aux + "</b> Aux")
        return lines.join("<br>")
    }

    Grid {
        id: grid
        width: list.width * 0.55
        height: list.height * 0.76
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.height * 0.042
        columns: 2
        rows: 3
        spacing: Theme.dpY(12)

        Repeater {
            model: list.layouts.length
            delegate: Rectangle {
                id: cell
                objectName: "layoutCell_" + (index + 1)
                readonly property bool selected: index === list.currentIndex
                width: (grid.width - grid.spacing) / 2
                height: (grid.height - 2 * grid.spacing) / 3
                color: selected ? "#ff592b" : "transparent"
                border.width: 1
                border.color: selected ? "#ff0000" : "#959595"

                Text {
                    objectName: "layoutNumber"
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.dpX(16)
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(index + 1)
                    font.bold: true
                    font.pixelSize: Theme.dpY(30)
                    color: cell.selected ? "#f9f9f9" : "#c7c7c7"
                }
                Text {
                    objectName: "layoutDescription"
                    anchors.left: parent.left
                    anchors.leftMargin: Theme.dpX(60)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.RichText
                    text: list.description(list.layouts[index])
                    anchors.rightMargin: Theme.dpX(6)
                    font.pixelSize: Theme.dpY(13)
                    wrapMode: Text.WordWrap
                    lineHeight: 1.2
                    color: cell.selected ? "#f9f9f9" : "#c7c7c7"
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: list.currentIndex = index
                }
            }
        }
    }
}
