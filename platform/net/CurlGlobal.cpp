#include "platform/net/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>

namespace corvane::net {

bool EnsureCurlGlobal()
{
    static std::once_flag once;
    static bool ok = false;
    // Never cleaned up: other threads may still hold handles while the process ends.
    std::call_once(once, [] { ok = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ok;
}

}  // namespace corvane::net
