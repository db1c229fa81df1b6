// The parts of the files service that are the same on every system: the image folder's name,
// making folders, and PendingFile's gathering of written pieces. The system's own parts are in
// image_files_linux.cpp and image_files_windows.cpp (WriteOut and EmptyOnDisk among them).
#include "quorvane/job/image_files.h"

#include <system_error>

namespace quorvane {

std::filesystem::path ImageFolder(const std::filesystem::path& runDirectory) {
  return runDirectory / std::filesystem::path(u8"小红书");
}

bool MakeFolderWithParents(const std::filesystem::path& directory) {
  if (directory.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  return std::filesystem::is_directory(directory, error);
}

SaveOutcome SaveNewFile(const std::filesystem::path& path, std::string_view bytes) {
  return SaveNewFile(path, bytes, nullptr);
}

bool PendingFile::Write(std::string_view bytes) {
  if (error_ != FileError::kNone) return false;
  if (firstBytes_.size() < 32) {
    firstBytes_.append(bytes.substr(0, 32 - firstBytes_.size()));
  }
  gathered_.append(bytes);
  size_ += static_cast<int64_t>(bytes.size());
  if (gathered_.size() < kGatheredBytes) return true;
  // Whole pages out, the rest kept for the next piece.
  const size_t whole = gathered_.size() / kPageBytes * kPageBytes;
  if (!WriteOut(std::string_view(gathered_).substr(0, whole))) return false;
  gathered_.erase(0, whole);
  return true;
}

bool PendingFile::WriteGathered() {
  if (error_ != FileError::kNone) return false;
  if (!WriteOut(gathered_)) return false;
  // The buffer's memory goes too: a finished file may wait a while for its turn.
  std::string().swap(gathered_);
  return true;
}

bool PendingFile::Truncate() {
  if (error_ != FileError::kNone) return false;
  const bool onDisk = size_ > static_cast<int64_t>(gathered_.size());
  gathered_.clear();
  size_ = 0;
  firstBytes_.clear();
  // A file with nothing on disk is left alone: on ext4 a truncation to zero marks the file for
  // a flush of all its delayed blocks when it is closed, in the closing thread (some 100 ms for
  // 256 MiB).
  return !onDisk || EmptyOnDisk();
}

}  // namespace quorvane
