// Linux files service: /proc/self/exe for the run directory, mkdir for the folder, and
// O_TMPFILE + linkat for new files (a link fails with EEXIST instead of replacing, and an
// unnamed file vanishes by itself when the process ends mid-write).
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <set>
#include <string>
#include <system_error>

#include "image_files_linux.h"
#include "quorvane/job/image_files.h"

namespace quorvane {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

FileError ErrorOf(int errorNumber) {
  switch (errorNumber) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return FileError::kDiskFull;
    case EACCES:
    case EPERM:
    case EROFS:
    case ENOENT:
    case ENOTDIR:
      return FileError::kNotWritable;
    default:
      return FileError::kOther;
  }
}

std::mutex& TemporaryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::set<std::string>& TemporaryFiles() {
  static std::set<std::string> files;
  return files;
}
// Set by RemoveTemporaryFiles: the process is ending, so no new hidden file may appear after
// the sweep (a worker still running would leave it behind). Guarded by TemporaryMutex().
bool& TemporariesClosed() {
  static bool closed = false;
  return closed;
}

// mkostemp for a hidden temporary, registered for the exit path; -1 once the sweep has run.
int MakeTemporary(std::string& pathTemplate) {
  if (TemporariesClosed()) {
    errno = EINTR;  // no file error of the folder's own: the process is on its way out
    return -1;
  }
  const int fd = ::mkostemp(pathTemplate.data(), O_CLOEXEC);
  if (fd >= 0) TemporaryFiles().insert(pathTemplate);
  return fd;
}

std::mutex& ObserverMutex() {
  static std::mutex mutex;
  return mutex;
}
std::function<void(const std::filesystem::path&)>& AfterPublish() {
  static std::function<void(const std::filesystem::path&)> observer;
  return observer;
}

void TellAfterPublish(const std::filesystem::path& path) {
  std::function<void(const std::filesystem::path&)> observer;
  {
    std::lock_guard<std::mutex> lock(ObserverMutex());
    observer = AfterPublish();
  }
  if (observer) observer(path);
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
  const std::filesystem::path folder = path.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

std::filesystem::path RunDirectory() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path();
}

bool MakeDirectory(const std::filesystem::path& directory) {
  return !directory.empty() && ::mkdir(directory.c_str(), 0777) == 0;
}

std::filesystem::path ChooseImageFolder(const std::filesystem::path& runDirectory,
                                        const std::filesystem::path& picturesFolder) {
  const std::filesystem::path beside = ImageFolder(runDirectory);
  if (!runDirectory.empty()) {
    MakeDirectory(beside);
    std::error_code error;
    // Writable for this process's effective ids; a read-only file system says so here too.
    if (std::filesystem::is_directory(beside, error) &&
        ::faccessat(AT_FDCWD, beside.c_str(), W_OK | X_OK, AT_EACCESS) == 0) {
      return beside;
    }
  }
  return picturesFolder.empty() ? beside : ImageFolder(picturesFolder);
}

namespace {

// Links an open file in under path, never replacing anything; 0, or the errno of the failure.
int LinkDescriptor(int fd, const std::filesystem::path& path) {
  const std::string procLink = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, procLink.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return 0;
  if (errno == ENOENT && ::access("/proc/self/fd", F_OK) != 0) {
    // No /proc: link the descriptor itself (needs CAP_DAC_READ_SEARCH).
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
  }
  return errno;
}

// The outcome of a link or rename that refuses a taken name: 0 saved, EEXIST taken.
linux_files::SaveResult ResultOfNaming(int errorNumber) {
  if (errorNumber == 0) return {SaveOutcome::kSaved, FileError::kNone};
  if (errorNumber == EEXIST) return {SaveOutcome::kNameTaken, FileError::kNone};
  return {SaveOutcome::kFailed, ErrorOf(errorNumber)};
}

}  // namespace

namespace linux_files {

UnnamedFile OpenUnnamedFile(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0644);
  if (fd >= 0) return {UnnamedFile::State::kOpen, fd, FileError::kNone};
  // Kernels or file systems without unnamed files answer with one of these.
  if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) {
    return {UnnamedFile::State::kUnsupported, -1, FileError::kNone};
  }
  return {UnnamedFile::State::kFailed, -1, ErrorOf(errno)};
}

std::optional<SaveResult> SaveThroughUnnamedFile(const std::filesystem::path& path,
                                                 std::string_view bytes) {
  const UnnamedFile file = OpenUnnamedFile(FolderOf(path));
  if (file.state == UnnamedFile::State::kUnsupported) return std::nullopt;
  if (file.state == UnnamedFile::State::kFailed)
    return SaveResult{SaveOutcome::kFailed, file.error};
  const SaveResult result = WriteAll(file.fd, bytes)
                                ? ResultOfNaming(LinkDescriptor(file.fd, path))
                                : SaveResult{SaveOutcome::kFailed, ErrorOf(errno)};
  ::close(file.fd);  // an unlinked unnamed file is freed here
  return result;
}

SaveResult SaveThroughNamedTemporary(const std::filesystem::path& path, std::string_view bytes) {
  std::string temporary = (FolderOf(path) / ("." + path.filename().string() + ".XXXXXX")).string();
  int fd;
  {
    // Known to the exit path, which removes it should the process end mid-write.
    std::lock_guard<std::mutex> lock(TemporaryMutex());
    fd = MakeTemporary(temporary);
    if (fd < 0) return {SaveOutcome::kFailed, ErrorOf(errno)};
  }
  const bool written = WriteAll(fd, bytes) && ::fchmod(fd, 0644) == 0;
  int failure = written ? 0 : errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  SaveResult result{SaveOutcome::kFailed, ErrorOf(failure)};
  bool renamed = false;
  if (failure == 0) {
    bool linkedInstead = false;
    int moved = ::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
    if (moved != 0 && errno == EINVAL) {
      // A file system without the no-replace rename: a hard link also refuses a taken name.
      moved = ::link(temporary.c_str(), path.c_str());
      linkedInstead = true;
    }
    result = ResultOfNaming(moved == 0 ? 0 : errno);
    renamed = moved == 0 && !linkedInstead;
  }
  std::lock_guard<std::mutex> lock(TemporaryMutex());
  if (!renamed) ::unlink(temporary.c_str());
  TemporaryFiles().erase(temporary);
  return result;
}

void SetAfterPublishForTesting(std::function<void(const std::filesystem::path&)> observer) {
  std::lock_guard<std::mutex> lock(ObserverMutex());
  AfterPublish() = std::move(observer);
}

}  // namespace linux_files

SaveOutcome SaveNewFile(const std::filesystem::path& path, std::string_view bytes,
                        FileError* error) {
  linux_files::SaveResult result{SaveOutcome::kFailed, FileError::kNotWritable};
  if (!path.empty() && path.has_filename()) {  // else no usable path: as a missing folder
    const std::optional<linux_files::SaveResult> unnamed =
        linux_files::SaveThroughUnnamedFile(path, bytes);
    result = unnamed ? *unnamed : linux_files::SaveThroughNamedTemporary(path, bytes);
  }
  if (error != nullptr)
    *error = result.outcome == SaveOutcome::kFailed ? result.error : FileError::kNone;
  return result.outcome;
}

}  // namespace quorvane

// ---- pending files --------------------------------------------------------------------------

namespace quorvane {

std::unique_ptr<PendingFile> PendingFile::Create(const std::filesystem::path& folder,
                                                 FileError* error) {
  std::unique_ptr<PendingFile> file(new PendingFile());
  file->folder_ = folder.empty() ? std::filesystem::path(".") : folder;
  const linux_files::UnnamedFile unnamed = linux_files::OpenUnnamedFile(file->folder_);
  file->fd_ = unnamed.fd;
  FileError failure = unnamed.error;
  if (unnamed.state == linux_files::UnnamedFile::State::kUnsupported) {
    // The file system refuses unnamed files: a hidden named one, known to the exit path.
    std::string temporary = (file->folder_ / ".quorvane-XXXXXX").string();
    std::lock_guard<std::mutex> lock(TemporaryMutex());
    file->fd_ = MakeTemporary(temporary);
    if (file->fd_ >= 0) {
      ::fchmod(file->fd_, 0644);
      file->temporaryPath_ = temporary;
    } else {
      failure = ErrorOf(errno);
    }
  }
  if (file->fd_ < 0) {
    if (error != nullptr) *error = failure;
    return nullptr;
  }
  if (error != nullptr) *error = FileError::kNone;
  return file;
}

PendingFile::~PendingFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temporaryPath_.empty()) {
    std::lock_guard<std::mutex> lock(TemporaryMutex());
    ::unlink(temporaryPath_.c_str());
    TemporaryFiles().erase(temporaryPath_.string());
  }
}

bool PendingFile::Fail(int errorNumber) {
  error_ = ErrorOf(errorNumber);
  return false;
}

bool PendingFile::WriteOut(std::string_view bytes) { return WriteAll(fd_, bytes) || Fail(errno); }

bool PendingFile::EmptyOnDisk() {
  return (::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0) || Fail(errno);
}

SaveOutcome PendingFile::Publish(const std::filesystem::path& path) {
  if (error_ != FileError::kNone || path.empty() || !path.has_filename() || !WriteGathered()) {
    return SaveOutcome::kFailed;
  }
  // A hard link of the hidden temporary refuses a taken name as well and leaves the temporary
  // for a further name; the destructor removes the temporary.
  const int failure = temporaryPath_.empty()
                          ? LinkDescriptor(fd_, path)
                          : (::link(temporaryPath_.c_str(), path.c_str()) == 0 ? 0 : errno);
  const linux_files::SaveResult result = ResultOfNaming(failure);
  if (result.outcome == SaveOutcome::kSaved) TellAfterPublish(path);
  if (result.outcome == SaveOutcome::kFailed) error_ = result.error;
  return result.outcome;
}

void RemoveTemporaryFiles() {
  std::lock_guard<std::mutex> lock(TemporaryMutex());
  TemporariesClosed() = true;
  for (const std::string& path : TemporaryFiles()) ::unlink(path.c_str());
  TemporaryFiles().clear();
}

}  // namespace quorvane
