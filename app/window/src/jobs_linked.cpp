// The job linked into the window's tests.
#include "quorvane/window/jobs.h"

namespace quorvane {

const JobEngine* Jobs() { return &LinkedJobEngine(); }
const JobEngine* JobsIfLoaded() { return &LinkedJobEngine(); }

}  // namespace quorvane
