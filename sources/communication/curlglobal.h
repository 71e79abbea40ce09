#pragma once

#include <curl/curl.h>

#include <mutex>

// libcurl's process-wide set-up, once, before the first handle of any worker.
inline void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}
