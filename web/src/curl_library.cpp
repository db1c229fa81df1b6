// libcurl's process-wide start, and whether the build of it at hand speaks HTTP.
#include <curl/curl.h>

#include <cstring>
#include <mutex>

#include "http_exchange.h"

namespace quorvane {

bool StartHttpLibrary() {
  static std::once_flag once;
  static bool started = false;
  // call_once runs the start once even when callers race. A failed start is kept and never
  // retried.
  std::call_once(once, [] { started = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return started;
}

bool HttpLibrarySupportsHttp() {
  if (!StartHttpLibrary()) return false;
  // Computed once, on the first call after a successful start, by scanning libcurl's null-ended
  // protocol list for "http".
  static const bool supportsHttp = [] {
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info == nullptr || info->protocols == nullptr) return false;
    for (const char* const* protocol = info->protocols; *protocol != nullptr; ++protocol) {
      if (std::strcmp(*protocol, "http") == 0) return true;
    }
    return false;
  }();
  return supportsHttp;
}

}  // namespace quorvane
