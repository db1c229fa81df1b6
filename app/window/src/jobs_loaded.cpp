// The job loaded from the program's core library, which lies beside the window's library (in
// the build folder, a portable copy and the install place alike).
#include <dlfcn.h>

#include <atomic>
#include <filesystem>
#include <mutex>

#include "quorvane/cli/core_entry.h"
#include "quorvane/text/fatal_error.h"
#include "quorvane/window/jobs.h"

namespace quorvane {
namespace {

std::atomic<const JobEngine*> loaded{nullptr};
std::mutex loading;

const JobEngine* Load() {
  Dl_info self{};
  if (::dladdr(reinterpret_cast<void*>(&Jobs), &self) == 0 || self.dli_fname == nullptr) {
    return nullptr;
  }
  const std::filesystem::path core =
      std::filesystem::path(self.dli_fname).parent_path() / kCoreLibrary;
  void* library = ::dlopen(core.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  using Entry = decltype(&QuorvaneJobEngine);
  const auto entry = reinterpret_cast<Entry>(::dlsym(library, kJobEngineEntry));
  const JobEngine* engine = entry != nullptr ? entry() : nullptr;
  if (engine != nullptr) {
    // The job's threads report fatally as the window does (its box), not on standard error.
    const FatalReporter windows = SetFatalReporter(nullptr);
    SetFatalReporter(windows);
    engine->setFatalReporter(windows);
  }
  return engine;
}

}  // namespace

const JobEngine* JobsIfLoaded() { return loaded.load(std::memory_order_acquire); }

const JobEngine* Jobs() {
  if (const JobEngine* engine = JobsIfLoaded()) return engine;
  std::lock_guard<std::mutex> lock(loading);
  if (const JobEngine* engine = JobsIfLoaded()) return engine;
  const JobEngine* engine = Load();
  loaded.store(engine, std::memory_order_release);
  return engine;
}

}  // namespace quorvane
