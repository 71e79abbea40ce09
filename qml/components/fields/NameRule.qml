import QtQuick 2.12

// What a name may hold: any character but the double quote, tabs, line breaks
// and other control characters.
RegExpValidator {
    regExp: /^[^"\x00-\x1F\x7F]*$/
}
