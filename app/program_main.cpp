// The program: with arguments (or without a display) the command line, which never loads Qt;
// otherwise the window, loaded from its own library.
#include <dlfcn.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "quorvane/cli/command_line_run.h"
#include "quorvane/job/image_files.h"
#include "quorvane/window/window_entry.h"

#if !defined(QUORVANE_WINDOW_FROM_PROGRAM)
#error "the window library's place relative to the program must be defined by the build"
#endif

namespace {

// Where the window library is looked for, in order: beside the program (the build tree, a
// portable copy), and where the install rules put it relative to the program. Nowhere else: a
// fixed place such as the build tree could be a folder others can write to. No run path is
// used: an empty entry in one would make the loader look in the current directory for every
// library.
void* LoadWindowLibrary(std::string* error) {
  const std::filesystem::path program = quorvane::RunDirectory();
  std::filesystem::path places[] = {
      program / quorvane::kWindowLibrary,
      program / QUORVANE_WINDOW_FROM_PROGRAM / quorvane::kWindowLibrary,
  };
  for (const std::filesystem::path& place : places) {
    if (program.empty() && place.is_relative()) continue;
    void* library = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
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
  if (quorvane::CommandLineWanted(argc)) return quorvane::CommandLineMain(argc, argv);

  std::string error;
  void* window = LoadWindowLibrary(&error);
  using Entry = decltype(&QuorvaneWindowMain);
  const auto entry = window != nullptr
                         ? reinterpret_cast<Entry>(::dlsym(window, quorvane::kWindowEntry))
                         : nullptr;
  if (entry == nullptr) {
    if (window != nullptr) error = ::dlerror();
    std::fprintf(stderr, "quorvane: cannot load the window: %s\n", error.c_str());
    return 1;
  }
  return entry(argc, argv);
}
