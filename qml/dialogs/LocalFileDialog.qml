import QtQuick 2.12
import LocalFileChooser 1.0

// A dialog that picks one file on this computer and opens in startFolder
// every time. It holds no event loop of its own and goes unanswered with its
// page; accepted() gives fileUrl (and fileUrls).
LocalFileChooser {
}
