// RunOnThreads: the work on several threads, and on fewer when threads cannot start.
#include "worker_threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>

namespace quorvane {
namespace {

// Each row runs 200 items through RunOnThreads with a starter that refuses threads after a set
// count; with startable 1, one thread starts, the next is refused, and 2 threads are expected.
TEST(RunOnThreadsTest, SharesTheWorkAmongTheThreadsThatStart) {
  const struct {
    const char* label;
    int32_t threads;
    int startable;  // threads the starter starts before it throws; -1: none is refused
    int32_t expectedThreads;
  } rows[] = {
      {"all start", 4, -1, 4},
      {"one thread asked for", 1, -1, 1},
      {"none asked for", 0, -1, 1},
      {"none starts", 4, 0, 1},
      {"the second does not start", 4, 1, 2},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    constexpr int kItems = 200;
    std::atomic<int> next = 0;
    std::atomic<int> done = 0;
    std::atomic<int> asked = 0;
    std::mutex idsMutex;
    std::set<std::thread::id> ids;
    const auto work = [&] {
      // next++ hands each index to exactly one thread, so done reaches kItems only if no item is
      // skipped or repeated when a start fails.
      for (int item = next++; item < kItems; item = next++) {
        ++done;
        std::lock_guard<std::mutex> lock(idsMutex);
        ids.insert(std::this_thread::get_id());
      }
    };
    const int32_t ran =
        RunOnThreads(row.threads, work, [&](std::function<void()> started) -> std::thread {
          // asked counts start requests: with startable 0 the first request already throws, as
          // when the system cannot create threads.
          if (row.startable >= 0 && asked++ >= row.startable) {
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
          }
          return std::thread(std::move(started));
        });
    EXPECT_EQ(ran, row.expectedThreads);
    EXPECT_EQ(done.load(), kItems);
    // A thread that finds no item left adds no id, so fewer ids than ran is allowed.
    EXPECT_LE(static_cast<int32_t>(ids.size()), ran);
    if (ran == 1) {
      EXPECT_EQ(ids, std::set<std::thread::id>{std::this_thread::get_id()})
          << "alone, the calling thread does it all";
    }
  }
}

}  // namespace
}  // namespace quorvane
