import QtQuick 2.12

// The six speaker layouts as a two-by-three grid; a click selects one.
Rectangle {
    id: list
    objectName: "configurationList"
    color: "#404043"
    border.width: 1
    border.color: "#5c5c5e"

    // Selected layout minus one; -1 selects nothing.
    property int currentIndex: -1

    readonly property var layouts: [
        { biAmp: 0, fullRange: 20, sub: 4, aux: 0 },
        { biAmp: 0, fullRange: 20, sub: 2, aux: 2 },
        { biAmp: 3, fullRange: 14, sub: 4, aux: 0 },
        { biAmp: 3, fullRange: 14, sub: 2, aux: 2 },
        { biAmp: 10, fullRange: 0, sub: 4, aux: 0 },
        { biAmp: 10, fullRange: 0, sub: 2, aux: 2 }
    ]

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
        spacing: rootQML.dpY(12)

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
                    anchors.leftMargin: rootQML.dpX(16)
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(index + 1)
                    font.bold: true
                    font.pixelSize: rootQML.dpY(30)
                    color: cell.selected ? "#f9f9f9" : "#c7c7c7"
                }
                Text {
                    objectName: "layoutDescription"
                    anchors.left: parent.left
                    anchors.leftMargin: rootQML.dpX(60)
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.RichText
                    text: list.description(list.layouts[index])
                    anchors.rightMargin: rootQML.dpX(6)
                    font.pixelSize: rootQML.dpY(13)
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
