// The program's core library: the command line and the job, without Qt. The program loads it
// for the command line; the window loads it for its jobs.
#include "quorvane/cli/command_line_run.h"
#include "quorvane/cli/core_entry.h"

int QuorvaneCommandLineMain(int argc, char** argv) { return quorvane::CommandLineMain(argc, argv); }

const quorvane::JobEngine* QuorvaneJobEngine() { return &quorvane::LinkedJobEngine(); }
