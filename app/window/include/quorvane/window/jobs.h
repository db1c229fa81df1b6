// The job as the window reaches it: through the job's table (job_engine.h). The window's tests
// link the job in (jobs_linked.cpp); the window the program opens loads it from the program's
// core library beside the window's own (jobs_loaded.cpp) when it first needs it, so that its
// start maps neither the HTTP library nor the libraries that come with it.
#pragma once

#include "quorvane/job/job_engine.h"

namespace quorvane {

// The job's table, loaded when it is not there yet; null when it cannot be had. Made on the UI
// thread before a job's thread starts. Once loaded, it carries the window's fatal reporter.
const JobEngine* Jobs();

// The table when it is there already, else null; never loads. Any thread.
const JobEngine* JobsIfLoaded();

}  // namespace quorvane
