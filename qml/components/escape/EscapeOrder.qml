pragma Singleton
import QtQml 2.12

// The items that take Escape while shown (dialogs, menus, pop-ups). Only the
// top one takes it: the highest z and, among equals, the one shown last. Two
// Escape shortcuts enabled at once would make the key ambiguous, and neither
// would act. A modal one (a dialog) is over everything shown before it: no
// field under it takes a key (covers).
QtObject {
    // The shown items, in the order they came up.
    property var shown: []
    // The modal ones among them.
    property var modal: []

    readonly property var top: {
        var best = null
        for (var i = 0; i < shown.length; ++i) {
            // (One destroyed unannounced reads as not visible.)
            if (shown[i] && shown[i].visible === true && (best === null || above(shown[i], best)))
                best = shown[i]
        }
        return best
    }

    // An item shown or hidden (and hidden when destroyed).
    function follow(item, isShown, isModal) {
        var rest = shown.filter(function(other) { return other !== item })
        shown = isShown ? rest.concat([item]) : rest
        var restModal = modal.filter(function(other) { return other !== item })
        modal = isShown && isModal ? restModal.concat([item]) : restModal
    }

    // Whether shown item a lies over shown item b.
    function above(a, b) {
        return a.z !== b.z ? a.z > b.z : shown.indexOf(a) >= shown.indexOf(b)
    }

    // Whether item lies in owner (a Controls pop-up holds its items in its
    // content item).
    function holds(owner, item) {
        var inner = owner.contentItem
        for (var p = item; p; p = p.parent) {
            if (p === owner || (inner && p === inner))
                return true
        }
        return false
    }

    // Whether a shown modal item lies over item: over the top shown item
    // that holds it, or over the page when none does.
    function covers(item) {
        if (!item || modal.length === 0)
            return false
        var layer = null
        for (var i = 0; i < shown.length; ++i) {
            var s = shown[i]
            if (s && s.visible === true && holds(s, item) && (layer === null || above(s, layer)))
                layer = s
        }
        for (var j = 0; j < modal.length; ++j) {
            var m = modal[j]
            if (m && m.visible === true && m !== layer && !holds(m, item) && (layer === null || above(m, layer)))
                return true
        }
        return false
    }
}
