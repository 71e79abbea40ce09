import QtQuick 2.12
import "escape"

// The Escape key of an item that takes it while shown (a dialog, a menu, a
// pop-up, a Controls pop-up such as a combo box's list: the owner needs only
// `visible` and `z`). The shown items follow EscapeOrder and only the top one's key is
// enabled, so two shown at once never make the key ambiguous; one on top that
// does not take the key (`takes`) keeps it from those below. A modal owner
// (a dialog) takes every key from the fields under it (EscapeOrder.covers).
Item {
    id: key

    property QtObject owner: null
    property bool takes: true
    property bool modal: false

    signal activated()

    Shortcut {
        sequence: "Esc"
        enabled: key.owner !== null && key.owner.visible && EscapeOrder.top === key.owner && key.takes
        onActivated: key.activated()
    }

    Connections {
        target: key.owner
        function onVisibleChanged() { EscapeOrder.follow(key.owner, key.owner.visible, key.modal) }
    }

    Component.onCompleted: {
        if (owner && owner.visible)
            EscapeOrder.follow(owner, true, modal)
    }
    Component.onDestruction: EscapeOrder.follow(owner, false)
}
