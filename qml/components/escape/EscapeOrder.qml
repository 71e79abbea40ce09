pragma Singleton
import QtQml 2.12

// The items that take Escape while shown (dialogs, menus, pop-ups). Only the
// top one takes it: the highest z and, among equals, the one shown last. Two
// Escape shortcuts enabled at once would make the key ambiguous, and neither
// would act.
QtObject {
    // The shown items, in the order they came up.
    property var shown: []

    readonly property var top: {
        var best = null
        for (var i = 0; i < shown.length; ++i) {
            // (One destroyed unannounced reads as not visible.)
            if (shown[i] && shown[i].visible === true && (best === null || shown[i].z >= best.z))
                best = shown[i]
        }
        return best
    }

    // An item shown or hidden (and hidden when destroyed).
    function follow(item, isShown) {
        var rest = shown.filter(function(other) { return other !== item })
        shown = isShown ? rest.concat([item]) : rest
    }
}
