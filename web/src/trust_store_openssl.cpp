// The shared store over OpenSSL, libcurl's TLS library here: built once from the bundle and
// handed to each connection's context through libcurl's context callback.
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <mutex>
#include <string>

#include "http_exchange.h"
#include "trust_store.h"

namespace quorvane {
namespace {

constexpr const char* kSystemBundle = "/etc/ssl/certs/ca-certificates.crt";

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
    loaded = X509_STORE_load_file(store, kSystemBundle) == 1;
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
  // OpenSSL fills a certificate's extension cache the first time a verification looks at it,
  // and other threads read that cache without the certificate's lock: fill every one now,
  // while the store is still ours alone.
  STACK_OF(X509_OBJECT)* objects = X509_STORE_get0_objects(store);
  for (int i = 0; i < sk_X509_OBJECT_num(objects); ++i) {
    X509* certificate = X509_OBJECT_get0_X509(sk_X509_OBJECT_value(objects, i));
    if (certificate != nullptr) X509_check_purpose(certificate, -1, 0);
  }
  return store;
}

CURLcode OnSslContext(CURL*, void* context, void* store) {
  // The context takes its own reference.
  SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(context), static_cast<X509_STORE*>(store));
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

}  // namespace quorvane
