// The C library's malloc on Windows takes its blocks from the process heap, which has no
// threshold to move (its largest blocks are mapped and unmapped each time, as they are on Linux
// without the policy): nothing to set.
#include "quorvane/job/memory_policy.h"

namespace quorvane {

void KeepFreedMemoryForReuse() {}

}  // namespace quorvane
