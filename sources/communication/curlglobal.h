#pragma once

#include <curl/curl.h>

#include <mutex>

// libcurl's process-wide set-up, once, before the first handle of any worker.
// Called on the thread that creates a worker (the window's), never on the
// worker itself: the set-up is not safe beside other threads using libcurl,
// and what the TLS library keeps for the thread it runs on must not belong to
// a worker that may still be ending when the process exits.
inline void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
