pragma Singleton
import QtQuick 2.12

QtObject {
    readonly property int notInitialized: -1
    readonly property int readingConfig: 1
    readonly property int adminState: 2
    readonly property int userState: 3
}
