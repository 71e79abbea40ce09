import QtQuick 2.12

// Break-point table of the level faders: 0 dB at the top down to -120 dB.
ListModel {
    ListElement { value: " 0"; percentage: "100"; symbol: " 0" }
    ListElement { value: "-10"; percentage: "80"; symbol: "-10" }
    ListElement { value: "-20"; percentage: "60"; symbol: "-20" }
    ListElement { value: "-30"; percentage: "40"; symbol: "-30" }
    ListElement { value: "-40"; percentage: "30"; symbol: "-40" }
    ListElement { value: "-50"; percentage: "20"; symbol: "-50" }
    ListElement { value: "-70"; percentage: "10"; symbol: "-70" }
    ListElement { value: "-120"; percentage: "0"; symbol: "-∞" }
}
