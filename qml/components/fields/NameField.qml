import QtQuick 2.12

// A channel or speaker name field, up to maximumLength characters. Outside an
// edit it shows the start of a long name; a key the length limit drops shows
// the limit for a moment.
SVTextField {
    id: nameField

    // The length the hint names (a longer name from the processor may be
    // shown whole: maximumLength is then its length).
    property int lengthLimit: maximumLength

    validator: NameRule {}
    autoScroll: activeFocus
    hint: "At most " + lengthLimit + " characters"

    Keys.onPressed: function(event) {
        var typed = event.text.length > 0 && event.text.charCodeAt(0) >= 32 && event.text.charCodeAt(0) !== 127
        var plain = (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) === 0
        if (typed && plain && nameField.length >= nameField.maximumLength && nameField.selectedText === "")
            nameField.showHint()
    }
}
