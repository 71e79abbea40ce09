#pragma once

class QDialog;

// Takes a dialog down unanswered, safely even when a window of its own is
// open inside it: its popup menu or its message box, each turning an event
// loop of its own whose stack holds the window and works on the dialog.
// Those windows are closed first, each with the answer that cancels it (a
// message box's escape button: "No" to the file dialog's delete question);
// the dialog is hidden and gives no answer any more (finished, accepted,
// rejected and a file dialog's selections reach nobody), and it is deleted
// only once every such window has gone, that is once their loops have
// returned. Whoever asked may go meanwhile. The dialog has no parent: it is
// this function's to delete.
void retireDialog(QDialog* dialog);
