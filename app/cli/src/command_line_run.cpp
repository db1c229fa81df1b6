#include "quorvane/cli/command_line_run.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <future>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli_platform.h"
#include "quorvane/cli/command_line.h"
#include "quorvane/job/download_job.h"
#include "quorvane/job/environment.h"
#include "quorvane/job/job_outcome.h"
#include "quorvane/job/memory_policy.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/job/status_texts.h"
#include "quorvane/settings/language.h"
#include "quorvane/settings/settings.h"
#include "quorvane/settings/status_language.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/text/code_page.h"
#include "quorvane/web/web_request.h"

namespace quorvane {
namespace {

constexpr int kBarCells = 20;

// A saved file's path as the JSON lines give it: with "/" between its parts on every system,
// so that a line is the same bytes on Linux and Windows (whose calls take "/" too).
std::string JsonPath(const std::filesystem::path& file) {
  std::string utf8 = Utf8OfPath(file);
  constexpr char kSeparator = static_cast<char>(std::filesystem::path::preferred_separator);
  if constexpr (kSeparator != '/') std::replace(utf8.begin(), utf8.end(), kSeparator, '/');
  return utf8;
}

// A saved file's path as the plain list gives it, for a person to paste: the system's own
// separators ("\\" on Windows).
std::string ListedPath(std::filesystem::path file) { return Utf8OfPath(file.make_preferred()); }

std::string Bytes(int64_t bytes) {
  char text[32];
  if (bytes < 1024) {
    std::snprintf(text, sizeof text, "%" PRId64 " B", bytes);
  } else if (bytes < (int64_t{1} << 20)) {
    std::snprintf(text, sizeof text, "%.1f KiB", static_cast<double>(bytes) / 1024.0);
  } else {
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

// A text for one line of the terminal: control characters become spaces.
std::string OnOneLine(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

// The job's window on the command line: the note's address, and its progress redrawn on the
// terminal's line (the caller ends that line with the note's outcome). The job calls it from its
// own threads.
class NoteProgress : public JobWindow {
 public:
  NoteProgress(std::string address, std::string prefix, bool live, UiLanguage language)
      : address_(TextFromUtf8(address)),
        prefix_(std::move(prefix)),
        live_(live),
        language_(language) {}

  Text ReadAddress() override { return address_; }

  void SetStatusPart(int32_t index, const Text& text) override {
    if (index != 1) return;
    std::lock_guard<std::mutex> lock(mutex_);
    status_ = StatusInLanguage(TextToUtf8(text), language_);
    Draw();
  }

  void ShowProgress(const Progress& progress) override {
    std::lock_guard<std::mutex> lock(mutex_);
    progress_ = progress;
    haveProgress_ = true;
    Draw();
  }

 private:
  void Draw() {
    if (!live_) return;
    std::string line = prefix_;
    if (haveProgress_) {
      line += "  item " + std::to_string(progress_.item) + "/" + std::to_string(progress_.items);
      if (progress_.wholeBytes > 0) {
        const int64_t filled =
            std::min<int64_t>(kBarCells, progress_.bytes * kBarCells / progress_.wholeBytes);
        line += "  [" + std::string(static_cast<size_t>(filled), '#') +
                std::string(static_cast<size_t>(kBarCells - filled), '-') + "]  " +
                Bytes(progress_.bytes) + "/" + Bytes(progress_.wholeBytes);
      } else {
        line += "  " + Bytes(progress_.bytes);
      }
    } else {
      line += "  " + status_;
    }
    const std::string text = "\r" + line + "\x1b[K";
    WriteText(stderr, text);
  }

  const Text address_;
  const std::string prefix_;
  const bool live_;
  const UiLanguage language_;
  std::mutex mutex_;
  std::string status_;
  Progress progress_;
  bool haveProgress_ = false;
};

struct NoteOutcome {
  std::string address;
  std::string noteId;
  std::string type;
  DownloadSummary summary;
  JobReason reason = JobReason::kNone;
  std::string status;
  bool ok = false;
};

DownloadSettings SettingsOf(const CommandLineOptions& options) {
  DownloadSettings settings;
  settings.imageFolder = options.outputFolder;
  settings.proxy = TextFromUtf8(options.proxy);
  settings.cookies = TextFromUtf8(options.cookies);
  settings.timeoutSeconds = options.timeoutSeconds;
  settings.infoFiles = options.infoFiles;
  settings.nameTemplate = options.nameTemplate;
  settings.folders = options.folders;
  settings.alreadySaved = options.alreadySaved;
  settings.items = options.items;
  settings.fileTimes = options.fileTimes;
  settings.recordPlace = options.recordPlace;
  settings.recordFile = options.recordFile;
  if (options.recordPlace != RecordPlace::kNone) {
    // One record for every note of the run. One that cannot be opened now is tried again by
    // each note, which then warns that it could not be written.
    OpenedRecord opened = OpenSavedRecord(
        options.recordPlace == RecordPlace::kFile ? options.recordFile : DefaultSavedRecordPath());
    settings.openRecord = std::move(opened.record);
  }
  settings.userAgent = options.userAgent;
  settings.streamPreference = options.streamPreference;
  return settings;
}

// Only the site's notes and short links are fetched: anything else is refused by name.
bool IsNoteAddress(const PastedAddress& pasted) {
  return pasted.kind == PastedKind::kNotePage || pasted.kind == PastedKind::kShortLink;
}

// The page of a note fetched on a thread of its own, while the note before it saves its items.
class PageAhead {
 public:
  // Starts fetching; when no thread can be started, nothing is (the page is fetched in turn).
  void Start(const PastedAddress& pasted, const DownloadSettings& settings) {
    try {
      page_ = std::async(std::launch::async, [address = pasted.address, settings] {
        return FetchNotePage(address, settings);
      });
      address_ = pasted.address;
    } catch (const std::system_error&) {
      page_ = {};
    }
  }
  // The page of address when its fetch was started; false otherwise.
  bool Take(const std::string& address, NotePage* page) {
    if (!page_.valid() || address != address_) return false;
    *page = page_.get();
    return true;
  }

 private:
  std::string address_;
  std::future<NotePage> page_;
};

// Starts fetching the next input's page when it is a note that will need its page.
void StartNext(const DownloadSettings& settings, PageAhead& ahead, const std::string* next) {
  if (next == nullptr) return;
  const PastedAddress nextPasted = ReadPastedText(*next);
  if (IsNoteAddress(nextPasted) && !SkippedBeforePage(nextPasted.address, settings)) {
    ahead.Start(nextPasted, settings);
  }
}

// Runs one note; with next given, its page is fetched while this note's items download.
NoteOutcome RunNote(const std::string& input, const DownloadSettings& settings,
                    const std::string& prefix, bool live, UiLanguage language, PageAhead& ahead,
                    const std::string* next) {
  NoteOutcome outcome;
  const PastedAddress pasted = ReadPastedText(input);
  outcome.address = pasted.address;
  if (!IsNoteAddress(pasted)) {
    const bool sitePage = pasted.kind == PastedKind::kSitePage;
    outcome.reason = sitePage ? JobReason::kNotANote : JobReason::kNotTheSite;
    // In the job's words (Chinese), as --json gives every status.
    outcome.status =
        ReasonText(sitePage ? "not_a_note_page" : "not_the_site", UiLanguage::kChinese);
    return outcome;
  }
  NoteProgress window(pasted.address, prefix, live, language);
  // The page is asked for only when the job needs it (not for a note skip-saved skips by the
  // id its address names), and the next note's fetch starts once this note's page is there.
  bool pageAsked = false;
  outcome.summary = SaveNote(window, settings, pasted.address, [&] {
    pageAsked = true;
    NotePage page;
    if (!ahead.Take(pasted.address, &page)) {
      window.SetStatusPart(1, StatusFetchingPage());
      page = FetchNotePage(pasted.address, settings);
    }
    StartNext(settings, ahead, next);
    return page;
  });
  if (!pageAsked) StartNext(settings, ahead, next);
  const DownloadSummary& summary = outcome.summary;
  if (!summary.address.empty()) outcome.address = summary.address;
  outcome.noteId = !summary.noteId.empty() ? summary.noteId : NoteIdOfAddress(outcome.address);
  outcome.type = summary.noteType;
  outcome.reason = summary.reason;
  outcome.status = TextToUtf8(summary.status);
  outcome.ok = IsSuccess(summary.reason);
  return outcome;
}

// Every file a note saved: its media in order, then its info files.
std::vector<std::filesystem::path> SavedFiles(const DownloadSummary& summary) {
  std::vector<std::filesystem::path> files = summary.files;
  files.insert(files.end(), summary.infoFiles.begin(), summary.infoFiles.end());
  return files;
}

std::string JsonLine(const std::string& input, const NoteOutcome& outcome) {
  nlohmann::ordered_json files = nlohmann::ordered_json::array();
  for (const std::filesystem::path& file : outcome.summary.files) files.push_back(JsonPath(file));
  nlohmann::ordered_json infoFiles = nlohmann::ordered_json::array();
  for (const std::filesystem::path& file : outcome.summary.infoFiles) {
    infoFiles.push_back(JsonPath(file));
  }
  nlohmann::ordered_json warnings = nlohmann::ordered_json::array();
  for (const JobWarning& warning : outcome.summary.warnings) {
    warnings.push_back({{"warning", WarningName(warning.kind)}, {"detail", warning.detail}});
  }
  const nlohmann::ordered_json object = {
      {"input", input},
      {"address", outcome.address},
      {"note_id", outcome.noteId},
      {"type", outcome.type},
      {"found", outcome.summary.found},
      {"saved", outcome.summary.saved},
      {"failed", outcome.summary.failed},
      {"motions_failed", outcome.summary.motionsFailed},
      {"files", files},
      {"info_files", infoFiles},
      {"status", outcome.status},
      {"reason", ReasonName(outcome.reason)},
      {"warnings", warnings},
      {"ok", outcome.ok},
  };
  // Bytes that are no UTF-8 (a file name, an input line) must not stop the run.
  return object.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

int UsageError(const std::string& message) {
  WriteText(stderr, "quorvane: " + message + "\n" + UsageLine() + "\n");
  return 2;
}

}  // namespace

int CommandLineMain(int argc, char** argv) {
  PrepareStandardStreams();
  const std::vector<std::string> arguments = ArgumentsInUtf8(argc, argv);
  if (arguments.empty()) {
#if defined(_WIN32)
    WriteText(stderr,
              "quorvane: give it addresses to save (quorvane --help), or start it without "
              "arguments for the window.\n" +
                  UsageLine() + "\n");
    return 2;
#else
    WriteText(stderr,
              "quorvane: no display to open the window on: run it under a virtual one, e.g. "
              "'xvfb-run -a quorvane', or give it addresses to save (quorvane --help).\n");
    return 1;
#endif
  }
  const CommandLineParse parsed =
      ParseCommandLine(arguments, EnvironmentVariable("QUORVANE_COOKIE").value_or(""));
  if (!parsed.ok) return UsageError(parsed.error);
  CommandLineOptions options = parsed.options;
  if (options.action == CommandLineOptions::Action::kHelp) {
    WriteText(stdout, HelpText());
    return 0;
  }
  if (options.action == CommandLineOptions::Action::kVersion) {
    WriteText(stdout, VersionText());
    return 0;
  }

  // The settings the window keeps fill what the options leave unset. Their cookie is never
  // written anywhere from here.
  if (options.config != CommandLineOptions::Config::kNone) {
    const bool named = options.config == CommandLineOptions::Config::kNamed;
    const std::filesystem::path file =
        named ? std::filesystem::path(options.configFile) : DefaultSettingsFile();
    Settings settings;
    const SettingsRead read =
        file.empty() ? SettingsRead::kMissing : ReadSettingsFile(file, &settings);
    if (named && read != SettingsRead::kRead) {
      return UsageError("cannot read the settings file " + Utf8OfPath(file));
    }
    if (read == SettingsRead::kUnreadable) {
      WriteText(stderr, "quorvane: cannot read the settings file " + Utf8OfPath(file) +
                            "; going on without it\n");
    }
    FillFromSettings(settings, &options);
  }

  std::vector<std::string> inputs = options.addresses;
  if (!options.inputFile.empty()) {
    std::string text;
    std::string error;
    if (!ReadWholeInput(options.inputFile, &text, &error)) return UsageError(error);
    for (std::string& line : ReadInputLines(text)) inputs.push_back(std::move(line));
  }

  // Before any thread: the allocator's policy and the HTTP library's process-wide set-up.
  KeepFreedMemoryForReuse();
  InitializeWebAccess();
  ApplyTestHooks();

  std::error_code madeError;
  std::filesystem::create_directories(options.outputFolder, madeError);
  if (madeError || !std::filesystem::is_directory(options.outputFolder, madeError)) {
    WriteText(stderr, "quorvane: cannot make the folder " + Utf8OfPath(options.outputFolder) +
                          ": " + (madeError ? madeError.message() : "something else has its name") +
                          "\n");
    return 1;
  }

  const bool live = !options.quiet && StandardErrorRedraws();
  const UiLanguage language = LanguageOfEnvironment();
  const std::string count = std::to_string(inputs.size());
  const DownloadSettings settings = SettingsOf(options);
  PageAhead ahead;
  bool allOk = true;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string prefix = "note " + std::to_string(i + 1) + "/" + count;
    const std::string* next = i + 1 < inputs.size() ? &inputs[i + 1] : nullptr;
    const NoteOutcome outcome = RunNote(inputs[i], settings, prefix, live, language, ahead, next);
    allOk = allOk && outcome.ok;

    // The outcome line first: it ends the note's progress line on the terminal, which the
    // results would otherwise continue when both streams show on the same terminal.
    const std::vector<std::filesystem::path> saved = SavedFiles(outcome.summary);
    if (!options.quiet || !outcome.ok) {
      const size_t files = saved.size();
      const std::string line = prefix + "  " + StatusInLanguage(outcome.status, language) + "  " +
                               std::to_string(files) + (files == 1 ? " file  " : " files  ") +
                               OnOneLine(outcome.address);
      const std::string text = (live ? "\r" + line + "\x1b[K" : line) + "\n";
      WriteText(stderr, text);
    }
    // Warnings stay even with --quiet: something the user asked for was not done.
    for (const JobWarning& warning : outcome.summary.warnings) {
      const std::string line = prefix + "  warning: " + std::string(WarningName(warning.kind)) +
                               ": " + OnOneLine(warning.detail) + "\n";
      WriteText(stderr, line);
    }
    if (options.json) {
      WriteText(stdout, JsonLine(inputs[i], outcome));
    } else {
      std::string listed;
      for (const std::filesystem::path& file : saved) {
        listed += ListedPath(file) + "\n";
      }
      WriteText(stdout, listed);
    }
  }
  return allOk ? 0 : 1;
}

}  // namespace quorvane
