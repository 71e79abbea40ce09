/*
 * Runs curl_global_init at most once per process and keeps whether it succeeded, so transfers can
 * check both that the set-up ran and that libcurl accepted it.
 */
#include "communication/curlglobal.h"
#include "communication/curlglobal_p.h"

#include <QDebug>

#include <curl/curl.h>

#include <atomic>

namespace {
std::atomic<bool> initialised { false };
std::atomic<bool> ready { false };

void take(CURLcode code)
{
    ready = code == CURLE_OK;
    if (code != CURLE_OK)
        qCritical() << "libcurl could not be set up:" << curl_easy_strerror(code) << "- every transfer fails";
}
}

void initialiseCurl()
{
    // exchange lets only the first caller run the set-up.
    if (!initialised.exchange(true))
        take(curl_global_init(CURL_GLOBAL_DEFAULT));
}

bool isCurlInitialised()
{
    return initialised.load();
}

bool isCurlReady()
{
    return ready.load();
}

void curlglobaltesting::takeSetUpResult(int code)
{
    take(CURLcode(code));
}
