// The real program on a file system without unnamed temporary files (O_TMPFILE refused, as on
// vfat, exfat or NFS) and a slow disk, both stood for by a preloaded shim: pictures are written
// to hidden named files first, and closing the window mid-write must leave none of them.
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/image_files.h"
#include "quorvane/testing/test_servers.h"
#include "x_session.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using apptest::FileNames;

constexpr size_t kBigPicture = size_t{2} << 20;

qt::NginxEnvironment* const nginx =
    qt::AddEnvironment(new qt::NginxEnvironment([](qt::NginxServer& server) {
      server.WriteFile("p/small", apptest::PictureBytes(30000, 31));
      server.WriteFile("p/big", apptest::PictureBytes(kBigPicture, 32));
      // For the state path, which fetches addresses as they are. (A last segment with a dot is
      // no picture token, so the job never turns it into the site's original address.)
      server.WriteFile("p/big.jpg", apptest::PictureBytes(kBigPicture, 32));
      for (uint32_t seed = 51; seed < 54; ++seed) {
        server.WriteFile("p/" + std::to_string(seed) + ".jpg", apptest::PictureBytes(60000, seed));
        server.WriteFile("slow/" + std::to_string(seed) + ".jpg",
                         apptest::PictureBytes(400000, seed + 10));
      }
      return qt::NginxConfig{.serverDirectives = "location /slow/ { limit_rate 100k; }"};
    }));

std::string Host() { return "//127.0.0.1:" + std::to_string(nginx->server().HttpPort()); }

// A page whose state script lists pictures at these addresses (no picture elements).
std::string StatePage(const std::vector<std::string>& addresses) {
  std::string images;
  for (const std::string& address : addresses) {
    if (!images.empty()) images += ",";
    images += "{\"urlDefault\":\"" + address + "\",\"livePhoto\":false}";
  }
  return "<html><script>window.__INITIAL_STATE__={\"note\":{\"currentNoteId\":\"n1\","
         "\"noteDetailMap\":{\"n1\":{\"note\":{\"type\":\"normal\",\"imageList\":[" +
         images + "]}}}}}</script></html>";
}

// The first hidden file in folder holding at least one byte; empty when none comes in time.
std::string WaitForHiddenFileBeingWritten(const fs::path& folder, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    for (const std::string& name : FileNames(folder)) {
      std::error_code error;
      if (name.front() == '.' && fs::file_size(folder / name, error) > 0 && !error) return name;
    }
    std::this_thread::sleep_for(10ms);
  }
  return {};
}

class FallbackProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::copy_file(QUORVANE_PROGRAM, program_));
    // The window's library goes beside the copy, as in a portable copy of the program.
    ASSERT_TRUE(
        fs::copy_file(QUORVANE_WINDOW_LIBRARY,
                      program_.parent_path() / fs::path(QUORVANE_WINDOW_LIBRARY).filename()));
    ASSERT_TRUE(display_.Start()) << "Xvfb did not start";
    // The sanitizer builds' runtime wants to come first; the shim is plain code and harmless
    // ahead of it.
    const char* asan = std::getenv("ASAN_OPTIONS");
    environment_ =
        apptest::EnvironmentWith({"DISPLAY=" + display_.Name(), "QT_QPA_PLATFORM=xcb",
                                  std::string("LD_PRELOAD=") + QUORVANE_NO_UNNAMED_FILES_SHIM,
                                  "QUORVANE_SLOW_WRITES_UNDER=" + folder_.string(),
                                  std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                                      ":verify_asan_link_order=0"});
    ASSERT_TRUE(quorvane_.Start({program_.string()}, environment_, "/"));
    bool ok = false;
    const std::string found = apptest::RunCommand(
        {"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quorvane v[0-9.]* by"},
        environment_, &ok);
    ASSERT_TRUE(ok) << "the window did not appear";
    window_ = found.substr(0, found.find('\n'));
  }

  void XDoTool(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    bool ok = false;
    apptest::RunCommand(arguments, environment_, &ok);
    EXPECT_TRUE(ok) << arguments[1];
  }
  void TypeAddressAndClickOk(const std::string& address) {
    XDoTool({"mousemove", "--window", window_, "100", "40", "click", "1"});  // the edit box
    XDoTool({"type", "--delay", "5", address});
    XDoTool({"mousemove", "--window", window_, "447", "40", "click", "1"});  // 确定
  }
  // Esc while a hidden file is being written: the program ends and leaves the folder empty.
  void CloseMidWriteLeavesNothing() {
    const std::string hidden = WaitForHiddenFileBeingWritten(folder_, 30s);
    ASSERT_FALSE(hidden.empty()) << "no hidden file was written";
    XDoTool({"key", "Escape"});
    EXPECT_EQ(quorvane_.WaitForExit(10s), 0) << "the program did not end on Esc";
    const std::vector<std::string> left = FileNames(folder_);
    EXPECT_TRUE(left.empty()) << left.front() << " (was writing " << hidden << ")";
  }

  qt::TempDirectory runDirectory_{"quorvane-fallback"};
  const fs::path program_ = fs::path(runDirectory_.Path()) / "quorvane";
  const fs::path folder_ = ImageFolder(runDirectory_.Path());
  apptest::VirtualDisplay display_;
  std::vector<std::string> environment_;
  apptest::Child quorvane_;
  std::string window_;
};

// The fallback itself works: whole pictures under their names, no hidden file left.
TEST_F(FallbackProgramTest, SavesWholePicturesThroughHiddenFiles) {
  ASSERT_TRUE(nginx->server().WriteFile(
      "two.html", apptest::NotePage({apptest::PictureElement(Host() + "/p/small.jpg"),
                                     apptest::PictureElement(Host() + "/p/big.jpg")})));
  TypeAddressAndClickOk(nginx->server().HttpUrl("/two.html"));
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  std::vector<std::string> names;
  while (std::chrono::steady_clock::now() < deadline) {
    names = FileNames(folder_);
    if (names.size() == 2 && names[0].front() != '.' && names[1].front() != '.') break;
    std::this_thread::sleep_for(50ms);
  }
  std::multiset<std::string> saved;
  for (const auto& [name, bytes] : apptest::FileContents(folder_)) {
    EXPECT_TRUE(apptest::IsPictureName(name)) << name;
    saved.insert(bytes);
  }
  // Compared whole, not printed: 2 MiB of bytes would bury the report.
  EXPECT_TRUE(saved == (std::multiset<std::string>{apptest::PictureBytes(30000, 31),
                                                   apptest::PictureBytes(kBigPicture, 32)}));
  EXPECT_EQ(FileNames(folder_).size(), 2u);
  XDoTool({"key", "Escape"});
  EXPECT_EQ(quorvane_.WaitForExit(10s), 0);
}

// A picture element's picture, written whole from memory into ".<name>.jpg.XXXXXX".
TEST_F(FallbackProgramTest, ClosedWhileAPictureIsWrittenLeavesNoHiddenFile) {
  ASSERT_TRUE(nginx->server().WriteFile(
      "big.html", apptest::NotePage({apptest::PictureElement(Host() + "/p/big.jpg")})));
  TypeAddressAndClickOk(nginx->server().HttpUrl("/big.html"));
  CloseMidWriteLeavesNothing();
}

// Today's pages: a picture streamed into a hidden pending file as it arrives.
TEST_F(FallbackProgramTest, ClosedWhileAPictureStreamsLeavesNoHiddenFile) {
  ASSERT_TRUE(
      nginx->server().WriteFile("state.html", StatePage({"http:" + Host() + "/p/big.jpg"})));
  TypeAddressAndClickOk(nginx->server().HttpUrl("/state.html"));
  CloseMidWriteLeavesNothing();
}

// Fifty jobs started with fifty clicks, the window closed while they fetch and write: the
// program ends at once, and the folder holds only whole pictures.
TEST_F(FallbackProgramTest, FiftyJobsClosedMidWayLeaveOnlyWholePictures) {
  std::vector<std::string> addresses;
  std::set<std::string> whole;
  for (uint32_t seed = 51; seed < 54; ++seed) {
    addresses.push_back("http:" + Host() + "/p/" + std::to_string(seed) + ".jpg");
    addresses.push_back("http:" + Host() + "/slow/" + std::to_string(seed) + ".jpg");
    whole.insert(apptest::PictureBytes(60000, seed));
    whole.insert(apptest::PictureBytes(400000, seed + 10));
  }
  ASSERT_TRUE(nginx->server().WriteFile("mixed.html", StatePage(addresses)));
  TypeAddressAndClickOk(nginx->server().HttpUrl("/mixed.html"));
  XDoTool({"mousemove", "--window", window_, "447", "40", "click", "--repeat", "49", "--delay",
           "20", "1"});
  // Some pictures are in, others still arriving or being written.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (apptest::FileNames(folder_).size() < 20 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  const auto closing = std::chrono::steady_clock::now();
  XDoTool({"key", "Escape"});
  EXPECT_EQ(quorvane_.WaitForExit(10s), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - closing, 5s);

  const std::vector<std::string> left = FileNames(folder_);
  EXPECT_GE(left.size(), 20u);
  for (const std::string& name : left) {
    EXPECT_NE(name.front(), '.') << "a hidden file is left: " << name;
    const std::string bytes = qt::ReadWholeFile((folder_ / name).string());
    EXPECT_TRUE(whole.count(bytes) == 1) << name << " (" << bytes.size() << " bytes) is not whole";
  }
}

}  // namespace
}  // namespace quorvane
