// One store of trusted certificate authorities for every TLS connection of the process.
// Parsing the system's bundle (some 150 certificates) takes tens of milliseconds, more than a
// whole loopback transfer; libcurl would parse it again for every handle. Over OpenSSL on Linux
// (trust_store_openssl.cpp); on Windows Schannel keeps the system's store itself
// (trust_store_schannel.cpp).
#pragma once

#include <curl/curl.h>

#include <string>

namespace quorvane {

// A reference to the shared store, to be held while a handle set up with it transfers.
class TrustStoreReference {
 public:
  TrustStoreReference() = default;
  ~TrustStoreReference();
  TrustStoreReference(const TrustStoreReference&) = delete;
  TrustStoreReference& operator=(const TrustStoreReference&) = delete;
  void* store = nullptr;
};

// Sets handle up to verify servers against the shared store instead of loading a bundle itself.
// The store: the system's authorities, read one by one as chains ask for them from the hashed
// directory /etc/ssl/certs (what update-ca-certificates keeps beside the bundle), or from the
// bundle /etc/ssl/certs/ca-certificates.crt when the directory has no hash links; with extra
// authorities set (SetExtraTrustedAuthorities), the system's bundle and those. Verifications
// against it run one at a time.
// False when the TLS library cannot take a store of ours: the handle then loads its own as
// usual, which verifies just the same.
bool UseSharedTrustStore(CURL* handle, TrustStoreReference* reference);

// The system's trusted authorities as PEM text, for a bundle that adds authorities to them:
// libcurl's bundle file (Debian's /etc/ssl/certs/ca-certificates.crt) on Linux, the root
// authorities of the Windows certificate store on Windows. Needs the HTTP library started.
std::string SystemAuthoritiesPem();

}  // namespace quorvane
