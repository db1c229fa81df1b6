// The files service: run directory, image folder, and saving new files without ever replacing
// one or leaving a partial file behind, by both of its ways.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "image_files_linux.h"
#include "job_fixtures.h"
#include "quorvane/job/image_files.h"
#include "quorvane/testing/loopback.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using apptest::FileContents;
using apptest::FileNames;
using apptest::PictureBytes;

TEST(RunDirectoryTest, IsTheFolderOfTheRunningProgram) {
  const fs::path directory = RunDirectory();
  ASSERT_FALSE(directory.empty());
  EXPECT_TRUE(fs::is_directory(directory));
  EXPECT_TRUE(fs::exists(directory / "app_logic_tests"));
  EXPECT_NE(directory.string().back(), '/');
}

TEST(ImageFolderTest, IsOneLevelNamedInUtf8) {
  testing::TempDirectory temp("quorvane-files");
  // A run directory with characters outside code page 936 stays as it is.
  const fs::path run = fs::path(temp.Path()) / "Ærø ✓ 程序";
  ASSERT_TRUE(MakeDirectory(run));
  const fs::path folder = ImageFolder(run);
  EXPECT_EQ(folder.filename().string(), "\xE5\xB0\x8F\xE7\xBA\xA2\xE4\xB9\xA6");  // 小红书
  EXPECT_TRUE(MakeDirectory(folder));
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(MakeDirectory(folder));                      // already there
  EXPECT_FALSE(MakeDirectory(run / "missing" / "deeper"));  // one level only
  EXPECT_FALSE(fs::exists(run / "missing"));
  EXPECT_FALSE(MakeDirectory(fs::path()));
}

// Beside the program when the folder can be had there, else in the pictures folder.
TEST(ImageFolderTest, IsBesideTheProgramWhenItCanBeWrittenElseInThePicturesFolder) {
  testing::TempDirectory temp("quorvane-choice");
  const fs::path root = temp.Path();
  const fs::path pictures = root / "home" / "Pictures";
  const fs::path fallback = pictures / "\xE5\xB0\x8F\xE7\xBA\xA2\xE4\xB9\xA6";
  ASSERT_TRUE(MakeDirectory(root / "fresh"));
  ASSERT_TRUE(MakeDirectory(root / "existing"));
  ASSERT_TRUE(MakeDirectory(ImageFolder(root / "existing")));
  ASSERT_TRUE(MakeDirectory(root / "blocked"));
  ASSERT_TRUE(testing::WriteWholeFile(ImageFolder(root / "blocked").string(), "a file"));
  ASSERT_TRUE(MakeDirectory(root / "locked"));
  ASSERT_EQ(::chmod((root / "locked").c_str(), 0555), 0);
  struct Row {
    const char* label;
    fs::path run, pictures, expected;
  };
  std::vector<Row> rows = {
      {"made beside the program", root / "fresh", pictures, ImageFolder(root / "fresh")},
      {"already beside the program", root / "existing", pictures, ImageFolder(root / "existing")},
      {"a file has the name", root / "blocked", pictures, fallback},
      {"run directory missing", root / "missing", pictures, fallback},
      {"run directory unknown", fs::path(), pictures, fallback},
      {"no pictures folder either", root / "missing", fs::path(), ImageFolder(root / "missing")},
  };
  // The superuser may write anywhere, so only others see a locked directory as such.
  if (::geteuid() != 0)
    rows.push_back({"run directory locked", root / "locked", pictures, fallback});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(ChooseImageFolder(row.run, row.pictures), row.expected);
  }
  EXPECT_TRUE(fs::is_directory(ImageFolder(root / "fresh")));
  // The fallback is made only when first used.
  EXPECT_FALSE(fs::exists(root / "home"));
  EXPECT_FALSE(fs::exists(root / "locked" / "\xE5\xB0\x8F\xE7\xBA\xA2\xE4\xB9\xA6"));
  ::chmod((root / "locked").c_str(), 0755);
}

TEST(ImageFolderTest, MakeFolderWithParentsMakesEveryMissingLevel) {
  testing::TempDirectory temp("quorvane-parents");
  const fs::path root = temp.Path();
  ASSERT_TRUE(testing::WriteWholeFile((root / "file").string(), "x"));
  struct Row {
    const char* label;
    fs::path directory;
    bool expected;
  };
  const Row rows[] = {
      {"three levels", root / "a" / "b" / "c", true},
      {"already there", root / "a" / "b", true},
      {"a file in the way", root / "file" / "d", false},
      {"a file of that name", root / "file", false},
      {"empty", fs::path(), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(MakeFolderWithParents(row.directory), row.expected);
  }
  EXPECT_TRUE(fs::is_directory(root / "a" / "b" / "c"));
}

using SaveFunction = SaveOutcome (*)(const fs::path&, std::string_view);

SaveOutcome SaveUnnamed(const fs::path& path, std::string_view bytes) {
  const std::optional<linux_files::SaveResult> result =
      linux_files::SaveThroughUnnamedFile(path, bytes);
  return result ? result->outcome : SaveOutcome::kFailed;
}

SaveOutcome SaveNamed(const fs::path& path, std::string_view bytes) {
  return linux_files::SaveThroughNamedTemporary(path, bytes).outcome;
}

struct SaveWay {
  const char* label;
  SaveFunction save;
};
const SaveWay kSaveWays[] = {
    {"chosen way", &SaveNewFile},
    {"unnamed file", &SaveUnnamed},
    {"named temporary", &SaveNamed},
};

class SaveNewFileTest : public ::testing::Test {
 protected:
  testing::TempDirectory temp_{"quorvane-save"};
  const fs::path folder_ = temp_.Path();
};

TEST_F(SaveNewFileTest, WritesExactlyTheBytes) {
  const std::string rows[] = {"", std::string(1, '\0'), "x", PictureBytes(3 << 20, 9)};
  for (const SaveWay& way : kSaveWays) {
    SCOPED_TRACE(way.label);
    int n = 0;
    for (const std::string& bytes : rows) {
      SCOPED_TRACE(bytes.size());
      const fs::path path = folder_ / (std::string(way.label) + std::to_string(n++) + ".jpg");
      ASSERT_EQ(way.save(path, bytes), SaveOutcome::kSaved);
      EXPECT_EQ(testing::ReadWholeFile(path.string()), bytes);
      struct stat info {};
      ASSERT_EQ(::stat(path.c_str(), &info), 0);
      EXPECT_EQ(info.st_mode & 0600, 0600u);  // readable and writable by its owner
    }
  }
  // Nothing but the saved files: no temporary left beside them.
  EXPECT_EQ(FileNames(folder_).size(), 3u * 4u);
}

TEST_F(SaveNewFileTest, LeavesATakenNameAlone) {
  for (const SaveWay& way : kSaveWays) {
    SCOPED_TRACE(way.label);
    const fs::path path = folder_ / (std::string(way.label) + ".jpg");
    ASSERT_TRUE(testing::WriteWholeFile(path.string(), "older"));
    EXPECT_EQ(way.save(path, "newer"), SaveOutcome::kNameTaken);
    EXPECT_EQ(testing::ReadWholeFile(path.string()), "older");
    // A directory of that name counts as taken as well.
    const fs::path directory = folder_ / (std::string(way.label) + "-dir.jpg");
    ASSERT_TRUE(MakeDirectory(directory));
    EXPECT_EQ(way.save(directory, "newer"), SaveOutcome::kNameTaken);
  }
  EXPECT_EQ(FileNames(folder_).size(), 6u);
}

TEST_F(SaveNewFileTest, FailsWithoutAFolderAndLeavesNothing) {
  for (const SaveWay& way : kSaveWays) {
    SCOPED_TRACE(way.label);
    EXPECT_EQ(way.save(folder_ / "missing" / "a.jpg", "x"), SaveOutcome::kFailed);
  }
  EXPECT_EQ(SaveNewFile(fs::path(), "x"), SaveOutcome::kFailed);
  EXPECT_EQ(SaveNewFile(folder_ / "", "x"), SaveOutcome::kFailed);
  EXPECT_TRUE(FileNames(folder_).empty());
}

// Threads racing for one name: exactly one wins, the others are told the name is taken.
TEST_F(SaveNewFileTest, OneWinnerWhenThreadsRaceForAName) {
  for (const SaveWay& way : kSaveWays) {
    SCOPED_TRACE(way.label);
    const fs::path path = folder_ / (std::string(way.label) + ".jpg");
    std::atomic<int> saved = 0, taken = 0;
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i) {
      threads.emplace_back([&, i] {
        const SaveOutcome outcome = way.save(path, PictureBytes(100000, i));
        if (outcome == SaveOutcome::kSaved) ++saved;
        if (outcome == SaveOutcome::kNameTaken) ++taken;
      });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(saved, 1);
    EXPECT_EQ(taken, 3);
    const std::string content = testing::ReadWholeFile(path.string());
    bool whole = false;
    for (int i = 0; i < 4; ++i) whole = whole || content == PictureBytes(100000, i);
    EXPECT_TRUE(whole);
  }
  EXPECT_EQ(FileNames(folder_).size(), 3u);
}

// A process that ends mid-write leaves no file behind when writing through an unnamed file.
TEST_F(SaveNewFileTest, ProcessEndingMidWriteLeavesNothing) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // A large save, killed while it runs.
    ::close(ready[0]);
    const std::string bytes(256u << 20, 'x');
    const char go = 1;
    (void)!::write(ready[1], &go, 1);
    SaveNewFile(fs::path(folder_) / "big.jpg", bytes);
    ::_exit(0);
  }
  ::close(ready[1]);
  char go;
  ASSERT_EQ(::read(ready[0], &go, 1), 1);
  ::close(ready[0]);
  ::kill(child, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Killed before or after it finished: either no file or the whole file, never a part.
  const std::vector<std::string> names = FileNames(folder_);
  if (!names.empty()) {
    EXPECT_EQ(names, std::vector<std::string>{"big.jpg"});
    EXPECT_EQ(fs::file_size(folder_ / "big.jpg"), 256u << 20);
  }
}

// A pending file holds exactly what was written since it was last truncated, whatever the
// sizes of the pieces (they gather in memory and go out in whole pages), under every name it
// is published at; Size and FirstBytes follow along.
TEST(PendingFileTest, PublishesExactlyTheBytesWrittenSinceTheLastTruncate) {
  constexpr size_t kTruncate = 0;  // a piece of size 0 stands for Truncate()
  struct Row {
    const char* label;
    std::vector<size_t> pieces;
  };
  const Row rows[] = {
      {"nothing", {}},
      {"one small piece", {5}},
      {"odd pieces across several pages and gatherings",
       {1, 4095, 70000, 16383, 16383, 16383, 16383, 65536, 3, 131072, 4097}},
      {"truncated while all of it was gathered", {100, kTruncate, 7, 9000}},
      {"truncated with bytes on disk, then a shorter file", {70000, 70000, kTruncate, 20}},
      {"truncated at the end", {70000, kTruncate}},
  };
  testing::TempDirectory temp("quorvane-pending");
  const std::string source = PictureBytes(1 << 20, 7);
  int n = 0;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    FileError error = FileError::kOther;
    const std::unique_ptr<PendingFile> file = PendingFile::Create(temp.Path(), &error);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(error, FileError::kNone);
    std::string expected;
    size_t offset = 0;
    for (const size_t piece : row.pieces) {
      if (piece == kTruncate) {
        ASSERT_TRUE(file->Truncate());
        expected.clear();
        continue;
      }
      const std::string_view bytes = std::string_view(source).substr(offset, piece);
      offset += piece;
      ASSERT_TRUE(file->Write(bytes));
      expected.append(bytes);
    }
    EXPECT_EQ(file->Size(), static_cast<int64_t>(expected.size()));
    EXPECT_EQ(file->FirstBytes(), std::string_view(expected).substr(0, 32));
    for (int name = 0; name < 2; ++name) {
      const fs::path path = fs::path(temp.Path()) / ("p" + std::to_string(n++) + ".jpg");
      ASSERT_EQ(file->Publish(path), SaveOutcome::kSaved);
      EXPECT_TRUE(testing::ReadWholeFile(path.string()) == expected) << path;
    }
  }
}

}  // namespace
}  // namespace quorvane
