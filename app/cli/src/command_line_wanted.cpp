// The program's choice between the command line and the window, in a file of its own: the
// program makes it before loading either (this file needs nothing of the job).
#include <cstdlib>

#include "quorvane/cli/command_line_run.h"

namespace quorvane {
namespace {

bool VariableSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool CommandLineWanted(int argc) {
  return argc > 1 || !(VariableSet("DISPLAY") || VariableSet("WAYLAND_DISPLAY") ||
                       VariableSet("QT_QPA_PLATFORM"));
}

}  // namespace quorvane
