// The settings file on Linux: POSIX calls, so that the modes are set as the file is made.
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "quorvane/settings/settings.h"

namespace quorvane {
namespace {

// Owner read/write only. Open's mode is masked by the umask and is not applied to a file that
// already exists, so fchmod sets the mode again afterwards.
constexpr mode_t kFileMode = 0600;
constexpr mode_t kFolderMode = 0700;

// Makes the folder and its missing parents, each with mode 0700 (parents that exist are left
// as they are).
bool MakePrivateFolder(const std::filesystem::path& folder) {
  // An empty path fails. The recursion reaches an empty path when a relative path's first
  // component is also missing.
  if (folder.empty()) return false;
  struct stat status {};
  // An existing path is accepted only if it is a folder, and its mode is left unchanged.
  if (::stat(folder.c_str(), &status) == 0) return S_ISDIR(status.st_mode);
  const std::filesystem::path parent = folder.parent_path();
  if (parent != folder && !MakePrivateFolder(parent)) return false;
  // EEXIST is accepted because another process may create the folder between the stat and the
  // mkdir.
  return ::mkdir(folder.c_str(), kFolderMode) == 0 || errno == EEXIST;
}

bool ReadWhole(int fd, std::string* text) {
  char buffer[16384];
  for (;;) {
    // Reads until end of file and retries a read interrupted by a signal. Any other error fails,
    // leaving in text only what was read before it.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text->append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      return true;
    } else if (errno != EINTR) {
      return false;
    }
  }
}

bool WriteWhole(int fd, std::string_view text) {
  while (!text.empty()) {
    // A write may take fewer bytes than asked; the rest goes out in later rounds, and EINTR
    // retries.
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put > 0) {
      text.remove_prefix(static_cast<size_t>(put));
    } else if (put < 0 && errno != EINTR) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::filesystem::path DefaultSettingsFile() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset, and the home folder from the password database is used in its
  // place.
  std::string homeFolder = home != nullptr ? home : "";
  if (homeFolder.empty()) {
    const passwd* user = ::getpwuid(::getuid());
    if (user != nullptr && user->pw_dir != nullptr) homeFolder = user->pw_dir;
  }
  return SettingsFilePath(config != nullptr ? config : "", homeFolder);
}

SettingsRead ReadSettingsFile(const std::filesystem::path& file, Settings* settings) {
  *settings = Settings();
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  // Only a file that does not exist counts as missing; any other open error, such as a permission
  // error, is unreadable.
  if (fd < 0) return errno == ENOENT ? SettingsRead::kMissing : SettingsRead::kUnreadable;
  std::string text;
  const bool read = ReadWhole(fd, &text);
  ::close(fd);
  if (!read) return SettingsRead::kUnreadable;
  *settings = SettingsOfEntries(ReadIniText(text));
  return SettingsRead::kRead;
}

bool PrepareSettingsFile(const std::filesystem::path& file) {
  if (!MakePrivateFolder(file.parent_path())) return false;
  // O_NOFOLLOW refuses a symbolic link as the last component. Without O_TRUNC an existing file
  // keeps its content, and fchmod narrows its mode to 0600.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return false;
  const bool private_ = ::fchmod(fd, kFileMode) == 0;
  ::close(fd);
  return private_;
}

bool WriteSettingsFile(const std::filesystem::path& file, const Settings& settings) {
  if (!MakePrivateFolder(file.parent_path())) return false;
  // What the file holds besides these settings stays.
  IniEntries entries;
  // A missing file starts from no entries. A file that exists but cannot be read stops the write,
  // so its other keys are not lost.
  if (const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
    std::string text;
    const bool read = ReadWhole(fd, &text);
    ::close(fd);
    if (!read) return false;
    entries = ReadIniText(text);
  }
  entries = WithSettings(std::move(entries), settings);
  const std::string text = WriteIniText(entries);

  std::filesystem::path temporary = file;
  // The temporary file sits beside the target and carries the process id so two processes do not
  // share it. A rename within one folder replaces the file in one step, so readers see either the
  // old file or the new one, whole.
  temporary += ".new-" + std::to_string(::getpid());
  const int fd =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, kFileMode);
  if (fd < 0) return false;
  // fsync runs before the rename, so the content is on disk before it takes the file's name. A
  // failing close also fails the write.
  bool written = ::fchmod(fd, kFileMode) == 0 && WriteWhole(fd, text) && ::fsync(fd) == 0;
  written = ::close(fd) == 0 && written;
  if (written && ::rename(temporary.c_str(), file.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace quorvane
