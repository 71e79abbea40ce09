#pragma once

// libcurl's process-wide set-up. The contract: it runs once per program,
// before the program starts any thread. The application's main calls
// initialiseCurl() first; test and benchmark programs, whose main comes from
// a library's macro, call it from a static initialiser (before main).
// Transfers only check it, in debug builds.
void initialiseCurl();
bool isCurlInitialised();
