/*
 * Converts between Settings and the key/value entries of the settings file, and works out where
 * that file lives. Enum fields are written as fixed words through the Words tables and read back
 * through the same tables; an absent or unknown word keeps the field's default. Text fields read
 * as empty when their key is absent. WithSettings merges the converted entries into entries read
 * from an existing file, so keys that Settings does not know survive a save.
 */
#include "quorvane/settings/settings.h"

#include <array>
#include <utility>

namespace quorvane {
namespace {

// An enum's words in the file, in the order of its values.
template <typename Enum, size_t N>
struct Words {
  // Pairs each enum value with its word. The first row's word is also what Of writes for a value
  // that no row names.
  std::array<std::pair<Enum, std::string_view>, N> rows;

  std::string Of(Enum value) const {
    for (const auto& [each, word] : rows) {
      if (each == value) return std::string(word);
    }
    return std::string(rows[0].second);
  }
  // A null word means the key is absent. That case and any word not in the table both give
  // fallback, and the comparison is exact, so "True" does not match "true".
  Enum From(const std::string* word, Enum fallback) const {
    if (word == nullptr) return fallback;
    for (const auto& [each, known] : rows) {
      if (known == *word) return each;
    }
    return fallback;
  }
};

constexpr Words<VideoChoice, 2> kVideoWords{
    {{{VideoChoice::kBest, "best"}, {VideoChoice::kPreferH264, "prefer-h264"}}}};
constexpr Words<ClipboardWatch, 2> kClipboardWords{
    {{{ClipboardWatch::kOff, "false"}, {ClipboardWatch::kOn, "true"}}}};
constexpr Words<NoteInfo, 2> kInfoWords{{{{NoteInfo::kOff, "false"}, {NoteInfo::kOn, "true"}}}};
constexpr Words<NoteFolders, 4> kFolderWords{{{{NoteFolders::kNone, "none"},
                                               {NoteFolders::kAuthor, "author"},
                                               {NoteFolders::kNote, "note"},
                                               {NoteFolders::kAuthorNote, "author/note"}}}};
constexpr Words<SkipSaved, 2> kSkipWords{{{{SkipSaved::kOff, "false"}, {SkipSaved::kOn, "true"}}}};
constexpr Words<FileTimes, 2> kTimeWords{
    {{{FileTimes::kSaved, "saved"}, {FileTimes::kPublish, "publish"}}}};

// An absent key reads as empty text, not as a failure.
std::string TextOf(const IniEntries& entries, std::string_view key) {
  const std::string* value = FindIniValue(entries, key);
  return value != nullptr ? *value : std::string();
}

}  // namespace

// One entry per setting, in this order; WithSettings appends any missing keys in the same order.
IniEntries EntriesOfSettings(const Settings& settings) {
  return {
      {"cookie", settings.cookie},
      {"folder", settings.folder},
      {"proxy", settings.proxy},
      {"user_agent", settings.userAgent},
      {"video", kVideoWords.Of(settings.video)},
      {"clipboard_watch", kClipboardWords.Of(settings.clipboard)},
      {"note/info", kInfoWords.Of(settings.info)},
      {"note/name", settings.nameTemplate},
      {"note/folders", kFolderWords.Of(settings.folders)},
      {"note/skip_saved", kSkipWords.Of(settings.skipSaved)},
      {"note/mtime", kTimeWords.Of(settings.fileTimes)},
  };
}

// Starts from a default Settings, and each enum read passes the field's current default as its
// fallback.
Settings SettingsOfEntries(const IniEntries& entries) {
  Settings settings;
  settings.cookie = TextOf(entries, "cookie");
  settings.folder = TextOf(entries, "folder");
  settings.proxy = TextOf(entries, "proxy");
  settings.userAgent = TextOf(entries, "user_agent");
  settings.video = kVideoWords.From(FindIniValue(entries, "video"), settings.video);
  settings.clipboard =
      kClipboardWords.From(FindIniValue(entries, "clipboard_watch"), settings.clipboard);
  settings.info = kInfoWords.From(FindIniValue(entries, "note/info"), settings.info);
  settings.nameTemplate = TextOf(entries, "note/name");
  settings.folders = kFolderWords.From(FindIniValue(entries, "note/folders"), settings.folders);
  settings.skipSaved =
      kSkipWords.From(FindIniValue(entries, "note/skip_saved"), settings.skipSaved);
  settings.fileTimes = kTimeWords.From(FindIniValue(entries, "note/mtime"), settings.fileTimes);
  return settings;
}

// Every entry with a matching key is overwritten, so duplicate keys in the old file all take the
// new value. Keys not yet present are appended at the end, and unrelated keys keep their place.
IniEntries WithSettings(IniEntries entries, const Settings& settings) {
  for (auto& [key, value] : EntriesOfSettings(settings)) {
    bool replaced = false;
    for (auto& entry : entries) {
      if (entry.first == key) {
        entry.second = value;
        replaced = true;
      }
    }
    if (!replaced) entries.emplace_back(key, value);
  }
  return entries;
}

std::filesystem::path SettingsFilePath(std::string_view xdgConfigHome, std::string_view home) {
  const std::filesystem::path relative = std::filesystem::path("quorvane") / "quorvane.conf";
  // Only an absolute XDG_CONFIG_HOME counts. For example, "/x" gives /x/quorvane/quorvane.conf,
  // while a relative "cfg" falls through to HOME's .config folder.
  if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/') {
    return std::filesystem::path(xdgConfigHome) / relative;
  }
  if (!home.empty() && home.front() == '/') {
    return std::filesystem::path(home) / ".config" / relative;
  }
  // If neither root is absolute, the path is empty.
  return {};
}

std::filesystem::path WindowsSettingsFilePath(const std::filesystem::path& appData) {
  // A relative or empty APPDATA gives an empty path instead of one resolved against the working
  // folder.
  if (!appData.is_absolute()) return {};
  return appData / "quorvane" / "quorvane.ini";
}

}  // namespace quorvane
