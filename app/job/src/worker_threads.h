// Running one piece of work on several threads at once, the calling thread among them.
#pragma once

#include <cstdint>
#include <functional>
#include <thread>

namespace quorvane {

// Starts a thread running work; may throw std::system_error when no thread can be started.
using ThreadStarter = std::function<std::thread(std::function<void()>)>;

// Runs work on up to `threads` threads at once: the calling thread and up to threads - 1
// started with start (std::thread when empty), and returns once every one has returned. A
// thread that cannot be started is no failure: the work runs on those there are, at least the
// calling thread (so work must take its share from a common queue rather than count on a
// thread of its own). Returns how many threads ran it.
int32_t RunOnThreads(int32_t threads, const std::function<void()>& work,
                     const ThreadStarter& start = {});

}  // namespace quorvane
