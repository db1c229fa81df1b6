// The program's command line: what the arguments ask for, and the addresses of an input file.
// Pure functions: nothing here reads the environment, a file or a stream.
//
//   quorvane [options] [ADDRESS | SHARE-TEXT ...]
//
// ParseCommandLine takes the arguments after the program name. It never fails on the texts of
// addresses (they are checked per note when the notes run); it fails, with a one-line message
// naming the problem, on an unknown option, an option without its value, a value that is not
// what the option takes (a timeout that is no whole number from 1 to 2147483), an option given
// twice, and arguments that name nothing to save (no address and no --input) unless --help or
// --version is asked for. --help wins over --version, and either wins over everything else.
// Examples:
//   {"-o", "out", "https://…/explore/<id>"}  -> run, outputFolder "out", addresses {that one}
//   {"--input", "-"}                          -> run, inputFile "-" (standard input)
//   {"--bogus"}                               -> error "The following argument was not expected:
//   --bogus"
//   {"-o"}                                    -> error naming --output
//   {"-V"}                                    -> version
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

struct CommandLineOptions {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  std::vector<std::string> addresses;  // the ADDRESS / SHARE-TEXT arguments, in order
  std::string inputFile;               // empty: none; "-": standard input
  std::filesystem::path outputFolder = std::filesystem::path(u8"小红书");
  std::string proxy;    // empty: no proxy
  std::string cookies;  // --cookie, else the value of QUORVANE_COOKIE; empty: none
  int32_t timeoutSeconds = 30;
  bool json = false;
  bool quiet = false;
};

struct CommandLineParse {
  bool ok = false;
  CommandLineOptions options;  // meaningful when ok
  std::string error;           // one line, no line break; empty when ok
};

// cookieVariable: the value of QUORVANE_COOKIE (empty when unset); --cookie takes precedence.
CommandLineParse ParseCommandLine(const std::vector<std::string>& arguments,
                                  std::string_view cookieVariable = {});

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
