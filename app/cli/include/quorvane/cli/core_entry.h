// The way into the program's core library (libquorvane_core.so): the command line and the job,
// without Qt. The program loads it to run the command line; the window loads it at its first
// job, so that neither the window's start nor the command line's maps more than it uses.
#pragma once

#include "quorvane/job/job_engine.h"

namespace quorvane {

inline constexpr const char* kCoreLibrary = "libquorvane_core.so";
inline constexpr const char* kCommandLineEntry = "QuorvaneCommandLineMain";

}  // namespace quorvane

// CommandLineMain (command_line_run.h).
extern "C" int QuorvaneCommandLineMain(int argc, char** argv);
// LinkedJobEngine (job_engine.h) of the core library; its name is kJobEngineEntry.
extern "C" const quorvane::JobEngine* QuorvaneJobEngine();
