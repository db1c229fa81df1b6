// The program: with arguments (or without a display) the command line, otherwise the window.
// Each is a library of its own that the program loads (the command line and the job in
// libquorvane_core.so, the window in libquorvane_window.so), so that the command line never
// maps Qt and the window maps the HTTP library and its many dependencies only at its first job.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "quorvane/cli/command_line_run.h"
#include "quorvane/cli/core_entry.h"
#include "quorvane/job/image_files.h"
#include "quorvane/window/window_entry.h"

#if !defined(QUORVANE_LIBRARIES_FROM_PROGRAM)
#error "the program's libraries' place relative to the program must be defined by the build"
#endif

namespace {

// Where the program's libraries are looked for, in order: beside the program (the build tree, a
// portable copy), and where the install rules put them relative to the program. Nowhere else: a
// fixed place such as the build tree could be a folder others can write to. No run path is
// used: an empty entry in one would make the loader look in the current directory for every
// library.
void* LoadProgramLibrary(const char* name, std::string* error) {
  const std::filesystem::path program = quorvane::RunDirectory();
  std::filesystem::path places[] = {
      program / name,
      program / QUORVANE_LIBRARIES_FROM_PROGRAM / name,
  };
  for (const std::filesystem::path& place : places) {
    if (program.empty() && place.is_relative()) continue;
    // Lazy binding: Qt's libraries come with the window's, and binding every call of theirs up
    // front would cost the window's start more than a tenth.
    void* library = ::dlopen(place.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (library != nullptr) return library;
    const char* reason = ::dlerror();
    if (error->empty() || std::filesystem::exists(place)) {
      *error = reason != nullptr ? reason : place.string();
    }
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  const bool commandLine = quorvane::CommandLineWanted(argc);
  std::string error;
  void* library =
      LoadProgramLibrary(commandLine ? quorvane::kCoreLibrary : quorvane::kWindowLibrary, &error);
  using Entry = decltype(&QuorvaneWindowMain);
  const auto entry =
      library != nullptr
          ? reinterpret_cast<Entry>(::dlsym(
                library, commandLine ? quorvane::kCommandLineEntry : quorvane::kWindowEntry))
          : nullptr;
  if (entry == nullptr) {
    if (library != nullptr) error = ::dlerror();
    std::fprintf(stderr, "quorvane: cannot load the %s: %s\n",
                 commandLine ? "command line" : "window", error.c_str());
    return 1;
  }
  return entry(argc, argv);
}
