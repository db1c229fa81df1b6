// The Debian package as a user gets it: unpacked into a scratch root, its program started from
// there on a virtual X display, in a scratch home. The program's own folder (root/usr/bin) is
// not writable for it, so the note's pictures go into the pictures folder of that home, made on
// first use; Esc ends it.
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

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
using apptest::Child;
using apptest::EnvironmentWith;
using apptest::RunCommand;
using apptest::VirtualDisplay;

qt::NginxEnvironment* const nginx =
    qt::AddEnvironment(new qt::NginxEnvironment([](qt::NginxServer& server) {
      server.WriteFile("p/1", apptest::PictureBytes(30000, 41));
      server.WriteFile("p/2", apptest::PictureBytes(60000, 42));
      return qt::NginxConfig{};
    }));

// The one package cpack made in the build's package folder.
fs::path ThePackage() {
  fs::path found;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(QUORVANE_PACKAGE_DIR, error)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("quorvane_") && name.ends_with(".deb")) found = entry.path();
  }
  return found;
}

// The superuser may write anywhere, so then the program runs as nobody, for whom the unpacked
// root (owned by the superuser) is read-only as it is on an installed system.
constexpr uid_t kNobody = 65534;

TEST(PackageTest, InstalledProgramSavesIntoThePicturesFolderOfItsHomeAndEndsOnEscape) {
  const fs::path package = ThePackage();
  ASSERT_FALSE(package.empty()) << "no package in " << QUORVANE_PACKAGE_DIR;
  qt::TempDirectory root("quorvane-root");
  qt::TempDirectory home("quorvane-home");
  bool ok = false;
  RunCommand({"dpkg", "-x", package.string(), root.Path()}, EnvironmentWith({}), &ok);
  ASSERT_TRUE(ok) << "dpkg -x failed";
  const fs::path program = fs::path(root.Path()) / "usr/bin/quorvane";
  ASSERT_TRUE(fs::exists(program));

  const bool asNobody = ::geteuid() == 0;
  std::vector<std::string> command = {program.string()};
  ASSERT_EQ(::chmod(root.Path().c_str(), 0755), 0);
  if (asNobody) {
    ASSERT_EQ(::chown(home.Path().c_str(), kNobody, kNobody), 0);
    command.insert(command.begin(),
                   {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  } else {
    ASSERT_EQ(::chmod((fs::path(root.Path()) / "usr/bin").c_str(), 0555), 0);
  }

  VirtualDisplay display;
  ASSERT_TRUE(display.Start()) << "Xvfb did not start";
  const std::vector<std::string> environment = EnvironmentWith(
      {"DISPLAY=" + display.Name(), "QT_QPA_PLATFORM=xcb", "HOME=" + home.Path(),
       "XDG_CONFIG_HOME=" + home.Path() + "/.config", "XDG_RUNTIME_DIR=" + home.Path()});
  Child quorvane;
  ASSERT_TRUE(quorvane.Start(command, environment, "/"));
  const std::string found =
      RunCommand({"xdotool", "search", "--sync", "--onlyvisible", "--name", "^Quorvane v1\\.0 by"},
                 environment, &ok);
  ASSERT_TRUE(ok) << "the window did not appear";
  const std::string window = found.substr(0, found.find('\n'));
  auto xdotool = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    RunCommand(arguments, environment, &ok);
    EXPECT_TRUE(ok) << arguments[1];
  };

  const std::string host = "//127.0.0.1:" + std::to_string(nginx->server().HttpPort());
  ASSERT_TRUE(nginx->server().WriteFile(
      "note.html", apptest::NotePage({apptest::PictureElement(host + "/p/1.jpg"),
                                      apptest::PictureElement(host + "/p/2.jpg")})));
  xdotool({"mousemove", "--window", window, "100", "40", "click", "1"});
  xdotool({"type", "--delay", "5", nginx->server().HttpUrl("/note.html")});
  xdotool({"mousemove", "--window", window, "447", "40", "click", "1"});

  const fs::path folder = ImageFolder(fs::path(home.Path()) / "Pictures");
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (apptest::FileNames(folder).size() < 2 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
  }
  std::multiset<std::string> saved;
  for (const auto& [name, bytes] : apptest::FileContents(folder)) {
    EXPECT_TRUE(apptest::IsPictureName(name)) << name;
    saved.insert(bytes);
  }
  EXPECT_EQ(saved, (std::multiset<std::string>{apptest::PictureBytes(30000, 41),
                                               apptest::PictureBytes(60000, 42)}));
  EXPECT_FALSE(fs::exists(ImageFolder(program.parent_path())));

  xdotool({"key", "Escape"});
  EXPECT_EQ(quorvane.WaitForExit(10s), 0) << "the program did not end on Esc";
  if (asNobody) ::chown(home.Path().c_str(), ::geteuid(), ::getegid());
}

}  // namespace
}  // namespace quorvane
