#include "communication/curlglobal.h"

#include <curl/curl.h>

#include <atomic>

namespace {
std::atomic<bool> initialised { false };
}

void initialiseCurl()
{
    if (!initialised.exchange(true))
        curl_global_init(CURL_GLOBAL_DEFAULT);
}

bool isCurlInitialised()
{
    return initialised.load();
}
