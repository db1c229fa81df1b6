#include "quorvane/cli/command_line.h"

#include <algorithm>

#include <CLI/CLI.hpp>

#include "quorvane/job/safe_names.h"
#include "quorvane/text/ascii.h"
#include "quorvane/version.h"

namespace quorvane {
namespace {

// The longest timeout the page fetch takes, in whole seconds (its milliseconds fit 32 bits).
constexpr int32_t kMostTimeoutSeconds = 2147483;

// CLI11's messages may span lines (a list of arguments); the caller promises one.
std::string OneLine(std::string message) {
  std::replace(message.begin(), message.end(), '\n', ' ');
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message;
}

}  // namespace

CommandLineParse ParseCommandLine(const std::vector<std::string>& arguments,
                                  std::string_view cookieVariable) {
  CommandLineParse result;
  CommandLineOptions& options = result.options;
  bool help = false;
  bool version = false;
  std::string output;
  std::string cookie;

  CLI::App app("quorvane", "quorvane");
  // Help and version are ordinary flags here, so that asking for them is a result, not an
  // exception, and so that the help text is ours.
  app.set_help_flag();
  // Flags take no value ("--json=no" is refused rather than read as a switch).
  app.add_flag("-h,--help", help)->disable_flag_override();
  app.add_flag("-V,--version", version)->disable_flag_override();
  app.add_option("-i,--input", options.inputFile);
  app.add_option("-o,--output", output);
  app.add_option("--proxy", options.proxy);
  app.add_option("--cookie", cookie);
  app.add_option("--timeout", options.timeoutSeconds)
      ->check(CLI::Range(int32_t{1}, kMostTimeoutSeconds));
  app.add_flag("--json", options.json)->disable_flag_override();
  app.add_flag("-q,--quiet", options.quiet)->disable_flag_override();
  app.add_option("addresses", options.addresses);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // A broken option still lets --help and --version through, as a user typing them expects.
    if (!help && !version) {
      result.error = OneLine(error.what());
      return result;
    }
  }

  result.ok = true;
  if (help) {
    options.action = CommandLineOptions::Action::kHelp;
    return result;
  }
  if (version) {
    options.action = CommandLineOptions::Action::kVersion;
    return result;
  }
  if (options.addresses.empty() && options.inputFile.empty()) {
    result.ok = false;
    result.error = "nothing to save: give addresses or share texts, or a file with --input";
    return result;
  }
  if (app.count("--output") > 0) {
    if (output.empty()) {
      result.ok = false;
      result.error = "--output: the folder's name is empty";
      return result;
    }
    options.outputFolder = PathFromUtf8(output);
  }
  options.cookies = app.count("--cookie") > 0 ? cookie : std::string(cookieVariable);
  return result;
}

std::vector<std::string> ReadInputLines(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::vector<std::string> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimAsciiBlanks(line);
    if (line.empty() || line.front() == '#') continue;
    lines.emplace_back(line);
  }
  return lines;
}

std::string UsageLine() { return "usage: quorvane [options] [ADDRESS | SHARE-TEXT ...]"; }

std::string HelpText() {
  return UsageLine() +
         "\n"
#if defined(_WIN32)
         "Saves the pictures (and videos) of Xiaohongshu notes (the window comes in a later "
         "version).\n"
#else
         "Saves the pictures (and videos) of Xiaohongshu notes; without arguments, opens the "
         "window.\n"
#endif
         "  -i, --input FILE      read addresses / share texts from FILE, one per line ('-' = "
         "standard input);\n"
         "                        blank lines and lines starting with '#' are skipped\n"
         "  -o, --output DIR      save into DIR (created if missing); default: ./小红书\n"
         "      --proxy HOST:PORT the page fetch's proxy (the proxy-list syntax the page fetch "
         "accepts)\n"
         "      --cookie TEXT     a Cookie line for the site (also from the environment variable "
         "QUORVANE_COOKIE)\n"
         "      --timeout SECONDS the page fetch's timeout (default 30)\n"
         "      --json            one JSON object per note on standard output (address, note id, "
         "type, files, failures)\n"
         "  -q, --quiet           no progress\n"
         "  -h, --help            usage; -V, --version: the version\n"
         "Exit status: 0 when every note was read and every item saved, 1 when some item or note "
         "failed,\n"
         "2 for a usage error.\n";
}

std::string VersionText() { return std::string("quorvane ") + kVersion + "\n"; }

}  // namespace quorvane
