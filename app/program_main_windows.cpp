// The Windows program: the command line alone for now; the window comes in a later version.
#include "quorvane/cli/command_line_run.h"

int main(int argc, char** argv) { return quorvane::CommandLineMain(argc, argv); }
