pragma Singleton
import QtQuick 2.12

QtObject {
    readonly property int noRole: 0
    readonly property int user: 1
    readonly property int admin: 2
}
