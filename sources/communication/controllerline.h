#pragma once

#include "communication/datafromdevice.h"

#include <QByteArray>

// Reads one line a desktop controller sent (without its line end): a "get",
// "subr" or "set" verb, then quoted fields: the path (aspect suffixes
// dropped), the text, float, percent (without "%") and real values. False for
// any other line.
bool parseControllerLine(const QByteArray& line, DataFromDevice& record);
