// The files service of the tool: where the program lives, the image folder beside it, and
// saving a picture so that a name is never taken twice and no partial file is ever visible.
// Paths are native (std::filesystem::path): on Linux the bytes the system uses, on Windows
// UTF-16, so a run directory with characters outside code page 936 works; the folder name
// "小红书" is stored in UTF-8 on Linux. image_files_linux.cpp and image_files_windows.cpp
// implement it with the same guarantees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace quorvane {

// The directory that holds the program file, from the running program's own path (on Linux
// /proc/self/exe, on Windows GetModuleFileNameW), without a trailing separator. Empty when it
// cannot be found out.
std::filesystem::path RunDirectory();

// runDirectory / "小红书".
std::filesystem::path ImageFolder(const std::filesystem::path& runDirectory);

// Where the pictures go. runDirectory / "小红书" when that folder exists or can be made there
// (one level) and this process may write into it: the program carried around with its
// pictures beside it. Otherwise (an installed program, say under /usr/bin) picturesFolder /
// "小红书", which is not made here: MakeFolderWithParents makes it when it is first needed.
// An empty runDirectory is never usable; an empty picturesFolder leaves the folder beside the
// program as the answer, where saves will then fail.
std::filesystem::path ChooseImageFolder(const std::filesystem::path& runDirectory,
                                        const std::filesystem::path& picturesFolder);

#if defined(_WIN32)
// The user's Pictures folder as Windows names it (SHGetKnownFolderPath), the picturesFolder
// ChooseImageFolder takes there; empty when the system names none. (On Linux the window asks
// the desktop for it.)
std::filesystem::path SystemPicturesFolder();

// Whether this program is the copy the installer put in place: the installer records its path
// under HKEY_CURRENT_USER\Software\Tessavel\Quorvane, value "Program". That copy lives in the
// user's programs folder, which the user may write but never looks into: its pictures go to the
// Pictures folder (ChooseImageFolder with no run directory), not beside it.
bool IsInstalledProgram();
#endif

// Makes the directory and any missing parents. True when it is a directory afterwards.
bool MakeFolderWithParents(const std::filesystem::path& directory);

// Makes one directory level (the parent must exist). True when it was made; false when it
// exists already or cannot be made. Callers may ignore the result.
bool MakeDirectory(const std::filesystem::path& directory);

enum class SaveOutcome {
  kSaved,      // the file holds exactly the bytes
  kNameTaken,  // something already has that name; it was left untouched and nothing was written
  kFailed,     // nothing was written (folder missing, not writable, disk full, ...)
};

// Writes bytes to a new file at path. The bytes go to an unnamed (or, where the file system
// refuses unnamed files, and always on Windows, a hidden temporary) file in the same folder
// first, which gets the name only once complete and only if nothing has it: an existing file is
// never replaced. If the process ends mid-write, no file of that name appears.
SaveOutcome SaveNewFile(const std::filesystem::path& path, std::string_view bytes);

// Why a write into the image folder failed.
enum class FileError {
  kNone,
  kDiskFull,     // no space left, or the quota is used up
  kNotWritable,  // the folder is missing, read-only, or the user may not write there
  kOther,
};

// SaveNewFile, also telling why a save failed (kNone unless the outcome is kFailed).
SaveOutcome SaveNewFile(const std::filesystem::path& path, std::string_view bytes,
                        FileError* error);

// A file being written into a folder piece by piece, visible under a name only once Publish
// links it there. It is unnamed (O_TMPFILE) where the file system allows; elsewhere (and on
// Windows) a hidden ".quorvane-XXXXXX" file that RemoveTemporaryFiles() removes on the way out
// and the destructor removes otherwise. Written pieces gather in memory up to 64 KiB and go to the
// file in whole pages (a network piece's odd length would have the kernel zero the rest of each
// page first); Publish writes what is left. Not thread-safe; one writer at a time.
class PendingFile {
 public:
  // Opens a new pending file in folder; nullptr with *error set when the folder cannot take one.
  static std::unique_ptr<PendingFile> Create(const std::filesystem::path& folder, FileError* error);
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  // Appends bytes. False on failure (here or when gathered bytes were written out), with
  // Error() telling why; the file is then unusable.
  bool Write(std::string_view bytes);
  // Back to an empty file (a transfer that starts over).
  bool Truncate();
  int64_t Size() const { return size_; }
  // Up to the first 32 bytes written, for telling the file type.
  std::string_view FirstBytes() const { return firstBytes_; }
  FileError Error() const { return error_; }

  // Writes out the gathered bytes, then links the complete file at path (in the folder it was
  // made in), never replacing anything.
  // May be called again for another name while the object lives: each call adds a name. (On
  // Windows the first call moves the hidden file to its name; a later one makes the new name
  // a hard link of the first, or where the file system has none, a copy made complete under a
  // hidden name first.)
  SaveOutcome Publish(const std::filesystem::path& path);

 private:
  PendingFile() = default;
  // errorNumber: the system's (errno on Linux, GetLastError() on Windows).
  bool Fail(int errorNumber);
  bool WriteGathered();
  // The system's part (image_files_linux.cpp, image_files_windows.cpp): appends bytes to the
  // file, and empties it; false with the error set when that fails. pending_file.cpp gathers.
  bool WriteOut(std::string_view bytes);
  bool EmptyOnDisk();

  static constexpr size_t kGatheredBytes = 64 * 1024;
  static constexpr size_t kPageBytes = 4096;

#if defined(_WIN32)
  void* handle_ = nullptr;               // the open hidden file (a HANDLE)
  std::filesystem::path publishedPath_;  // its first name once published; empty before
#else
  int fd_ = -1;
#endif
  std::filesystem::path folder_;
  std::filesystem::path temporaryPath_;  // empty for an unnamed file
  int64_t size_ = 0;                     // written and gathered
  std::string gathered_;                 // the end of the file, not yet written
  std::string firstBytes_;
  FileError error_ = FileError::kNone;
};

// Removes every hidden temporary file of this process that is still being written (the
// fallback of file systems without unnamed files). For the exit path, which ends the process
// without running destructors; workers may still be running. From then on no new hidden file
// is made in this process: a save that would need one fails.
void RemoveTemporaryFiles();

}  // namespace quorvane
