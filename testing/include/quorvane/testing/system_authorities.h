// The system's trusted authorities with a test CA among them, for this process and its children
// only: MountSystemAuthorities builds a copy of /etc/ssl/certs in scratchDirectory/certs and
// bind-mounts it over /etc/ssl/certs. The copy keeps the system's entries (links as links,
// files copied; subfolders left out) and, as places says, puts the test CA
//   - at the end of the bundle ca-certificates.crt, and/or
//   - in the hashed directory: quorvane-test-ca.pem under the link <subject hash>.<n>, the first
//     n free, as update-ca-certificates would.
// Without systemHashLinks the copy holds no hash link of the system's, only the bundle (and the
// test CA's link when asked for): a system whose directory was never hashed.
// Call it inside a private mount namespace (unshare(CLONE_NEWNS), then / made private, as
// EnterPrivateHosts does): elsewhere the mount would reach the whole machine. False with *error
// set when a step fails.
#pragma once

#include <string>

namespace quorvane::testing {

struct AuthorityPlaces {
  bool inBundle = true;
  bool inHashedDirectory = true;
  bool systemHashLinks = true;
};

bool MountSystemAuthorities(const std::string& scratchDirectory,
                            const std::string& caCertificateFile, const AuthorityPlaces& places,
                            std::string* error);

}  // namespace quorvane::testing
