import QtQuick 2.12

// A channel, speaker or scene name: any character but the double quote, tabs,
// line breaks and other control characters, up to maximumLength.
SVTextField {
    validator: RegExpValidator { regExp: /^[^"\x00-\x1F\x7F]*$/ }
}
