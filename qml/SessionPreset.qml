import QtQuick 2.12
import "common"

PlaceholderPage {
    objectName: "page_3"
    screenId: 3
    title: "Store/Recall"
    helpPictures: ["store_recall_help.png"]
    closesWaitDialog: false
}
