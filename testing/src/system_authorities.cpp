/*
 * Builds a private copy of /etc/ssl/certs that also trusts the test CA, then bind-mounts it over
 * the original. Each entry except the bundle file is copied: regular files as copies and symlinks
 * as new links with the same target text. Links named like hash links are dropped unless
 * places.systemHashLinks is set. The bundle is rewritten with the test CA appended when
 * places.inBundle is set. With places.inHashedDirectory, the CA file is added with a hash-named
 * link, so OpenSSL's directory lookup finds it.
 */
#include "quorvane/testing/system_authorities.h"

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/mount.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "quorvane/testing/loopback.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSystemDirectory = "/etc/ssl/certs";
constexpr const char* kBundleName = "ca-certificates.crt";
constexpr const char* kTestAuthorityName = "quorvane-test-ca.pem";

// "3513523f.0": the name OpenSSL's hashed lookup opens.
bool IsHashLinkName(const std::string& name) {
  // The size check also demands at least one character after the dot. Position 8 is skipped in the
  // loop because the dot was checked here.
  if (name.size() < 10 || name[8] != '.') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (i < 8 ? std::isxdigit(c) == 0 : i > 8 && std::isdigit(c) == 0) return false;
  }
  return true;
}

// The subject hash of the first certificate in a PEM file, as OpenSSL's hashed lookup names it.
bool SubjectHash(const std::string& pemFile, std::string* hash) {
  FILE* file = std::fopen(pemFile.c_str(), "rb");
  if (file == nullptr) return false;
  // Only the first certificate in the file is read; any later ones are ignored.
  X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr);
  std::fclose(file);
  if (certificate == nullptr) return false;
  char text[16];
  // %08lx yields eight lower-case hex digits, the same form IsHashLinkName expects.
  std::snprintf(text, sizeof text, "%08lx", X509_subject_name_hash(certificate));
  X509_free(certificate);
  *hash = text;
  return true;
}

}  // namespace

bool MountSystemAuthorities(const std::string& scratchDirectory,
                            const std::string& caCertificateFile, const AuthorityPlaces& places,
                            std::string* error) {
  const fs::path copy = fs::path(scratchDirectory) / "certs";
  std::error_code failure;
  // Any error here stops the loop before it starts and is reported below as a copy failure.
  fs::create_directories(copy, failure);
  for (fs::directory_iterator entry(kSystemDirectory, failure), end; !failure && entry != end;
       entry.increment(failure)) {
    const std::string name = entry->path().filename().string();
    // The bundle is skipped because it is rewritten below.
    if (name == kBundleName) continue;
    if (entry->is_symlink(failure)) {
      if (!places.systemHashLinks && IsHashLinkName(name)) continue;
      const fs::path target = fs::read_symlink(entry->path(), failure);
      // Copying the target text unchanged lets relative targets resolve against the copied files
      // of the same names.
      if (!failure) fs::create_symlink(target, copy / name, failure);
    } else if (entry->is_regular_file(failure)) {
      fs::copy_file(entry->path(), copy / name, failure);
    }
  }
  if (failure) {
    *error = "copying " + std::string(kSystemDirectory) + " failed: " + failure.message();
    return false;
  }

  const std::string authority = ReadWholeFile(caCertificateFile);
  std::string bundle = ReadWholeFile(std::string(kSystemDirectory) + "/" + kBundleName);
  if (places.inBundle) {
    if (!bundle.empty() && bundle.back() != '\n') bundle += '\n';
    bundle += authority;
  }
  // An unreadable or empty CA file fails even when places.inBundle is false.
  if (authority.empty() || !WriteWholeFile((copy / kBundleName).string(), bundle)) {
    *error = "writing the private bundle failed";
    return false;
  }
  if (places.inHashedDirectory) {
    std::string hash;
    if (!WriteWholeFile((copy / kTestAuthorityName).string(), authority) ||
        !SubjectHash(caCertificateFile, &hash)) {
      *error = "reading the test CA's subject hash failed";
      return false;
    }
    int number = 0;
    while (fs::is_symlink(copy / (hash + "." + std::to_string(number)), failure)) ++number;
    fs::create_symlink(kTestAuthorityName, copy / (hash + "." + std::to_string(number)), failure);
    if (failure) {
      *error = "linking the test CA failed: " + failure.message();
      return false;
    }
  }
  // The mount comes last, so the real directory is covered only by a complete copy.
  if (::mount(copy.c_str(), kSystemDirectory, nullptr, MS_BIND, nullptr) != 0) {
    *error =
        std::string("bind-mounting over ") + kSystemDirectory + " failed: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace quorvane::testing
