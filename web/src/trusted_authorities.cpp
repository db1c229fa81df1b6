#include "trusted_authorities.h"

#include <curl/curl.h>

#include <fstream>
#include <mutex>
#include <sstream>

#include "curl_handle.h"
#include "http_exchange.h"

namespace quorvane {
namespace {

std::mutex& AuthorityMutex() {
  static std::mutex mutex;
  return mutex;
}
// The system's bundle followed by the extra authorities; empty: the system's store alone.
std::string& CombinedAuthorities() {
  static std::string bundle;
  return bundle;
}

std::string ReadFileBytes(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace

void SetExtraTrustedAuthorities(std::string pem) {
  std::string combined;
  if (!pem.empty() && StartHttpLibrary()) {
    // The extra authorities replace libcurl's bundle, so the system's bundle goes in front.
    const char* systemBundle = nullptr;
    EasyHandle probe(curl_easy_init());
    if (probe) curl_easy_getinfo(probe.get(), CURLINFO_CAINFO, &systemBundle);
    combined = ReadFileBytes(systemBundle != nullptr ? systemBundle
                                                     : "/etc/ssl/certs/ca-certificates.crt");
    if (!combined.empty() && combined.back() != '\n') combined += '\n';
    combined += pem;
  }
  std::lock_guard<std::mutex> lock(AuthorityMutex());
  CombinedAuthorities() = std::move(combined);
}

std::string TrustedAuthoritiesBundle() {
  std::lock_guard<std::mutex> lock(AuthorityMutex());
  return CombinedAuthorities();
}

}  // namespace quorvane
