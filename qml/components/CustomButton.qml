import QtQuick 2.12
import "../theme"

// A checkable button drawn from colours or images. A click toggles the state
// first (inside an exclusive group it only checks), then emits buttonClicked().
Item {
    id: button

    property string checkedText: ""
    property string uncheckedText: ""
    property color fontColor: "white"
    property color fontColorOff: fontColor
    property color disbledfontColor: "black"
    property real pixelSize: Theme.dpY(14)
    property int fontWeight: Font.Normal
    property int checkedFontWeight: Font.DemiBold
    property int textAlignment: Text.AlignHCenter

    property color checkedBGColor: "#b7d77e"
    property color uncheckedBGColor: "#5f5f62"
    property color pressedBGColor: "#747477"
    property color borderColor: "transparent"
    property real borderWidth: 0
    property real radius: 0

    property bool buttonHasImage: false
    property url imageSource: ""
    property url checkedImage: ""
    property url uncheckedImage: ""
    property url pressedImage: ""
    property bool imageStretchable: true

    property real size_percentage: 80
    property bool setStateOnClick: true
    property bool checked: false
    readonly property bool buttonPressed: mouseArea.pressed
    // A Controls 1 ExclusiveGroup (or any object with bindCheckable()).
    property QtObject exclusiveGroup: null

    // Stored for the owner.
    property var userData
    property string entityName: ""
    property var buttonType
    property var bumpValue
    property var bumpDirection

    signal buttonClicked()
    signal buttonPressAndHold()
    signal buttonPressChanged(var state)

    readonly property bool _hasImages: checkedImage.toString() !== "" || uncheckedImage.toString() !== ""
    readonly property url _backgroundImage: {
        if (!enabled)
            return uncheckedImage
        if (buttonPressed && pressedImage.toString() !== "")
            return pressedImage
        return checked ? checkedImage : uncheckedImage
    }

    onExclusiveGroupChanged: {
        if (exclusiveGroup && typeof exclusiveGroup.bindCheckable === "function")
            exclusiveGroup.bindCheckable(button)
    }

    Item {
        id: face
        objectName: "buttonFace"
        anchors.centerIn: parent
        width: button.width * button.size_percentage / 100
        height: button.height * button.size_percentage / 100
        // Pressed, the face grows a little by scale, not by size: the label
        // is laid out once for its size and draws the same after every press.
        scale: button.buttonPressed && button.size_percentage > 0
               ? (button.size_percentage + 1) / button.size_percentage : 1

        Rectangle {
            anchors.fill: parent
            visible: !button._hasImages
            radius: button.radius
            color: button.buttonPressed ? button.pressedBGColor
                                        : (button.checked ? button.checkedBGColor : button.uncheckedBGColor)
            border.color: button.borderColor
            border.width: button.borderWidth
        }

        BorderImage {
            anchors.fill: parent
            visible: button._hasImages && button.imageStretchable
            source: visible ? button._backgroundImage : ""
            border.left: Math.round(height / 20)
            border.right: Math.round(height / 20)
            border.top: Math.round(height / 20)
            border.bottom: Math.round(height / 20)
        }

        Image {
            anchors.fill: parent
            visible: button._hasImages && !button.imageStretchable
            source: visible ? button._backgroundImage : ""
            fillMode: Image.PreserveAspectFit
            smooth: true
        }

        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 0

            Image {
                id: icon
                visible: button.buttonHasImage && button.imageSource.toString() !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(face.width, face.height) * (label.text === "" ? 0.8 : 0.5)
                height: width
                source: button.imageSource
                fillMode: Image.PreserveAspectFit
                smooth: true
            }

            Text {
                id: label
                objectName: "buttonText"
                width: parent.width
                height: face.height - (icon.visible ? icon.height : 0)
                visible: text !== ""
                text: button.checked ? button.checkedText : button.uncheckedText
                textFormat: Text.PlainText
                color: !button.enabled ? button.disbledfontColor
                                       : (button.checked ? button.fontColor : button.fontColorOff)
                font.pixelSize: Math.max(1, button.pixelSize)
                font.weight: button.checked ? button.checkedFontWeight : button.fontWeight
                fontSizeMode: Text.Fit
                minimumPixelSize: Math.max(1, button.pixelSize / 2)
                horizontalAlignment: button.textAlignment
                verticalAlignment: Text.AlignVCenter
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideMiddle
            }
        }

        // Grey veil over a disabled button.
        Rectangle {
            objectName: "buttonDisabledVeil"
            anchors.fill: parent
            visible: !button.enabled
            radius: button.radius
            color: Qt.rgba(0.2, 0.2, 0.2, 0.5)
        }
    }

    MouseArea {
        id: mouseArea
        objectName: "buttonMouseArea"
        anchors.fill: parent
        onPressedChanged: button.buttonPressChanged(pressed)
        onPressAndHold: button.buttonPressAndHold()
        onClicked: {
            if (button.setStateOnClick)
                button.checked = button.exclusiveGroup ? true : !button.checked
            button.buttonClicked()
        }
    }
}
