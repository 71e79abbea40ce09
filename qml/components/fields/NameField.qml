import QtQuick 2.12

// A channel or speaker name field, up to maximumLength characters.
SVTextField {
    validator: NameRule {}
}
