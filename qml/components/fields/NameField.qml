import QtQuick 2.12
import "DroppedKey.js" as DroppedKey

// A channel or speaker name field, up to maximumLength characters. Outside an
// edit it shows the start of a long name; a key or paste the length limit or
// the name rule drops is told for a moment. The name is sent trimmed.
SVTextField {
    id: nameField

    // The length the hint names (a longer name from the processor may be
    // shown whole: maximumLength is then its length).
    property int lengthLimit: maximumLength

    validator: NameRule {}
    // A name is sent without the spaces around it, as every name the
    // application sends ("  Desk B  " is "Desk B"); spaces alone send nothing.
    accepts: function(t) { return t === t.trim() }
    correct: function(t) { return acceptableInput ? t.trim() : "" }
    autoScroll: activeFocus
    hint: "At most " + lengthLimit + " characters"

    Keys.onPressed: function(event) {
        DroppedKey.watch(nameField, event, event.matches(StandardKey.Paste), lengthLimit,
                         function(words) { nameField.showHint(false, words) })
    }
}
