#include "worker_threads.h"

#include <new>
#include <system_error>
#include <vector>

namespace quorvane {
namespace {

// Joins every thread it holds when it goes, also when the calling thread's share throws: a
// joinable std::thread that is destroyed ends the process.
struct JoinedThreads {
  ~JoinedThreads() {
    for (std::thread& thread : threads) thread.join();
  }
  std::vector<std::thread> threads;
};

}  // namespace

int32_t RunOnThreads(int32_t threads, const std::function<void()>& work,
                     const ThreadStarter& start) {
  JoinedThreads started;
  try {
    // Room for all first: adding a started thread then never needs memory.
    if (threads > 1) started.threads.reserve(static_cast<size_t>(threads - 1));
  } catch (const std::bad_alloc&) {
    threads = 1;
  }
  for (int32_t i = 1; i < threads; ++i) {
    try {
      started.threads.push_back(start ? start(work) : std::thread(work));
    } catch (const std::system_error&) {
      break;  // out of threads: the ones there are share the work
    }
  }
  work();
  return static_cast<int32_t>(started.threads.size()) + 1;
}

}  // namespace quorvane
