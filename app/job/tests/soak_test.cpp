// Fifty jobs at once in one process for a minute (QUORVANE_SOAK_SECONDS to change it), against
// a server that misbehaves on most of what it is asked, all saving into one folder: no crash,
// no race (the ThreadSanitizer build runs this too), every saved file a byte-exact copy, no
// temporary file left, and open descriptors back to where they started. The jobs finish and
// the binary exits normally, so the AddressSanitizer build's leak check sees everything.
//
// Under that load (and a sanitizer, and whatever else runs on the machine) a page fetch may run
// out of time or find its connection refused: that is a defined outcome, a status and a reason
// of the page fetch with nothing saved, and is counted apart. Only what no job may ever end with
// is a fault: counts that do not add up, a page read but empty, a file that is no whole reply.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/job_outcome.h"
#include "quorvane/testing/test_servers.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using qt::FaultServer;

constexpr int kJobs = 50;
// Generous, for a busy machine: a stall costs it once or twice per job.
constexpr int32_t kTimeoutSeconds = 10;

qt::FaultServerEnvironment* const faults = qt::AddEnvironment(new qt::FaultServerEnvironment);

FaultServer& Server() { return faults->server(); }

int OpenDescriptors() {
  int count = 0;
  std::error_code error;
  for (auto it = fs::directory_iterator("/proc/self/fd", error); !error && it != fs::end(it);
       it.increment(error)) {
    ++count;
  }
  return count;
}

std::chrono::seconds SoakDuration() {
  const char* const seconds = std::getenv("QUORVANE_SOAK_SECONDS");
  return std::chrono::seconds(seconds != nullptr ? std::max(1, std::atoi(seconds)) : 60);
}

// The pages the jobs take turns with, and every body a saved file may hold.
struct Pages {
  std::vector<std::string> addresses;
  std::set<std::string> wholeBodies;
};

Pages ServePages() {
  Pages pages;
  const std::string host = "//127.0.0.1:" + std::to_string(Server().Port());
  // Good replies (each may still fail under load) and bad ones (must never leave a file).
  std::vector<std::string> paths;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const size_t size = 1000 + seed * 37000;
    paths.push_back("/bytes/" + std::to_string(seed) + "/" + std::to_string(size) + "/p.jpg");
    pages.wholeBodies.insert(FaultServer::Bytes(seed, size));
  }
  paths.push_back("/trickle/5/16384/40/p.jpg");
  pages.wholeBodies.insert(FaultServer::Bytes(5, 16384));
  paths.push_back("/no-length/6/30000/p.jpg");
  pages.wholeBodies.insert(FaultServer::Bytes(6, 30000));
  for (const char* bad :
       {"/reset-mid/7/80000/p.jpg", "/truncate/8/80000/4000/p.jpg", "/status/500/p.jpg",
        "/zero/p.jpg", "/stall-mid/9/60000/p.jpg", "/loop/0/p.jpg", "/reset/p.jpg"}) {
    paths.push_back(bad);
  }
  // Today's layout: streamed, three at once.
  std::string images;
  for (const std::string& path : paths) {
    if (!images.empty()) images += ",";
    images += "{\"urlDefault\":\"http:" + host + path + "\"}";
  }
  images += ",{\"urlDefault\":\"javascript:alert(1)\"}";
  Server().Serve("/state.html",
                 "<script>window.__INITIAL_STATE__={\"note\":{\"currentNoteId\":\"n\","
                 "\"noteDetailMap\":{\"n\":{\"note\":{\"type\":\"normal\",\"imageList\":[" +
                     images + "]}}}}}</script>");
  pages.addresses.push_back(Server().Url("/state.html"));
  // The picture elements' layout: whole in memory, one after another (no stalls: they cost
  // the whole timeout each on this way).
  std::vector<std::string> elements;
  for (const std::string& path : paths) {
    if (path.find("stall") == std::string::npos && path.find("trickle") == std::string::npos) {
      elements.push_back(apptest::PictureElement(host + path));
    }
  }
  Server().Serve("/elements.html", apptest::NotePage(elements));
  pages.addresses.push_back(Server().Url("/elements.html"));
  return pages;
}

TEST(SoakTest, FiftyJobsAtOnceForAMinuteLeaveOnlyWholeFiles) {
  qt::TempDirectory directory("quorvane-soak");
  const fs::path folder = fs::path(directory.Path()) / "images";
  ASSERT_TRUE(fs::create_directory(folder));
  const Pages pages = ServePages();
  const DownloadSettings settings{.imageFolder = folder, .timeoutSeconds = kTimeoutSeconds};

  // One job of each kind first, so that what lives for the whole process (the picture fetch's
  // shared handle, the libraries' set-up) is there before the count.
  for (const std::string& page : pages.addresses) {
    apptest::RecordingWindow window(page);
    const DownloadSummary summary = DownloadImages(window, settings);
    ASSERT_GT(summary.saved, 0) << page;
    for (const fs::path& path : summary.files) fs::remove(path);
  }
  // The server (in this process) closes its side of the warm-up's connections a moment later.
  const auto quiet = Clock::now() + 10s;
  while (Server().OpenConnections() > 0 && Clock::now() < quiet) std::this_thread::sleep_for(20ms);
  const int descriptorsBefore = OpenDescriptors();

  const auto deadline = Clock::now() + SoakDuration();
  std::atomic<int> jobs{0};
  std::atomic<int> saved{0};
  std::atomic<int> failed{0};
  std::atomic<int> pagesNotHad{0};
  std::mutex problemsMutex;
  std::vector<std::string> problems;
  const auto problem = [&](std::string what) {
    std::lock_guard<std::mutex> lock(problemsMutex);
    if (problems.size() < 20) problems.push_back(std::move(what));
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kJobs; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; Clock::now() < deadline; ++round) {
        const std::string& page = pages.addresses[static_cast<size_t>(t + round) % 2];
        apptest::RecordingWindow window(page);
        const DownloadSummary summary = DownloadImages(window, settings);
        ++jobs;
        saved += summary.saved;
        failed += summary.failed;
        const std::string outcome = page + ": " + std::string(ReasonName(summary.reason)) +
                                    ", found " + std::to_string(summary.found) + ", saved " +
                                    std::to_string(summary.saved) + ", failed " +
                                    std::to_string(summary.failed);
        if (IsPageFetchFailure(summary.reason)) {
          // Defined: the page could not be had (a limit ran out, a connection refused under
          // load). It says so and leaves nothing.
          ++pagesNotHad;
          if (summary.pageFetched || summary.found != 0 || !summary.files.empty() ||
              summary.status.Empty()) {
            problem(outcome + " with something left of a page not had");
          }
        } else if (summary.found == 0 || summary.saved + summary.failed != summary.found) {
          problem(outcome);
        }
        // Each job checks and removes its own files, so the folder ends empty.
        for (const fs::path& path : summary.files) {
          if (pages.wholeBodies.count(qt::ReadWholeFile(path.string())) != 1) {
            problem(path.filename().string() + " is no complete reply");
          }
          std::error_code error;
          if (!fs::remove(path, error)) problem(path.filename().string() + " vanished");
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  EXPECT_TRUE(problems.empty()) << problems.front();
  EXPECT_GE(jobs.load(), kJobs);
  EXPECT_GT(saved.load(), 0);
  EXPECT_GT(failed.load(), 0);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(folder)) {
    left.push_back(entry.path().filename().string());
  }
  EXPECT_TRUE(left.empty()) << left.size() << " files left, " << left.front();

  // The server's side of the last connections closes a moment after the jobs end.
  const auto settle = Clock::now() + 10s;
  while ((Server().OpenConnections() > 0 || OpenDescriptors() > descriptorsBefore) &&
         Clock::now() < settle) {
    std::this_thread::sleep_for(20ms);
  }
  EXPECT_EQ(OpenDescriptors(), descriptorsBefore);
  std::printf("soak: %d jobs, %d pictures saved, %d failed, %d pages not had\n", jobs.load(),
              saved.load(), failed.load(), pagesNotHad.load());
}

}  // namespace
}  // namespace quorvane
