// The shared store over OpenSSL, libcurl's TLS library here: built once from the bundle and
// handed to each connection's context through libcurl's context callback.
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <dirent.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "trust_store.h"
#include "trusted_authorities.h"

namespace quorvane {
namespace {

constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";
// The same authorities one file each, under links named by their subject's hash.
constexpr const char* kSystemDirectory = "/etc/ssl/certs";

// Whether directory holds at least one link named as OpenSSL's hashed lookup expects
// ("3513523f.0": eight hex digits, a dot, a number).
bool HasHashLinks(const char* directory) {
  DIR* listing = ::opendir(directory);
  if (listing == nullptr) return false;
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(listing);
    if (entry == nullptr) break;
    const char* name = entry->d_name;
    if (std::strlen(name) < 10 || name[8] != '.' ||
        std::isdigit(static_cast<unsigned char>(name[9])) == 0)
      continue;
    found = true;
    for (int i = 0; i < 8 && found; ++i)
      found = std::isxdigit(static_cast<unsigned char>(name[i])) != 0;
  }
  ::closedir(listing);
  return found;
}

std::mutex& StoreMutex() {
  static std::mutex mutex;
  return mutex;
}

// The store and what it was built from, rebuilt when the extra authorities change.
struct CachedStore {
  std::string source;
  X509_STORE* store = nullptr;
};
CachedStore& Cache() {
  static CachedStore cache;
  return cache;
}

X509_STORE* BuildStore(const std::string& pemBundle) {
  X509_STORE* store = X509_STORE_new();
  if (store == nullptr) return nullptr;
  bool loaded = false;
  if (pemBundle.empty()) {
    // The hashed directory gives each authority when a chain asks for it: parsing the whole
    // bundle first would cost more than a loopback transfer. Without its links, the bundle.
    loaded = HasHashLinks(kSystemDirectory) ? X509_STORE_load_path(store, kSystemDirectory) == 1
                                            : X509_STORE_load_file(store, kSystemBundle) == 1;
  } else {
    BIO* bio = BIO_new_mem_buf(pemBundle.data(), static_cast<int>(pemBundle.size()));
    STACK_OF(X509_INFO)* infos =
        bio != nullptr ? PEM_X509_INFO_read_bio(bio, nullptr, nullptr, nullptr) : nullptr;
    if (infos != nullptr) {
      for (int i = 0; i < sk_X509_INFO_num(infos); ++i) {
        X509_INFO* info = sk_X509_INFO_value(infos, i);
        if (info->x509 != nullptr && X509_STORE_add_cert(store, info->x509) == 1) loaded = true;
      }
      sk_X509_INFO_pop_free(infos, X509_INFO_free);
    }
    BIO_free(bio);
  }
  if (!loaded) {
    X509_STORE_free(store);
    return nullptr;
  }
  return store;
}

// One verification at a time: the hashed directory adds authorities to the shared store while
// a verification runs, and OpenSSL fills a certificate's extension cache on its first use in a
// verification while other threads would read it without the certificate's lock. A
// verification takes well under a millisecond.
int VerifyOneAtATime(X509_STORE_CTX* verification, void*) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> lock(mutex);
  return X509_verify_cert(verification);
}

CURLcode OnSslContext(CURL*, void* context, void* store) {
  SSL_CTX* sslContext = static_cast<SSL_CTX*>(context);
  // The context takes its own reference.
  SSL_CTX_set1_cert_store(sslContext, static_cast<X509_STORE*>(store));
  SSL_CTX_set_cert_verify_callback(sslContext, VerifyOneAtATime, nullptr);
  return CURLE_OK;
}

}  // namespace

TrustStoreReference::~TrustStoreReference() {
  if (store != nullptr) X509_STORE_free(static_cast<X509_STORE*>(store));
}

bool UseSharedTrustStore(CURL* handle, TrustStoreReference* reference) {
  const std::string bundle = TrustedAuthoritiesBundle();
  X509_STORE* store = nullptr;
  {
    std::lock_guard<std::mutex> lock(StoreMutex());
    CachedStore& cache = Cache();
    if (cache.store == nullptr || cache.source != bundle) {
      X509_STORE* built = BuildStore(bundle);
      if (built == nullptr) return false;
      if (cache.store != nullptr) X509_STORE_free(cache.store);
      cache.store = built;
      cache.source = bundle;
    }
    store = cache.store;
    X509_STORE_up_ref(store);
  }
  reference->store = store;
  if (curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, OnSslContext) != CURLE_OK ||
      curl_easy_setopt(handle, CURLOPT_SSL_CTX_DATA, store) != CURLE_OK) {
    curl_easy_setopt(handle, CURLOPT_SSL_CTX_FUNCTION, static_cast<void*>(nullptr));
    return false;
  }
  // Nothing for libcurl to load: the callback puts the shared store in place.
  curl_easy_setopt(handle, CURLOPT_CAINFO, static_cast<char*>(nullptr));
  curl_easy_setopt(handle, CURLOPT_CAPATH, static_cast<char*>(nullptr));
  return true;
}

std::string SystemAuthoritiesPem() {
  // The bundle libcurl would load itself, else Debian's.
  const char* systemBundle = nullptr;
  CURL* probe = curl_easy_init();
  if (probe != nullptr) curl_easy_getinfo(probe, CURLINFO_CAINFO, &systemBundle);
  std::ifstream file(systemBundle != nullptr ? systemBundle : kSystemBundle, std::ios::binary);
  if (probe != nullptr) curl_easy_cleanup(probe);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

}  // namespace quorvane
