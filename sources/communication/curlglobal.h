#pragma once

// libcurl's process-wide set-up. The contract: it runs once per program,
// before the program starts any thread. The application's main calls
// initialiseCurl() first; test and benchmark programs, whose main comes from
// a library's macro, call it from a static initialiser (before main).
// Transfers check it: that it ran, in debug builds; that libcurl took it,
// always (a transfer on a libcurl that refused its set-up fails at once).
void initialiseCurl();
bool isCurlInitialised();
// initialiseCurl() ran and curl_global_init succeeded.
bool isCurlReady();
