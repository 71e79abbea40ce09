.pragma library

// Tells a key or a paste that a text input drops (past its length limit, or
// refused by its validator), which would otherwise vanish in silence and
// leave other text than the person typed.

// Call from the input's Keys.onPressed with its key event, before the input
// takes the key: once the input has handled it, done(words) is called when it
// dropped the key or part of the paste. paste: the key pastes
// (event.matches(StandardKey.Paste)); limit: the length the words name.
function watch(input, event, paste, limit, done) {
    var key = event.text
    var code = key.length > 0 ? key.charCodeAt(0) : 0
    var plain = (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier)) === 0
    var typed = plain && code >= 32 && code !== 127
    if (!typed && !(paste && input.canPaste))
        return
    // A key typed over the same selected key changes nothing, dropped or not.
    if (typed && input.selectedText === key)
        return
    var before = input.text
    var room = input.maximumLength - (before.length - input.selectedText.length)
    Qt.callLater(function() {
        if (!input)
            return
        var length = "At most " + limit + (limit === 1 ? " character" : " characters")
        if (input.text === before)
            done(room <= 0 ? length : !typed ? "The pasted text is not taken"
                 // A password's key is not shown.
                 : input.echoMode ? "That character is not taken" : "\u201c" + key + "\u201d is not taken")
        else if (paste && input.text.length >= input.maximumLength && pastedText(input).length > room)
            // Filled to the limit with the rest of the paste cut.
            done(length)
    })
}

// The text a paste inserts into an input without a limit: the clipboard's,
// as a text input takes it.
function pastedText(parent) {
    var probe = Qt.createQmlObject("import QtQuick 2.12; TextInput { visible: false }", parent)
    probe.paste()
    var text = probe.text
    probe.destroy()
    return text
}
