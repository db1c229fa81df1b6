// The user's settings, one set for the window and the command line, and the file that keeps
// them: an INI file in the format QSettings writes (quorvane/settings/ini_text.h), at
// $XDG_CONFIG_HOME/quorvane/quorvane.conf (~/.config/quorvane/quorvane.conf when that variable is
// unset or not an absolute path), readable and writable by the user alone (mode 0600, its folder
// 0700), since it may hold the cookie of a signed-in visitor.
//
// The keys, as QSettings names them, and their values:
//   cookie           one Cookie line (see cookie_line.h); empty: none
//   folder           where pictures go (UTF-8); empty: the default place
//   proxy            the page fetch's proxy list; empty: none
//   user_agent       the User-Agent of the site's requests; empty: the built-in browser agent
//   video            best | prefer-h264
//   clipboard_watch  true | false
//   note/info        true | false   the note's words saved beside its media
//   note/name        a file name template; empty: the random names
//   note/folders     none | author | note | author/note
//   note/skip_saved  true | false   notes saved before are skipped
//   note/mtime       saved | publish  the files' times
// A value that is not one of its key's words reads as the default; keys not named here are kept
// when this module writes the file.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "quorvane/settings/ini_text.h"

namespace quorvane {

enum class VideoChoice { kBest, kPreferH264 };
enum class ClipboardWatch { kOff, kOn };
enum class NoteInfo { kOff, kOn };
enum class NoteFolders { kNone, kAuthor, kNote, kAuthorNote };
enum class SkipSaved { kOff, kOn };
enum class FileTimes { kSaved, kPublish };

struct Settings {
  std::string cookie;
  std::string folder;
  std::string proxy;
  std::string userAgent;
  VideoChoice video = VideoChoice::kBest;
  ClipboardWatch clipboard = ClipboardWatch::kOff;
  // Saving the whole note.
  NoteInfo info = NoteInfo::kOff;
  std::string nameTemplate;
  NoteFolders folders = NoteFolders::kNone;
  SkipSaved skipSaved = SkipSaved::kOff;
  FileTimes fileTimes = FileTimes::kSaved;

  bool operator==(const Settings&) const = default;
};

// Every key above with its value, in the order listed.
IniEntries EntriesOfSettings(const Settings& settings);
// The settings the entries name; missing keys and unknown values keep the defaults.
Settings SettingsOfEntries(const IniEntries& entries);
// entries with each key of the settings set to its value (in place where the key is, else
// added at the end); entries that are not settings of this module stay as they are.
IniEntries WithSettings(IniEntries entries, const Settings& settings);

// Where the settings file is on Linux: xdgConfigHome / "quorvane/quorvane.conf" when
// xdgConfigHome is an absolute path, else home / ".config/quorvane/quorvane.conf"; empty when
// neither is usable.
std::filesystem::path SettingsFilePath(std::string_view xdgConfigHome, std::string_view home);
// Where it is on Windows: appData / "quorvane\\quorvane.ini" when appData (the user's roaming
// application data, %APPDATA%) is an absolute path, else empty.
std::filesystem::path WindowsSettingsFilePath(const std::filesystem::path& appData);
// The file of this process's user: on Linux from XDG_CONFIG_HOME and HOME (the password
// database when HOME is unset), on Windows from %APPDATA%.
std::filesystem::path DefaultSettingsFile();

enum class SettingsRead {
  kRead,        // the file was read (keys it lacks keep their defaults)
  kMissing,     // there is no such file: the defaults
  kUnreadable,  // it exists but cannot be read: the defaults
};
SettingsRead ReadSettingsFile(const std::filesystem::path& file, Settings* settings);

// Makes the file's folder (0700, with its parents) and the file itself (empty, 0600) when they
// are missing, and sets an existing file's mode to 0600 (on Windows the user's own application
// data folder keeps it from other users): done before another writer (QSettings)
// writes the file, so that a cookie is never readable by others, even for a moment. False when
// the file cannot be made or its mode set.
bool PrepareSettingsFile(const std::filesystem::path& file);

// Writes the settings into the file, keeping keys of the file that are not settings of this
// module: the whole text goes into a new file (mode 0600) beside it, which then replaces it.
// False when that cannot be done; the file is then as it was.
bool WriteSettingsFile(const std::filesystem::path& file, const Settings& settings);

}  // namespace quorvane
