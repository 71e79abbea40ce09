#pragma once

// Test seam of libcurl's set-up, for tests only.
namespace curlglobaltesting {

// Takes code (a CURLcode) as curl_global_init's answer, as initialiseCurl()
// takes the real one: anything but CURLE_OK leaves libcurl unusable.
void takeSetUpResult(int code);

} // namespace curlglobaltesting
