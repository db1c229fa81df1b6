// The record of saved notes: what is recorded and read back, two processes writing at once
// (the window and a command line), a lock held for a while by another run, and records that
// cannot be used (read-only file or folder, garbage, damaged pages, a newer layout): reported as
// unavailable or as a failed write, never a crash, and never changed on disk.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/saved_record.h"
#include "quorvane/testing/loopback.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;
using apptest::Utf8;

// ---- looks into the database with SQLite itself ----------------------------------------------

// The rows of a query, each row's columns joined by '|'; "error: ..." when it fails.
std::vector<std::string> Query(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::string> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
    sqlite3_close(db);
    return rows;
  }
  sqlite3_busy_timeout(db, 30000);
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
    rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
  } else {
    int code;
    while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
      std::string row;
      for (int column = 0; column < sqlite3_column_count(stmt); ++column) {
        if (column > 0) row += '|';
        const unsigned char* text = sqlite3_column_text(stmt, column);
        row += text != nullptr ? reinterpret_cast<const char*>(text) : "NULL";
      }
      rows.push_back(row);
    }
    if (code != SQLITE_DONE) rows.push_back(std::string("error: ") + sqlite3_errmsg(db));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return rows;
}

std::string QueryOne(const fs::path& file, const std::string& sql) {
  const std::vector<std::string> rows = Query(file, sql);
  return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
}

std::string ReadBytes(const fs::path& file) { return testing::ReadWholeFile(file.string()); }

// ---- other processes -------------------------------------------------------------------------

// Runs work in a child process and returns its exit code (-1 when it did not exit normally,
// a crash among them). The child never returns into the test.
int RunInChild(const std::function<int()>& work) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(work());
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The record opened in a child process as a user that permission bits stop (the tests run as
// root, which they do not): "available" or "unavailable: <reason>".
std::string OpenAsAnotherUser(const fs::path& file) {
  int report[2];
  if (::pipe(report) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(report[0]);
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
    const OpenedRecord opened = OpenSavedRecord(file);
    std::string said =
        opened.state == RecordState::kAvailable ? "available" : "unavailable: " + opened.reason;
    if (opened.state == RecordState::kAvailable) {
      const RecordWrite write = opened.record->Record({"written-by-other", "", "/", 0}, {"/x"});
      if (write.outcome == RecordOutcome::kWritten) said += " and written";
    }
    const ssize_t ignored = ::write(report[1], said.data(), said.size());
    (void)ignored;
    ::_exit(0);
  }
  ::close(report[1]);
  std::string said;
  char buffer[512];
  ssize_t got;
  while ((got = ::read(report[0], buffer, sizeof buffer)) > 0) said.append(buffer, got);
  ::close(report[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child failed";
  return said;
}

class SavedRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Reachable by the other user of OpenAsAnotherUser.
    fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    fs::create_directories(media_);
    for (const char* name : {"a.jpg", "b.mp4", "c.jpg"}) {
      ASSERT_EQ(SaveNewFile(media_ / name, name), SaveOutcome::kSaved);
    }
  }

  std::unique_ptr<SavedRecord> Open(const fs::path& file) {
    OpenedRecord opened = OpenSavedRecord(file);
    EXPECT_EQ(opened.state, RecordState::kAvailable) << opened.reason;
    EXPECT_EQ(opened.reason, "");
    return std::move(opened.record);
  }

  SavedNote Note(const std::string& id) const {
    return {id, "https://www.xiaohongshu.com/explore/" + id, media_, 1765540000000};
  }

  testing::TempDirectory temp_{"quorvane-record"};
  const fs::path root_ = temp_.Path();
  const fs::path media_ = root_ / "小红书";
  // Folders that do not exist yet are made.
  const fs::path file_ = root_ / "data" / "quorvane" / "saved.sqlite";
};

TEST(SavedRecordPathTest, FollowsTheDataFolderRules) {
  struct Row {
    std::string xdg, home, expected;
  };
  const Row rows[] = {
      {"/x/data", "/home/u", "/x/data/quorvane/saved.sqlite"},
      {"", "/home/u", "/home/u/.local/share/quorvane/saved.sqlite"},
      {"relative/data", "/home/u", "/home/u/.local/share/quorvane/saved.sqlite"},
      {"/数据", "", "/数据/quorvane/saved.sqlite"},
      {"", "", ""},
      {"relative", "", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.xdg + " | " + row.home);
    EXPECT_EQ(SavedRecordPath(row.xdg, row.home).string(), row.expected);
  }
  EXPECT_EQ(Utf8(StatusAlreadySaved()), "已保存过");
  EXPECT_EQ(Utf8(StatusRecordUnavailable()), "保存记录无法写入");
}

TEST_F(SavedRecordTest, RecordsWhatWasSavedWhereAndWhen) {
  std::unique_ptr<SavedRecord> record = Open(file_);
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->IsSaved("64a1b2c3d4e5f60718293a4b"));
  const RecordWrite write =
      record->Record(Note("64a1b2c3d4e5f60718293a4b"), {media_ / "a.jpg", media_ / "b.mp4"});
  EXPECT_EQ(write.outcome, RecordOutcome::kWritten);
  EXPECT_EQ(write.reason, "");
  EXPECT_TRUE(record->IsSaved("64a1b2c3d4e5f60718293a4b"));
  EXPECT_FALSE(record->IsSaved("64a1b2c3d4e5f60718293a4c"));
  EXPECT_FALSE(record->IsSaved(""));

  // As stored: whole paths in order, the time, the address; write-ahead logging.
  EXPECT_EQ(QueryOne(file_, "SELECT saved_at, folder, address FROM saved_notes"),
            "1765540000000|" + media_.string() +
                "|https://www.xiaohongshu.com/explore/64a1b2c3d4e5f60718293a4b");
  EXPECT_EQ(Query(file_, "SELECT position, path FROM saved_files ORDER BY position"),
            (std::vector<std::string>{"0|" + (media_ / "a.jpg").string(),
                                      "1|" + (media_ / "b.mp4").string()}));
  EXPECT_EQ(QueryOne(file_, "PRAGMA journal_mode"), "wal");

  // Saved again: the new save's files stand for the note.
  SavedNote again = Note("64a1b2c3d4e5f60718293a4b");
  again.savedAtMilliseconds = 0;  // now
  ASSERT_EQ(record->Record(again, {media_ / "c.jpg"}).outcome, RecordOutcome::kWritten);
  EXPECT_EQ(Query(file_, "SELECT path FROM saved_files"),
            std::vector<std::string>{(media_ / "c.jpg").string()});
  const int64_t savedAt = std::stoll(QueryOne(file_, "SELECT saved_at FROM saved_notes"));
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  EXPECT_LE(savedAt, now);
  EXPECT_GT(savedAt, now - 600000);

  // Relative paths are kept whole, from the current folder.
  ASSERT_EQ(record->Record(Note("relative"), {"relative.jpg"}).outcome, RecordOutcome::kWritten);
  EXPECT_EQ(QueryOne(file_, "SELECT path FROM saved_files WHERE note_id = 'relative'"),
            (fs::current_path() / "relative.jpg").string());

  // Another opening (another run) sees it all.
  record.reset();
  std::unique_ptr<SavedRecord> reopened = Open(file_);
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(reopened->IsSaved("64a1b2c3d4e5f60718293a4b"));
}

// Saved means recorded and every file still there as a file.
TEST_F(SavedRecordTest, SavedOnlyWhileEveryFileIsThere) {
  std::unique_ptr<SavedRecord> record = Open(file_);
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->Record(Note("both"), {media_ / "a.jpg", media_ / "b.mp4"}).outcome,
            RecordOutcome::kWritten);
  ASSERT_EQ(record->Record(Note("none"), {}).outcome, RecordOutcome::kWritten);
  ASSERT_EQ(record->Record(Note("folder"), {media_}).outcome, RecordOutcome::kWritten);
  ASSERT_EQ(record->Record(Note("名字"), {media_ / "c.jpg"}).outcome, RecordOutcome::kWritten);
  EXPECT_TRUE(record->IsSaved("both"));
  EXPECT_FALSE(record->IsSaved("none"));    // nothing to show for it
  EXPECT_FALSE(record->IsSaved("folder"));  // a folder is no saved file
  EXPECT_TRUE(record->IsSaved("名字"));

  fs::remove(media_ / "b.mp4");
  EXPECT_FALSE(record->IsSaved("both"));
  ASSERT_EQ(SaveNewFile(media_ / "b.mp4", "back"), SaveOutcome::kSaved);
  EXPECT_TRUE(record->IsSaved("both"));
  fs::remove(media_ / "c.jpg");
  fs::create_directory(media_ / "c.jpg");
  EXPECT_FALSE(record->IsSaved("名字"));
}

// Two processes open a record that does not exist yet at the same moment and each writes many
// entries, some for the same notes: every entry is there afterwards, whole, and the database
// passes SQLite's integrity check.
TEST_F(SavedRecordTest, TwoProcessesAtOnceCorruptNothing) {
  constexpr int kEach = 300;
  constexpr int kShared = 50;
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  const auto writer = [&](int which) {
    return [&, which] {
      ::close(start[1]);
      char ignored;
      (void)::read(start[0], &ignored, 1);  // until the test lets both go
      OpenedRecord opened = OpenSavedRecord(file_);
      if (opened.state != RecordState::kAvailable) {
        std::fprintf(stderr, "writer %d: %s\n", which, opened.reason.c_str());
        return 3;
      }
      for (int i = 0; i < kEach; ++i) {
        const std::string id =
            (i < kShared ? "shared-" : "w" + std::to_string(which) + "-") + std::to_string(i);
        const RecordWrite write =
            opened.record->Record({id, "address " + std::to_string(which), media_, 1000 + i},
                                  {media_ / "a.jpg", media_ / "b.mp4", media_ / "c.jpg"});
        if (write.outcome != RecordOutcome::kWritten) {
          std::fprintf(stderr, "writer %d, %s: %s\n", which, id.c_str(), write.reason.c_str());
          return 4;
        }
        if (!opened.record->IsSaved(id)) return 5;
      }
      return 0;
    };
  };
  std::vector<pid_t> children;
  for (int which = 1; which <= 2; ++which) {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(writer(which)());
    ASSERT_GT(child, 0);
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);  // both go
  for (const pid_t child : children) {
    SCOPED_TRACE(child);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }

  EXPECT_EQ(QueryOne(file_, "PRAGMA integrity_check"), "ok");
  const int notes = 2 * kEach - kShared;
  EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM saved_notes"), std::to_string(notes));
  EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM saved_files"), std::to_string(3 * notes));
  // Every note has its three files in order, none twice, even where both wrote it.
  EXPECT_EQ(QueryOne(file_,
                     "SELECT count(*) FROM (SELECT note_id, group_concat(position, ',') AS p "
                     "FROM (SELECT * FROM saved_files ORDER BY note_id, position) "
                     "GROUP BY note_id) WHERE p = '0,1,2'"),
            std::to_string(notes));
  for (int which = 1; which <= 2; ++which) {
    EXPECT_EQ(QueryOne(file_, "SELECT count(*) FROM saved_notes WHERE note_id LIKE 'w" +
                                  std::to_string(which) + "-%'"),
              std::to_string(kEach - kShared));
  }
  std::unique_ptr<SavedRecord> record = Open(file_);
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->IsSaved("shared-0"));
  EXPECT_TRUE(record->IsSaved("w1-299"));
  EXPECT_TRUE(record->IsSaved("w2-299"));
}

// Another run holding the write lock for a moment: the write waits for it instead of failing.
TEST_F(SavedRecordTest, AWriteWaitsForAnotherRunsLock) {
  std::unique_ptr<SavedRecord> record = Open(file_);
  ASSERT_NE(record, nullptr);
  int locked[2];
  ASSERT_EQ(::pipe(locked), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(locked[0]);
    sqlite3* db = nullptr;
    if (sqlite3_open(file_.c_str(), &db) != SQLITE_OK) ::_exit(3);
    if (sqlite3_exec(db, "BEGIN IMMEDIATE; INSERT INTO saved_notes VALUES ('other', 1, '/', '')",
                     nullptr, nullptr, nullptr) != SQLITE_OK) {
      ::_exit(4);
    }
    (void)::write(locked[1], "L", 1);
    ::usleep(700 * 1000);
    ::_exit(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK &&
                    sqlite3_close(db) == SQLITE_OK
                ? 0
                : 5);
  }
  ASSERT_GT(child, 0);
  ::close(locked[1]);
  char signal = 0;
  ASSERT_EQ(::read(locked[0], &signal, 1), 1);  // the other run holds the lock now
  ::close(locked[0]);
  const RecordWrite write = record->Record(Note("waited"), {media_ / "a.jpg"});
  EXPECT_EQ(write.outcome, RecordOutcome::kWritten) << write.reason;
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Query(file_, "SELECT note_id FROM saved_notes ORDER BY note_id"),
            (std::vector<std::string>{"other", "waited"}));
}

// A record that may not be written: the file read-only, its folder read-only (with and without
// the file in it), a folder that cannot be made. Unavailable with a reason naming the file, and
// the file on disk as it was.
TEST_F(SavedRecordTest, ARecordThatCannotBeWrittenIsUnavailable) {
  const fs::path kept = root_ / "kept" / "saved.sqlite";
  {
    std::unique_ptr<SavedRecord> record = Open(kept);
    ASSERT_NE(record, nullptr);
    ASSERT_EQ(record->Record(Note("kept"), {media_ / "a.jpg"}).outcome, RecordOutcome::kWritten);
  }
  const fs::perms everyone = fs::perms::all;
  const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms readOnlyFolder =
      readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  struct Row {
    std::string name;
    fs::path file;
    std::function<void()> arrange;
  };
  const fs::path emptyFolder = root_ / "empty";
  const fs::path closedParent = root_ / "closed";
  const Row rows[] = {
      {"read-only file", kept,
       [&] {
         fs::permissions(kept.parent_path(), everyone);
         fs::permissions(kept, readOnly);
       }},
      {"read-only folder holding the file", kept,
       [&] {
         fs::permissions(kept, everyone);
         fs::permissions(kept.parent_path(), readOnlyFolder);
       }},
      {"read-only folder without the file", emptyFolder / "saved.sqlite",
       [&] {
         fs::create_directory(emptyFolder);
         fs::permissions(emptyFolder, readOnlyFolder);
       }},
      {"a folder that cannot be made", closedParent / "quorvane" / "saved.sqlite",
       [&] {
         fs::create_directory(closedParent);
         fs::permissions(closedParent, readOnlyFolder);
       }},
  };
  const std::string keptBytes = ReadBytes(kept);
  ASSERT_FALSE(keptBytes.empty());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.arrange();
    const std::string said = OpenAsAnotherUser(row.file);
    EXPECT_EQ(said.rfind("unavailable: " + row.file.string() + ": ", 0), 0u) << said;
    EXPECT_GT(said.size(), ("unavailable: " + row.file.string() + ": ").size());
    EXPECT_EQ(ReadBytes(kept), keptBytes);
    EXPECT_FALSE(fs::exists(emptyFolder / "saved.sqlite"));
    EXPECT_FALSE(fs::exists(closedParent / "quorvane"));
  }
  // Writable again: available to that user, as a check that the refusals above were for the
  // permissions and not for the user.
  fs::permissions(kept.parent_path(), everyone);
  fs::permissions(kept, everyone);
  EXPECT_EQ(OpenAsAnotherUser(kept), "available and written");
}

// Files that are no database, and the start of one followed by garbage: unavailable, the file
// left as it was (never "repaired" over the user's data).
TEST_F(SavedRecordTest, GarbageIsUnavailableAndLeftAlone) {
  std::string header = std::string("SQLite format 3") + '\0';
  std::string random(8192, '\0');
  uint32_t state = 12345;
  for (char& c : random) {
    state = state * 1103515245u + 12345u;
    c = static_cast<char>(state >> 24);
  }
  struct Row {
    std::string name;
    std::string bytes;
  };
  const Row rows[] = {
      {"random bytes", random},
      {"text", "hello, this is not a database\n"},
      {"a header then garbage", header + random},
      {"a short header", header.substr(0, 10)},
  };
  fs::create_directories(file_.parent_path());
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    fs::remove(file_);
    ASSERT_TRUE(testing::WriteWholeFile(file_.string(), row.bytes));
    const OpenedRecord opened = OpenSavedRecord(file_);
    EXPECT_EQ(opened.state, RecordState::kUnavailable);
    EXPECT_EQ(opened.record, nullptr);
    EXPECT_EQ(opened.reason.rfind(file_.string() + ": ", 0), 0u) << opened.reason;
    EXPECT_EQ(ReadBytes(file_), row.bytes);
  }
  // A directory where the file should be.
  fs::remove(file_);
  fs::create_directory(file_);
  EXPECT_EQ(OpenSavedRecord(file_).state, RecordState::kUnavailable);
  EXPECT_EQ(OpenSavedRecord(fs::path()).state, RecordState::kUnavailable);
}

// A record whose first page is whole but whose tables' pages are garbage opens (nothing read
// there yet), and then neither reads nor writes: IsSaved is false and Record fails with
// SQLite's reason, with no crash.
TEST_F(SavedRecordTest, DamagedPagesFailEachCallWithoutACrash) {
  {
    std::unique_ptr<SavedRecord> record = Open(file_);
    ASSERT_NE(record, nullptr);
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(record
                    ->Record(Note("note-" + std::to_string(i)),
                             {media_ / "a.jpg", media_ / "b.mp4", media_ / "c.jpg"})
                    .outcome,
                RecordOutcome::kWritten);
    }
  }  // closed: the log is checkpointed into the file and removed
  ASSERT_FALSE(fs::exists(file_.string() + "-wal"));
  std::string bytes = ReadBytes(file_);
  const size_t pageSize = std::stoul(QueryOne(file_, "PRAGMA page_size"));
  ASSERT_GT(bytes.size(), 4 * pageSize);
  for (size_t i = pageSize; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xA5 ^ i);
  ASSERT_TRUE(testing::WriteWholeFile(file_.string(), bytes));

  OpenedRecord opened = OpenSavedRecord(file_);
  ASSERT_EQ(opened.state, RecordState::kAvailable) << opened.reason;
  EXPECT_FALSE(opened.record->IsSaved("note-1"));
  const RecordWrite write = opened.record->Record(Note("new"), {media_ / "a.jpg"});
  EXPECT_EQ(write.outcome, RecordOutcome::kFailed);
  EXPECT_NE(write.reason.find("malformed"), std::string::npos) << write.reason;
  EXPECT_FALSE(opened.record->IsSaved("new"));
}

// A record made by a newer version of the program is left alone.
TEST_F(SavedRecordTest, ANewerLayoutIsUnavailable) {
  { ASSERT_NE(Open(file_), nullptr); }
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file_.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 2", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  const OpenedRecord opened = OpenSavedRecord(file_);
  EXPECT_EQ(opened.state, RecordState::kUnavailable);
  EXPECT_NE(opened.reason.find("newer version"), std::string::npos) << opened.reason;
  EXPECT_EQ(QueryOne(file_, "PRAGMA user_version"), "2");
}

}  // namespace
}  // namespace quorvane
