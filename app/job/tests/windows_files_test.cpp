// The Windows files service, paths, environment and record place, under wine: new files under
// CJK names, names that are taken (also by a read-only file and one held open without sharing),
// names Windows reserves, a live photo's second name, the hidden temporaries gone on every way
// out, and what the system's errors mean.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <cwctype>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "image_files_windows.h"
#include "quorvane/job/environment.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/job/saved_record.h"
#include "quorvane/job/wide_text.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// A folder of the test's own with CJK characters in its name, removed at the end.
class CjkFolder {
 public:
  CjkFolder() {
    static int made = 0;
    Make(std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(++made));
  }
  // A name of the caller's: the same in a death test's child process.
  explicit CjkFolder(const std::string& name) { Make(name); }
  ~CjkFolder() {
    std::error_code ignored;
    // Read-only files first become writable again, or they cannot be removed.
    for (const auto& entry : fs::recursive_directory_iterator(path_, ignored)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  void Make(const std::string& name) {
    path_ = fs::temp_directory_path() / PathFromUtf8("quorvane-测试-" + name);
    fs::create_directories(path_);
  }

  fs::path path_;
};

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream file(path, std::ios::binary);
  file << bytes;
}

// The names in folder, in UTF-8.
std::set<std::string> NamesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    names.insert(Utf8OfPath(entry.path().filename()));
  }
  return names;
}

bool IsHidden(const fs::path& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0;
}

std::string Bytes(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + (i >> 9));
  return bytes;
}

// ---- SaveNewFile ----

TEST(WindowsFilesTest, SaveNewFileNeverReplaces) {
  const struct {
    const char* label;
    const char* name;          // UTF-8
    const char* existing;      // what has the name before; nullptr: nothing
    DWORD existingAttributes;  // of the existing file
    bool heldOpen;             // the existing file is open elsewhere without any sharing
    SaveOutcome outcome;
  } rows[] = {
      {"new CJK name", "周末的猫.jpg", nullptr, 0, false, SaveOutcome::kSaved},
      {"emoji outside the BMP", "猫😆.jpg", nullptr, 0, false, SaveOutcome::kSaved},
      {"taken", "taken.jpg", "old bytes", FILE_ATTRIBUTE_NORMAL, false, SaveOutcome::kNameTaken},
      {"taken by a read-only file", "只读.jpg", "read-only bytes", FILE_ATTRIBUTE_READONLY, false,
       SaveOutcome::kNameTaken},
      {"taken by a hidden file", "hidden.jpg", "hidden bytes", FILE_ATTRIBUTE_HIDDEN, false,
       SaveOutcome::kNameTaken},
      {"taken by a file open without sharing", "open.jpg", "open bytes", FILE_ATTRIBUTE_NORMAL,
       true, SaveOutcome::kNameTaken},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    CjkFolder folder;
    const fs::path path = folder.path() / PathFromUtf8(row.name);
    HANDLE held = INVALID_HANDLE_VALUE;
    if (row.existing != nullptr) {
      WriteFile(path, row.existing);
      ::SetFileAttributesW(path.c_str(), row.existingAttributes);
      if (row.heldOpen) {
        held = ::CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
      }
    }
    const std::string bytes = Bytes(100000, 3);
    FileError error = FileError::kOther;
    EXPECT_EQ(SaveNewFile(path, bytes, &error), row.outcome);
    EXPECT_EQ(error, FileError::kNone);
    if (held != INVALID_HANDLE_VALUE) ::CloseHandle(held);
    EXPECT_EQ(ReadFile(path), row.existing != nullptr ? std::string(row.existing) : bytes);
    if (row.existing == nullptr) EXPECT_FALSE(IsHidden(path));
    // No temporary left behind, whatever the outcome.
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{row.name});
  }
}

// A missing folder, and names Windows keeps for its devices: nothing is written anywhere, and
// SafeName's form of the same name is an ordinary file.
TEST(WindowsFilesTest, FoldersThatCannotTakeAFileAndReservedNames) {
  CjkFolder folder;
  FileError error = FileError::kNone;
  EXPECT_EQ(SaveNewFile(folder.path() / "missing" / "a.jpg", "bytes", &error),
            SaveOutcome::kFailed);
  EXPECT_EQ(error, FileError::kNotWritable);
  EXPECT_TRUE(NamesIn(folder.path()).empty());

  for (const char* reserved : {"CON", "nul.jpg", "COM1.txt", "LPT1"}) {
    SCOPED_TRACE(reserved);
    EXPECT_NE(SaveNewFile(folder.path() / PathFromUtf8(reserved), "bytes"), SaveOutcome::kSaved);
    EXPECT_TRUE(NamesIn(folder.path()).empty());
    const std::string safe = SafeName(reserved, "", "x");
    EXPECT_EQ(SaveNewFile(folder.path() / PathFromUtf8(safe), "bytes"), SaveOutcome::kSaved);
    EXPECT_EQ(ReadFile(folder.path() / PathFromUtf8(safe)), "bytes");
    fs::remove(folder.path() / PathFromUtf8(safe));
  }
}

// ---- PendingFile ----

// Pieces larger and smaller than the gathering buffer, a start over, names taken and free, and
// a live photo's second name: every name holds the bytes, no temporary stays.
TEST(WindowsFilesTest, PendingFilePublishesUnderEveryNameItIsGiven) {
  CjkFolder folder;
  WriteFile(folder.path() / "taken.heic", "someone else's");
  FileError error = FileError::kOther;
  std::unique_ptr<PendingFile> file = PendingFile::Create(folder.path(), &error);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(error, FileError::kNone);
  ASSERT_TRUE(file->Write(Bytes(300000, 1)));
  ASSERT_TRUE(file->Truncate());  // a transfer that starts over
  const std::string bytes = Bytes(70000, 5) + Bytes(3, 6) + Bytes(200001, 7);
  ASSERT_TRUE(file->Write(bytes.substr(0, 70000)));
  ASSERT_TRUE(file->Write(bytes.substr(70000, 3)));
  ASSERT_TRUE(file->Write(bytes.substr(70003)));
  EXPECT_EQ(file->Size(), static_cast<int64_t>(bytes.size()));
  // Before a name, only the hidden temporary is there.
  const std::set<std::string> before = NamesIn(folder.path());
  ASSERT_EQ(before.size(), 2u);
  for (const std::string& name : before) {
    if (name != "taken.heic") {
      EXPECT_EQ(name.rfind(".quorvane-", 0), 0u) << name;
      EXPECT_TRUE(IsHidden(folder.path() / PathFromUtf8(name)));
    }
  }

  EXPECT_EQ(file->Publish(folder.path() / "taken.heic"), SaveOutcome::kNameTaken);
  EXPECT_EQ(ReadFile(folder.path() / "taken.heic"), "someone else's");
  const fs::path first = folder.path() / PathFromUtf8("实况.heic");
  EXPECT_EQ(file->Publish(first), SaveOutcome::kSaved);
  EXPECT_FALSE(IsHidden(first));
  // The second name of a live photo's still, then the first one goes, as the job does.
  EXPECT_EQ(file->Publish(folder.path() / "taken.heic"), SaveOutcome::kNameTaken);
  const fs::path second = folder.path() / PathFromUtf8("实况2.heic");
  EXPECT_EQ(file->Publish(second), SaveOutcome::kSaved);
  fs::remove(first);
  file.reset();
  EXPECT_EQ(ReadFile(second), bytes);
  EXPECT_EQ(NamesIn(folder.path()), (std::set<std::string>{"taken.heic", "实况2.heic"}));
}

TEST(WindowsFilesTest, UnpublishedPendingFileLeavesNothing) {
  CjkFolder folder;
  {
    std::unique_ptr<PendingFile> file = PendingFile::Create(folder.path(), nullptr);
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(file->Write(Bytes(200000, 9)));
    EXPECT_EQ(NamesIn(folder.path()).size(), 1u);
  }
  EXPECT_TRUE(NamesIn(folder.path()).empty());

  FileError error = FileError::kNone;
  EXPECT_EQ(PendingFile::Create(folder.path() / "missing", &error), nullptr);
  EXPECT_EQ(error, FileError::kNotWritable);
}

// Where the file system has no hard links, a further name is a copy of the open file's bytes,
// complete under its hidden name before it takes the new one; a taken name leaves the copy to
// the caller and the name's file untouched.
TEST(WindowsFilesTest, CopyForAFurtherNameWithoutHardLinks) {
  CjkFolder folder;
  const std::string bytes = Bytes(3 << 20, 4);  // more than one piece of the copy
  const fs::path sourcePath = folder.path() / "source.mp4";
  WriteFile(sourcePath, bytes);
  WriteFile(folder.path() / "taken.mp4", "taken");
  const HANDLE source = ::CreateFileW(sourcePath.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(source, INVALID_HANDLE_VALUE);
  const struct {
    const char* name;
    SaveOutcome outcome;
    const char* content;
  } rows[] = {{"taken.mp4", SaveOutcome::kNameTaken, "taken"},
              {"副本.mp4", SaveOutcome::kSaved, nullptr}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const fs::path copyPath = folder.path() / ".quorvane-copy";
    const HANDLE copy = ::CreateFileW(copyPath.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE,
                                      FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_HIDDEN, nullptr);
    ASSERT_NE(copy, INVALID_HANDLE_VALUE);
    const fs::path path = folder.path() / PathFromUtf8(row.name);
    EXPECT_EQ(windows_files::CopyAndName(source, copy, copyPath, path).outcome, row.outcome);
    ::CloseHandle(copy);
    EXPECT_EQ(ReadFile(path), row.content != nullptr ? std::string(row.content) : bytes);
    EXPECT_EQ(fs::exists(copyPath), row.outcome != SaveOutcome::kSaved);
    if (row.outcome == SaveOutcome::kSaved) {
      EXPECT_FALSE(IsHidden(path));
    } else {
      EXPECT_TRUE(IsHidden(copyPath));
      fs::remove(copyPath);
    }
  }
  ::CloseHandle(source);
}

// The exit path: RemoveTemporaryFiles removes a temporary still being written and refuses new
// ones from then on (in a child process: it is for the whole process's last moments).
TEST(WindowsFilesTest, RemoveTemporaryFilesOnTheWayOut) {
  CjkFolder folder("exit-path");
  EXPECT_EXIT(
      {
        std::unique_ptr<PendingFile> writing = PendingFile::Create(folder.path(), nullptr);
        if (writing == nullptr || !writing->Write(Bytes(100000, 2))) std::_Exit(3);
        RemoveTemporaryFiles();
        FileError error = FileError::kNone;
        if (PendingFile::Create(folder.path(), &error) != nullptr) std::_Exit(4);
        if (SaveNewFile(folder.path() / "late.jpg", "late") != SaveOutcome::kFailed) {
          std::_Exit(5);
        }
        std::_Exit(0);  // no destructor: the way a process ends on Ctrl+C
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(NamesIn(folder.path()).empty());
}

TEST(WindowsFilesTest, WhatTheSystemsErrorsMean) {
  const struct {
    DWORD error;
    FileError meaning;
  } rows[] = {
      {ERROR_DISK_FULL, FileError::kDiskFull},
      {ERROR_HANDLE_DISK_FULL, FileError::kDiskFull},
      {1295, FileError::kDiskFull},
      {ERROR_ACCESS_DENIED, FileError::kNotWritable},
      {ERROR_WRITE_PROTECT, FileError::kNotWritable},
      {ERROR_PATH_NOT_FOUND, FileError::kNotWritable},
      {ERROR_NOT_READY, FileError::kNotWritable},
      {ERROR_INVALID_DRIVE, FileError::kNotWritable},
      {ERROR_SHARING_VIOLATION, FileError::kOther},
      {ERROR_GEN_FAILURE, FileError::kOther},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.error);
    EXPECT_EQ(windows_files::FileErrorOf(row.error), row.meaning);
  }
}

// ---- where things are ----

TEST(WindowsFilesTest, RunDirectoryAndImageFolder) {
  const fs::path run = RunDirectory();
  ASSERT_FALSE(run.empty());
  EXPECT_TRUE(fs::exists(run / "app_logic_tests.exe")) << Utf8OfPath(run);
  EXPECT_EQ(Utf8OfPath(ImageFolder(run).filename()), "小红书");

  const fs::path pictures = SystemPicturesFolder();
  EXPECT_TRUE(pictures.is_absolute()) << Utf8OfPath(pictures);

  CjkFolder folder;
  const struct {
    const char* label;
    fs::path runDirectory;
    fs::path expected;
  } rows[] = {
      {"beside the program, made there", folder.path(), folder.path() / PathFromUtf8("小红书")},
      {"no such run directory: the pictures folder", folder.path() / "missing" / "deeper",
       pictures / PathFromUtf8("小红书")},
      {"no run directory known", fs::path(), pictures / PathFromUtf8("小红书")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ChooseImageFolder(row.runDirectory, pictures), row.expected);
  }
  EXPECT_TRUE(fs::is_directory(folder.path() / PathFromUtf8("小红书")));
  // The probe of the folder left nothing in it.
  EXPECT_TRUE(NamesIn(folder.path() / PathFromUtf8("小红书")).empty());
}

// The installer's copy is known by the path it records; any other copy (the zip's, a copy
// elsewhere) is not installed. The test takes the installer's place in its own registry (wine's
// test prefix) and puts back what was there.
TEST(WindowsFilesTest, TheInstalledCopyIsKnownByItsRecordedPath) {
  const wchar_t* const key = L"Software\\Tessavel\\Quorvane";
  HKEY opened = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &opened, nullptr),
            ERROR_SUCCESS);
  wchar_t before[32768];
  DWORD beforeSize = sizeof before;
  const bool hadValue = ::RegGetValueW(opened, nullptr, L"Program", RRF_RT_REG_SZ, nullptr, before,
                                       &beforeSize) == ERROR_SUCCESS;
  const auto record = [&](const std::wstring& program) {
    return ::RegSetValueExW(opened, L"Program", 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(program.c_str()),
                            static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t)));
  };
  const fs::path self = RunDirectory() / "app_logic_tests.exe";
  std::wstring capitals = self.wstring();
  for (wchar_t& unit : capitals) unit = static_cast<wchar_t>(::towupper(unit));
  CjkFolder elsewhere;
  const struct {
    const char* label;
    std::optional<std::wstring> recorded;
    bool installed;
  } rows[] = {
      {"this program's own path", self.wstring(), true},
      {"spelt in capitals", capitals, true},
      {"another folder's copy", (elsewhere.path() / "quorvane.exe").wstring(), false},
      {"nothing recorded", std::nullopt, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    if (row.recorded) {
      ASSERT_EQ(record(*row.recorded), ERROR_SUCCESS);
    } else {
      ::RegDeleteValueW(opened, L"Program");
    }
    EXPECT_EQ(IsInstalledProgram(), row.installed);
  }
  if (hadValue) {
    record(before);
  } else {
    ::RegDeleteValueW(opened, L"Program");
  }
  ::RegCloseKey(opened);
}

// ---- paths, environment, the record's place ----

TEST(WindowsFilesTest, PathsAndTheEnvironmentInUtf8) {
  const char* const texts[] = {"小红书", "周末的猫 😆", "ascii", "é\xCC\x81"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    EXPECT_EQ(Utf8OfPath(PathFromUtf8(text)), text);
    ASSERT_EQ(_wputenv_s(L"QUORVANE_TEST_VALUE", WideFromUtf8(text).c_str()), 0);
    EXPECT_EQ(EnvironmentVariable("QUORVANE_TEST_VALUE"), std::optional<std::string>(text));
  }
  // What is not UTF-8 becomes U+FFFD rather than failing.
  EXPECT_EQ(Utf8OfPath(PathFromUtf8("a\xFF"
                                    "b")),
            "a\xEF\xBF\xBD"
            "b");
  const wchar_t lone[] = {L'a', 0xD800, L'b', 0};
  EXPECT_EQ(Utf8OfPath(fs::path(lone)),
            "a\xEF\xBF\xBD"
            "b");
  ASSERT_EQ(_wputenv_s(L"QUORVANE_TEST_VALUE", L""), 0);
  EXPECT_FALSE(EnvironmentVariable("QUORVANE_TEST_VALUE").has_value());
}

TEST(WindowsFilesTest, TheRecordLivesInLocalAppData) {
  EXPECT_EQ(WindowsSavedRecordPath("C:\\Users\\猫\\AppData\\Local"),
            PathFromUtf8("C:\\Users\\猫\\AppData\\Local\\quorvane\\saved.sqlite"));
  EXPECT_EQ(WindowsSavedRecordPath(""), fs::path());
  EXPECT_EQ(WindowsSavedRecordPath("relative\\folder"), fs::path());

  CjkFolder folder;
  const fs::path localAppData = folder.path() / PathFromUtf8("本地");
  ASSERT_EQ(_wputenv_s(L"LOCALAPPDATA", localAppData.c_str()), 0);
  const fs::path record = DefaultSavedRecordPath();
  EXPECT_EQ(record, localAppData / "quorvane" / "saved.sqlite");
  // SQLite reads the name as UTF-8: the record is made where it should be.
  const OpenedRecord opened = OpenSavedRecord(record);
  EXPECT_EQ(opened.state, RecordState::kAvailable) << opened.reason;
  EXPECT_TRUE(fs::is_regular_file(record));
}

}  // namespace
}  // namespace quorvane
