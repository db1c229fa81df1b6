// Running the real program's command line against today's site, served from loopback under the
// site's own host names, as a child of the test process: it resolves the site's names to
// loopback as the test does. Two binaries use this: app_command_line_site_tests runs the Linux
// program; app_windows_command_line_tests (built with QUORVANE_UNDER_WINE) runs the Windows
// program under wine, which inherits the test's view of the names as any child does and is
// given the test CA through QUORVANE_TEST_CA_FILE (Schannel checks nothing under wine).
//
// The Windows binary is built on Linux with the Linux tests and registered by the Windows build
// (its ctest), which tells it where things are through the environment:
//   QUORVANE_WINDOWS_PROGRAM  quorvane.exe
//   QUORVANE_WINE_RUN         scripts/wine-run.sh
//   QUORVANE_WINE_PREFIX      the wine prefix of its own, whose wine server it starts (in the
//                             test's mount namespace, so that the server opens files where the
//                             test and the program see them) and stops at the end
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvane/testing/test_servers.h"
#include "site_fixtures.h"

namespace quorvane::clitest {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

#if defined(QUORVANE_UNDER_WINE)
inline constexpr bool kUnderWine = true;
#else
inline constexpr bool kUnderWine = false;
#endif

// The site, first of the environments, so that the host names are mapped before any other
// thread or process starts.
qt::SiteEnvironment& Site();

inline constexpr const char* kUsageLine = "usage: quorvane [options] [ADDRESS | SHARE-TEXT ...]";

std::string PictureNote();
std::string VideoNote();

std::string ReadFile(const fs::path& path);
std::vector<std::string> Lines(const std::string& text);
// The regular files below folder (paths relative to it, in UTF-8 with "/"), sorted.
std::set<std::string> FilesIn(const fs::path& folder);
// What each note saves, by extension: the served files' bytes.
std::map<std::string, std::string> ExpectedFiles(const std::string& noteId);

// The paths the plain list gives, one per line, with "/" between their parts (the Windows
// program gives "\").
std::vector<std::string> ListedPaths(const std::string& out);

struct ProgramRun {
  int status = -1;  // the exit status; 128 + signal when killed
  std::string out;
  std::string err;
};

struct ProgramSettings {
  std::vector<std::string> arguments;    // after the program's name
  std::string directory;                 // where it runs
  std::string input;                     // its standard input
  std::vector<std::string> environment;  // "NAME=value" added to the test's own
  bool terminal = false;                 // standard error on a pseudo-terminal
  bool outputOnTerminal = false;         // standard output there too (into ProgramRun::err)
};

// Runs the program to its end (at most two minutes, then it is killed): the Linux program, or
// the Windows program under wine. The test's environment goes with it, without a display and
// without a cookie of its own, plus the given variables.
ProgramRun RunProgram(const ProgramSettings& settings);

// The same for the Linux program whichever binary runs, for comparing the two.
ProgramRun RunLinuxProgram(const ProgramSettings& settings);

// What a terminal shows at the end: each line as its last redraw left it.
std::vector<std::string> ShownLines(const std::string& terminalOutput);

// A loopback port with nothing listening on it.
int ClosedPort();

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override;

  // Runs the program in the test's folder, with the record of saved notes in DataFolder() and
  // the settings of ConfigFolder() (on Linux; under wine the program has no settings file).
  ProgramRun Run(std::vector<std::string> arguments, std::string input = "",
                 std::vector<std::string> environment = {}, bool terminal = false,
                 bool outputOnTerminal = false);

  // Checks that the files one note saved are the served ones, one of each expected type.
  void ExpectNoteFiles(const std::string& noteId, const std::vector<std::string>& files);

  fs::path Folder(const std::string& relative = "小红书") const;
  fs::path DataFolder() const;
  fs::path DefaultRecord() const;  // the record of saved notes the program keeps by default
  fs::path ConfigFolder() const;

  qt::TempDirectory directory_{"quorvane-cli"};
};

}  // namespace quorvane::clitest
