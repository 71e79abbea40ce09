import QtQuick 2.12
import "../../other/CorvaneConst.js" as PR
import "../theme"

// One page of a swipe view whose file may not be there yet: shows the file's
// page once it exists and a plain title until then.
Item {
    id: optional

    // Absolute URL of the page file.
    property url source
    property string placeholderTitle: ""
    property Item parentArea: null
    readonly property Item page: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        onLoaded: {
            if (item.hasOwnProperty("parentArea"))
                item.parentArea = Qt.binding(function() { return optional.parentArea })
        }
    }

    Text {
        objectName: "placeholderTitle"
        anchors.centerIn: parent
        visible: loader.status !== Loader.Ready
        text: optional.placeholderTitle
        color: PR.const_OFFWHITE
        font.pixelSize: Theme.dpY(24)
    }

    Component.onCompleted: {
        var component = Qt.createComponent(source)
        // A component's status has the values of a Loader's.
        if (component.status === Loader.Ready)
            loader.sourceComponent = component
        else
            console.log("page not available yet: " + source + " " + component.errorString())
    }
}
