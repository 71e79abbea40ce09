import QtQuick 2.12

// The one rule of an on/off control of a processor value. The control draws
// `held`, the value the processor last reported, and never changes itself; a
// press asks for the other value than the processor's (`requested`). The
// control changes when the processor reports the new value, so a write it
// refuses or ignores leaves the control showing what the processor holds, and
// the next press asks for the same value again.
//
//   CustomButton {
//       checked: muteState.held
//       setStateOnClick: false
//       onButtonClicked: muteState.press()
//       SVToggle {
//           id: muteState
//           held: mute.svFloatValue === 1.0
//           onRequested: function(value) { mute.write(value ? "1" : "0") }
//       }
//   }
QtObject {
    // The processor's value.
    property bool held: false
    // The value a press asks for.
    signal requested(bool value)

    function press() {
        requested(!held)
    }
}
