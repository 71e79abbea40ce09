// Linked into every test program: QTest's main is a macro, so libcurl's
// set-up runs here, before main and before any thread starts.

#include "communication/curlglobal.h"

namespace {
[[maybe_unused]] const bool curlReady = (initialiseCurl(), true);
}
