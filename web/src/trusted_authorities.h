// Certificate authorities trusted beyond the system's store, for tests against servers with a
// test authority of their own. Process-wide; safe on any thread.
#pragma once

#include <string>

namespace quorvane {

// Trusts the certificate authorities of this PEM text in addition to the system's store, for
// every later exchange; empty text trusts the system's store alone again.
void SetExtraTrustedAuthorities(std::string pem);

// The bundle SetExtraTrustedAuthorities made (the system's authorities and the extra ones);
// empty when the system's store alone is trusted.
std::string TrustedAuthoritiesBundle();

}  // namespace quorvane
