import QtQuick 2.12
import "theme"
import "../other/CorvaneConst.js" as PR

// A front-panel signal lamp: off, enabled, signal present, clip.
Rectangle {
    property int level: 0
    width: Theme.dpY(10)
    height: width
    radius: width / 2
    color: level === 0 ? "#63656e" : level === 1 ? "#00800a" : level === 2 ? "#00ff14"
                                                              : level === 3 ? "#ff0000" : PR.const_GRAY
}
