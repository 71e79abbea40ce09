import QtQuick 2.12
import QtQuick.Templates 2.12 as T

// A pop-up of its parent's size; popupClosed() follows every close.
T.Popup {
    id: popup

    property alias content: popup.contentItem

    signal popupClosed()

    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnPressOutsideParent

    onClosed: popupClosed()
}
