// For the Windows program's tests under wine: the certificate authority of the PEM file named
// by QUORVANE_TEST_CA_FILE is trusted besides the system's. Read only under wine, where the
// tests run the program (and where Schannel checks no certificate at all, so the extra
// authority only adds the check); never on Windows itself, and not on Linux, whose tests give
// theirs through the system's store. Call after InitializeWebAccess. The command line calls it,
// and the Windows window before its first job.
#pragma once

namespace quorvane {

void ApplyTestHooks();

}  // namespace quorvane
