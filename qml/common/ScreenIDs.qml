pragma Singleton
import QtQuick 2.12

QtObject {
    readonly property int spalshScreen: -1
    readonly property int deviceDiscovery: 1
    readonly property int controls: 2
    readonly property int storeRecall: 3
    readonly property int editSettings: 4
    readonly property int sceneBuilder: 5
    readonly property int speakerLayout: 6
    readonly property int systemTuning: 7
    readonly property int ferrolinkSettings: 8
    readonly property int sorellanDC: 9
    readonly property int setting: 10
    readonly property int initialSetup: 15
}
