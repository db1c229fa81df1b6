#include "trusted_authorities.h"

#include <mutex>

#include "http_exchange.h"
#include "trust_store.h"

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

}  // namespace

void SetExtraTrustedAuthorities(std::string pem) {
  std::string combined;
  if (!pem.empty() && StartHttpLibrary()) {
    // The extra authorities replace the system's store, so the system's authorities go in front.
    combined = SystemAuthoritiesPem();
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
