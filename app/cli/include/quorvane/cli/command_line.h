// The program's command line: what the arguments ask for, and the addresses of an input file.
// Pure functions: nothing here reads the environment, a file or a stream.
//
//   quorvane [options] [ADDRESS | SHARE-TEXT ...]
//
// ParseCommandLine takes the arguments after the program name. It never fails on the texts of
// addresses (they are checked per note when the notes run); it fails, with a one-line message
// naming the problem, on an unknown option, an option without its value, a value that is not
// what the option takes (a timeout that is no whole number from 1 to 2147483, an agent that
// cannot go on a header line: IsUsableUserAgent of quorvane/site/browser_headers.h, a name
// template with an unknown field, a folder layout, item list or time mode it does not know), an
// option given twice, options that contradict each other (--record with --no-record, --skip-saved
// with --no-record, --config with --no-config), and arguments that name nothing to save (no
// address and no --input) unless --help or --version is asked for. --help wins over --version,
// and either wins over everything else.
// Examples:
//   {"-o", "out", "https://…/explore/<id>"}  -> run, outputFolder "out", addresses {that one}
//   {"--input", "-"}                          -> run, inputFile "-" (standard input)
//   {"--bogus"}                               -> error "The following argument was not expected:
//   --bogus"
//   {"-o"}                                    -> error naming --output
//   {"-V"}                                    -> version
//
// The settings file (quorvane/settings/settings.h) fills what the options leave unset: the
// folder, the proxy, the cookie (after --cookie and QUORVANE_COOKIE) and the agent. --config FILE
// names another file than the user's own, --no-config reads none; the two together are refused.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/job/file_times.h"
#include "quorvane/job/item_selection.h"
#include "quorvane/job/note_names.h"
#include "quorvane/job/note_saving.h"
#include "quorvane/settings/settings.h"
#include "quorvane/site/video_choice.h"

namespace quorvane {

struct CommandLineOptions {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::vector<std::string> addresses{};  // the ADDRESS / SHARE-TEXT arguments, in order
  std::string inputFile{};               // empty: none; "-": standard input
  std::filesystem::path outputFolder = std::filesystem::path(u8"小红书");
  std::string proxy{};    // empty: no proxy
  std::string cookies{};  // --cookie, else the value of QUORVANE_COOKIE; empty: none
  int32_t timeoutSeconds = 30;
  // --prefer-h264: a video note's h264 streams before the others whenever it has one.
  StreamPreference streamPreference = StreamPreference::kBestFirst;
  bool json = false;
  bool quiet = false;
  // Saving the whole note (as DownloadSettings in quorvane/job/download_job.h takes it); each
  // default keeps the plain saving.
  InfoFiles infoFiles = InfoFiles::kNone;                  // --info
  NameTemplate nameTemplate{};                             // --name TEMPLATE
  FolderLayout folders = FolderLayout::kNone;              // --folders LAYOUT
  AlreadySaved alreadySaved = AlreadySaved::kSaveAgain;    // --skip-saved
  ItemSelection items{};                                   // --items LIST
  FileTimeMode fileTimes = FileTimeMode::kWritten;         // --mtime publish|download
  RecordPlace recordPlace = RecordPlace::kUserDataFolder;  // --record FILE, --no-record
  std::filesystem::path recordFile{};                      // for --record FILE
  // --user-agent, else the settings file's; empty: the built-in browser's.
  std::string userAgent{};

  // Which settings file fills what the options leave unset.
  enum class Config { kUsers, kNamed, kNone };
  Config config = Config::kUsers;
  std::string configFile{};  // with kNamed
  // Whether the folder, the proxy and the cookie were given (the cookie also by QUORVANE_COOKIE).
  bool outputGiven = false;
  bool proxyGiven = false;
  bool cookieGiven = false;
};

struct CommandLineParse {
  bool ok = false;
  CommandLineOptions options;  // meaningful when ok
  std::string error;           // one line, no line break; empty when ok
};

// cookieVariable: the value of QUORVANE_COOKIE (empty when unset); --cookie takes precedence.
CommandLineParse ParseCommandLine(const std::vector<std::string>& arguments,
                                  std::string_view cookieVariable = {});

// Fills from the settings what the options left unset: outputFolder from the folder, proxy,
// cookies and userAgent, and the video choice (prefer h264); an empty setting leaves the
// option as it is.
void FillFromSettings(const Settings& settings, CommandLineOptions* options);

// The lines of an input file that name something to save: one per line, in order. Lines end
// at "\n"; a "\r" before it is dropped, as is a UTF-8 byte order mark at the very start. Each
// line is trimmed of spaces and tabs; empty lines and lines whose first character is '#' are
// skipped. Total over any bytes: zero bytes and malformed UTF-8 are kept as they are.
//   "\xEF\xBB\xBFa\r\n\n# note\n  b  \n" -> {"a", "b"}
std::vector<std::string> ReadInputLines(std::string_view text);

// "usage: quorvane [options] [ADDRESS | SHARE-TEXT ...]", without a line break.
std::string UsageLine();
// The usage line and every option, one per line; ends with a line break.
std::string HelpText();
// "quorvane <version>" and a line break.
std::string VersionText();

}  // namespace quorvane
