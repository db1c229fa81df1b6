// Schannel, libcurl's TLS library on Windows, verifies servers against the Windows certificate
// store itself, which the system keeps loaded: there is no store of ours to hand it. Extra
// authorities go to libcurl as a bundle (CURLOPT_CAINFO_BLOB), which libcurl then checks chains
// and host names against itself; the system's part of that bundle is the Windows store's root
// authorities.
#include <windows.h>

#include <wincrypt.h>

#include <string>

#include "trust_store.h"

namespace quorvane {

TrustStoreReference::~TrustStoreReference() = default;

bool UseSharedTrustStore(CURL*, TrustStoreReference*) { return false; }

std::string SystemAuthoritiesPem() {
  std::string pem;
  HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (store == nullptr) return pem;
  for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store, nullptr);
       certificate != nullptr; certificate = CertEnumCertificatesInStore(store, certificate)) {
    DWORD length = 0;
    if (!CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded,
                              CRYPT_STRING_BASE64HEADER, nullptr, &length)) {
      continue;
    }
    std::string block(length, '\0');
    if (CryptBinaryToStringA(certificate->pbCertEncoded, certificate->cbCertEncoded,
                             CRYPT_STRING_BASE64HEADER, block.data(), &length)) {
      block.resize(length);
      pem += block;
    }
  }
  CertCloseStore(store, 0);
  return pem;
}

}  // namespace quorvane
