pragma Singleton
import QtQuick 2.12
import "../../other/CorvaneConst.js" as PR

// Scaling, colours and fonts of the shared widgets, so that each widget works
// without the main window. Sizes are design pixels of the 1024 x 768 layout.
QtObject {
    // Physical dots per inch over the design's 96 (1 where the application
    // did not set them, as in a widget test).
    readonly property real scaleX: typeof screenDpiX === "number" && screenDpiX > 0 ? screenDpiX : 1
    readonly property real scaleY: typeof screenDpiY === "number" && screenDpiY > 0 ? screenDpiY : 1

    function dpX(v) { return v * scaleX }
    function dpY(v) { return v * scaleY }

    readonly property color highlight: PR.const_HIGHLIGHT
    readonly property color headingFontColor: PR.const_HEADING_FONT_COLOR
    readonly property color white: PR.const_WHITE
    readonly property color offWhite: PR.const_OFFWHITE
    readonly property color lightGrey: PR.const_LIGHTGREY
    readonly property color fieldColor: "#5b5b5b"
    readonly property color fieldTextColor: "#bbbbbb"
    readonly property color fieldEditingTextColor: "#ffffff"
    readonly property color dialogColor: "#26262c"
    readonly property color dimColor: "#A8101010"

    readonly property string headingFont: PR.const_HEADING_FONT
    readonly property string navigationFont: PR.const_NAV_FONT_NAME
}
