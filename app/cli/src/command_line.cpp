/*
 * Turns the argument list into CommandLineOptions with CLI11, then checks what CLI11 does not: the
 * whole-note options, the output and settings file names, the user agent, and the options that
 * cannot go together. ParseCommandLine registers every option, parses, lets --help and --version
 * through a failed parse, then runs its checks in a fixed order and stops at the first problem.
 * FillFromSettings comes after a successful parse and fills what the options left unset, going by
 * the Given fields that ParseCommandLine sets. The file also splits an input file's text into
 * lines and holds the usage, help and version texts.
 */
#include "quorvane/cli/command_line.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <CLI/CLI.hpp>

#include "quorvane/settings/cookie_line.h"
#include "quorvane/site/browser_headers.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/text/ascii.h"
#include "quorvane/version.h"

namespace quorvane {
namespace {

// The longest timeout the page fetch takes, in whole seconds (its milliseconds fit 32 bits).
constexpr int32_t kMostTimeoutSeconds = 2147483;

// CLI11's messages may span lines (a list of arguments); the caller promises one.
std::string OneLine(std::string message) {
  // Each line break becomes a space and trailing spaces are then dropped, so "a\nb\n" comes out as
  // "a b".
  std::replace(message.begin(), message.end(), '\n', ' ');
  while (!message.empty() && message.back() == ' ') message.pop_back();
  return message;
}

// The text is put on one line before quoting, so a quoted value with a line break cannot break the
// one-line message.
std::string Quoted(std::string_view text) { return "\"" + OneLine(std::string(text)) + "\""; }

// The texts of the whole-note options as given, before they are read.
struct WholeNoteTexts {
  // Whether a value option was given is asked of the app's count, not of these texts, so a value
  // given as an empty text is still read and checked.
  bool info = false;
  std::string name;
  std::string folders;
  bool skipSaved = false;
  std::string items;
  std::string mtime;
  std::string record;
  bool noRecord = false;
};

// Each option is bound to a field of texts, which must outlive the parse; the three flags refuse a
// value, as the main flags do.
void AddWholeNoteOptions(CLI::App& app, WholeNoteTexts& texts) {
  app.add_flag("--info", texts.info)->disable_flag_override();
  app.add_option("--name", texts.name);
  app.add_option("--folders", texts.folders);
  app.add_flag("--skip-saved", texts.skipSaved)->disable_flag_override();
  app.add_option("--items", texts.items);
  app.add_option("--mtime", texts.mtime);
  app.add_option("--record", texts.record);
  app.add_flag("--no-record", texts.noRecord)->disable_flag_override();
}

// Only called when parse.error is not kNone; kNone would give the empty text.
std::string NameTemplateProblem(const NameTemplateParse& parse) {
  switch (parse.error) {
    case NameTemplateError::kEmpty:
      return "--name: the template is empty";
    case NameTemplateError::kUnknownField:
      return "--name: " + Quoted(parse.offending) +
             " is no field (the fields: {id} {title} {author} {author_id} {date} {time} "
             "{index} {type} {random})";
    case NameTemplateError::kUnclosedBrace:
      return "--name: the brace of " + Quoted(parse.offending) + " is not closed";
    case NameTemplateError::kStrayBrace:
      return "--name: " + Quoted(parse.offending) +
             " starts with a \"}\" that closes nothing (a brace itself is written \"{{\" or "
             "\"}}\")";
    case NameTemplateError::kNone:
      break;
  }
  return {};
}

// The offending part is quoted once for every case, including the two messages that do not name
// it.
std::string ItemsProblem(const ItemsParse& parse) {
  const std::string part = Quoted(parse.offending);
  switch (parse.error) {
    case ItemsError::kEmpty:
      return "--items: the list is empty";
    case ItemsError::kEmptyPart:
      return "--items: an empty part between commas";
    case ItemsError::kNotANumber:
      return "--items: " + part + " is no number or range (e.g. 1,3-5 or 4-)";
    case ItemsError::kZero:
      return "--items: " + part + ": items are counted from 1";
    case ItemsError::kTooLarge:
      return "--items: " + part + " is too large";
    case ItemsError::kReversedRange:
      return "--items: " + part + " is a range that runs backwards";
    case ItemsError::kNone:
      break;
  }
  return {};
}

// Reads the whole-note options into options; the problem in one line, empty when there is none.
std::string ReadWholeNoteOptions(const CLI::App& app, const WholeNoteTexts& texts,
                                 CommandLineOptions& options) {
  // Without --info, options keep whatever info setting they already hold.
  if (texts.info) options.infoFiles = InfoFiles::kJsonAndText;
  // Given with an empty text, the template still goes to ParseNameTemplate rather than being taken
  // as unset.
  if (app.count("--name") > 0) {
    NameTemplateParse parse = ParseNameTemplate(texts.name);
    if (parse.error != NameTemplateError::kNone) return NameTemplateProblem(parse);
    options.nameTemplate = std::move(parse.nameTemplate);
  }
  if (app.count("--folders") > 0) {
    // Any text ParseFolderLayout refuses gives the message that names the four layouts.
    const std::optional<FolderLayout> layout = ParseFolderLayout(texts.folders);
    if (!layout) {
      return "--folders: " + Quoted(texts.folders) + " is none of none, author, note, author/note";
    }
    options.folders = *layout;
  }
  if (app.count("--items") > 0) {
    ItemsParse parse = ParseItemSelection(texts.items);
    if (parse.error != ItemsError::kNone) return ItemsProblem(parse);
    options.items = std::move(parse.selection);
  }
  if (app.count("--mtime") > 0) {
    const std::optional<FileTimeMode> mode = ParseFileTimeMode(texts.mtime);
    if (!mode) return "--mtime: " + Quoted(texts.mtime) + " is neither publish nor download";
    options.fileTimes = *mode;
  }
  // The conflict is checked before the empty name, so "--record '' --no-record" reports the
  // conflict.
  if (app.count("--record") > 0) {
    if (texts.noRecord) return "--record and --no-record cannot go together";
    if (texts.record.empty()) return "--record: the file's name is empty";
    options.recordPlace = RecordPlace::kFile;
    options.recordFile = std::filesystem::path(texts.record);
  }
  // Reached with --no-record only when --record was not given (the conflict returned above), so
  // kNone never replaces a named record file.
  if (texts.noRecord) options.recordPlace = RecordPlace::kNone;
  // This refusal comes after the earlier options were already written into options; ok false then
  // marks them as not meaningful.
  if (texts.skipSaved) {
    if (texts.noRecord) return "--skip-saved looks into the record: it cannot go with --no-record";
    options.alreadySaved = AlreadySaved::kSkip;
  }
  return {};
}

}  // namespace

// The checks run in this order: the parse itself, help, version, nothing to save, --output,
// --config, --user-agent, then the whole-note options; the first that fails gives the message. For
// example {"--json"} alone fails with "nothing to save".
CommandLineParse ParseCommandLine(const std::vector<std::string>& arguments,
                                  std::string_view cookieVariable) {
  CommandLineParse result;
  CommandLineOptions& options = result.options;
  bool help = false;
  bool version = false;
  std::string output;
  std::string cookie;
  std::string configFile;
  bool noConfig = false;
  bool preferH264 = false;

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
  // A value that is no whole number or lies outside 1 to kMostTimeoutSeconds is a CLI11 ParseError
  // and comes out as its one line; 2147483 seconds is 2147483000 ms, still below 2147483647.
  app.add_option("--timeout", options.timeoutSeconds)
      ->check(CLI::Range(int32_t{1}, kMostTimeoutSeconds));
  app.add_option("--user-agent", options.userAgent);
  app.add_flag("--prefer-h264", preferH264)->disable_flag_override();
  app.add_flag("--json", options.json)->disable_flag_override();
  app.add_flag("-q,--quiet", options.quiet)->disable_flag_override();
  WholeNoteTexts wholeNote;
  AddWholeNoteOptions(app, wholeNote);
  app.add_option("--config", configFile);
  app.add_flag("--no-config", noConfig)->disable_flag_override();
  // The addresses' texts are kept as given; none is checked here.
  app.add_option("addresses", options.addresses);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  try {
    // The catch reads help and version as the parse left them when it threw.
    app.parse(reversed);
  } catch (const CLI::ParseError& error) {
    // A broken option still lets --help and --version through, as a user typing them expects.
    if (!help && !version) {
      // ok stays false; options hold whatever the parse had set before failing.
      result.error = OneLine(error.what());
      return result;
    }
  }

  // From here ok is true unless a later check resets it; help and version return before any other
  // check, so "--help" with no address succeeds.
  result.ok = true;
  if (help) {
    options.action = CommandLineOptions::Action::kHelp;
    return result;
  }
  if (version) {
    options.action = CommandLineOptions::Action::kVersion;
    return result;
  }
  // Either source is enough; an input file that turns out to hold no lines is not seen here.
  if (options.addresses.empty() && options.inputFile.empty()) {
    result.ok = false;
    result.error = "nothing to save: give addresses or share texts, or a file with --input";
    return result;
  }
  // The count, not the text, tells whether --output was given, so "-o ''" is refused instead of
  // keeping the default folder.
  if (app.count("--output") > 0) {
    if (output.empty()) {
      result.ok = false;
      result.error = "--output: the folder's name is empty";
      return result;
    }
    // The UTF-8 text becomes a path through PathFromUtf8, the same call the Windows input file's
    // name goes through.
    options.outputFolder = PathFromUtf8(output);
  }
  // The conflict is checked before the empty name, so "--config '' --no-config" reports the
  // conflict.
  if (app.count("--config") > 0 && noConfig) {
    result.ok = false;
    result.error = "--config and --no-config: give one of them";
    return result;
  }
  if (app.count("--config") > 0) {
    if (configFile.empty()) {
      result.ok = false;
      result.error = "--config: the file's name is empty";
      return result;
    }
    options.config = CommandLineOptions::Config::kNamed;
    options.configFile = configFile;
  } else if (noConfig) {
    options.config = CommandLineOptions::Config::kNone;
  }
  // Only an agent given on the command line is checked here; one left empty passes and may be
  // filled later by FillFromSettings.
  if (app.count("--user-agent") > 0 && !IsUsableUserAgent(options.userAgent)) {
    result.ok = false;
    result.error =
        "--user-agent: not an agent a request can carry (1 to 1024 printable ASCII characters)";
    return result;
  }
  if (preferH264) options.streamPreference = StreamPreference::kH264First;
  // --cookie wins even when empty: "--cookie ''" gives no cookie though QUORVANE_COOKIE is set.
  options.cookies = app.count("--cookie") > 0 ? cookie : std::string(cookieVariable);
  options.outputGiven = app.count("--output") > 0;
  options.proxyGiven = app.count("--proxy") > 0;
  // A non-empty QUORVANE_COOKIE counts as a given cookie, so the settings file's cookie does not
  // replace it; an empty one does not count.
  options.cookieGiven = app.count("--cookie") > 0 || !cookieVariable.empty();
  // The whole-note options come last; their message, empty when all is well, decides ok.
  result.error = ReadWholeNoteOptions(app, wholeNote, options);
  result.ok = result.error.empty();
  return result;
}

// The folder, proxy and cookie are taken from settings only when not given and the setting is not
// empty; the agent goes by whether it is still empty, and the h264 choice can be turned on by
// settings but never off.
void FillFromSettings(const Settings& settings, CommandLineOptions* options) {
  if (!options->outputGiven && !settings.folder.empty()) {
    options->outputFolder = std::filesystem::path(settings.folder);
  }
  if (!options->proxyGiven && !settings.proxy.empty()) options->proxy = settings.proxy;
  // A file edited by hand may hold the cookie in any form people paste it in.
  if (!options->cookieGiven && !settings.cookie.empty()) {
    // Only the cookie is normalized; the other settings are taken as they are.
    options->cookies = NormalizeCookie(settings.cookie);
  }
  if (options->userAgent.empty() && !settings.userAgent.empty()) {
    options->userAgent = settings.userAgent;
  }
  if (settings.video == VideoChoice::kPreferH264) {
    options->streamPreference = StreamPreference::kH264First;
  }
}

// Order matters: the byte order mark is dropped only at the very start, the "\r" before trimming,
// and the '#' test comes after trimming, so "  # x" is skipped too. "a\r\n\n# note\n  b  " gives
// the lines "a", "", "# note", "b" and keeps {"a", "b"}.
std::vector<std::string> ReadInputLines(std::string_view text) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    text.remove_prefix(kByteOrderMark.size());
  }
  std::vector<std::string> lines;
  while (!text.empty()) {
    // With no line feed left end is npos: substr takes the rest and all of it is removed, which
    // ends the loop.
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final "\n" leaves text empty, so no empty last line is visited.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // Only the one "\r" at the line's end is dropped; a "\r" elsewhere in the line stays.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimAsciiBlanks(line);
    if (line.empty() || line.front() == '#') continue;
    // Each kept line is copied out of the view into a string of its own.
    lines.emplace_back(line);
  }
  return lines;
}

// It opens HelpText and follows the message of each usage error.
std::string UsageLine() { return "usage: quorvane [options] [ADDRESS | SHARE-TEXT ...]"; }

// Where the settings and the record are kept when no option names them, as the help says it.
#if defined(_WIN32)
#define QUORVANE_SETTINGS_PLACE "%APPDATA%\\quorvane\\quorvane.ini"
// The Windows places, with their variables left unexpanded; in this code only HelpText uses them.
#define QUORVANE_RECORD_PLACE "%LOCALAPPDATA%\\quorvane\\saved.sqlite"
#else
// The other systems' places, with "~" left as written; in this code only HelpText uses them.
#define QUORVANE_SETTINGS_PLACE "~/.config/quorvane/quorvane.conf"
#define QUORVANE_RECORD_PLACE "~/.local/share/quorvane/saved.sqlite"
#endif

// The place macros join the adjacent string literals at compile time, so each system's help names
// its own places.
std::string HelpText() {
  return UsageLine() +
         "\n"
         "Saves the pictures (and videos) of Xiaohongshu notes; without arguments, opens the "
         "window.\n"
         "  -i, --input FILE      read addresses / share texts from FILE, one per line ('-' = "
         "standard input);\n"
         "                        blank lines and lines starting with '#' are skipped\n"
         "  -o, --output DIR      save into DIR (created if missing); default: ./小红书\n"
         "      --proxy HOST:PORT the page fetch's proxy (the proxy-list syntax the page fetch "
         "accepts)\n"
         "      --cookie TEXT     a Cookie line for the site (also from the environment variable "
         "QUORVANE_COOKIE)\n"
         "      --timeout SECONDS the page fetch's timeout (default 30)\n"
         "      --user-agent TEXT the browser agent the site is asked with (e.g. that of the "
         "browser the cookie\n"
         "                        came from); the browser's other header lines follow it\n"
         "      --prefer-h264     a video's h264 stream whenever it has one (plays everywhere), "
         "else the best\n"
         "      --json            one JSON object per note on standard output (address, note id, "
         "type, files, failures, warnings)\n"
         "  -q, --quiet           no progress\n"
         "      --config FILE     the settings file to read (default: the window's, " QUORVANE_SETTINGS_PLACE
         ");\n"
         "                        it fills the folder, proxy, cookie and agent the options leave "
         "unset\n"
         "      --no-config       read no settings file\n"
         "  -h, --help            usage; -V, --version: the version\n"
         "Saving the whole note:\n"
         "      --info            the note's words beside its media: <note id>.json and "
         "<note id>.txt\n"
         "                        (title, text, tags, author, times, IP location, counts, the "
         "files)\n"
         "      --name TEMPLATE   file names from the fields {id} {title} {author} {author_id} "
         "{date}\n"
         "                        {time} {index} {type} {random}; default {random} (15 "
         "letters)\n"
         "      --folders LAYOUT  none (default), author, note or author/note: folders "
         "<nickname>_<user id>\n"
         "                        and <date>_<title>_<note id> in the output folder\n"
         "      --items LIST      only these items of each note, counted from 1: e.g. 1,3-5 or "
         "4-\n"
         "      --mtime MODE      the files' times: download (default) or publish (the note's, "
         "a second\n"
         "                        apart per item)\n"
         "      --skip-saved      skip notes the record holds whose files are all still there\n"
         "      --record FILE     the record of saved notes (default " QUORVANE_RECORD_PLACE ");\n"
         "      --no-record       or none at all\n"
         "Exit status: 0 when every note was read and every item saved (or skipped as saved "
         "before),\n"
         "1 when some item or note failed, 2 for a usage error.\n";
}

// kVersion follows "quorvane ", and the text ends with a line break.
std::string VersionText() { return std::string("quorvane ") + kVersion + "\n"; }

}  // namespace quorvane
