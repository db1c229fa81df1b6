// The record of saved notes in SQLite.
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>

#include <sqlite3.h>

#include "quorvane/job/environment.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/job/saved_record.h"
#include "quorvane/text/code_page.h"

namespace quorvane {
namespace {

// How long a statement waits for another run's lock before it fails: a save's entry is a few
// rows written in milliseconds, so this outlasts any wait a healthy record causes, even on a
// busy disk.
constexpr int kBusyTimeoutMilliseconds = 5000;

// The layout this program writes (PRAGMA user_version). A record made by a newer program is
// left alone.
constexpr int kLayoutVersion = 1;

constexpr const char* kCreateTables = R"sql(
CREATE TABLE IF NOT EXISTS saved_notes (
  note_id TEXT PRIMARY KEY NOT NULL,
  saved_at INTEGER NOT NULL,  -- Unix milliseconds
  folder TEXT NOT NULL,
  address TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS saved_files (
  note_id TEXT NOT NULL REFERENCES saved_notes (note_id),
  position INTEGER NOT NULL,  -- 0, 1, ... in the note's order
  path TEXT NOT NULL,
  PRIMARY KEY (note_id, position)
);
)sql";

// A prepared statement, finalised on the way out.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    code_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const { return code_ == SQLITE_OK; }
  void Bind(int index, std::string_view text) {
    sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Bind(int index, int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() { return sqlite3_step(stmt_); }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  std::string_view Text(int column) {
    const unsigned char* text = sqlite3_column_text(stmt_, column);
    return text == nullptr
               ? std::string_view()
               : std::string_view(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
  }
  int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
  int code_ = SQLITE_ERROR;
};

std::string Problem(sqlite3* db) {
  return std::string(sqlite3_errmsg(db)) + " (SQLite " +
         std::to_string(sqlite3_extended_errcode(db)) + ")";
}

// Runs statements that return no rows of interest; false with *problem set on failure.
bool Execute(sqlite3* db, const char* sql, std::string* problem) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *problem = message != nullptr ? std::string(message) + " (SQLite " +
                                      std::to_string(sqlite3_extended_errcode(db)) + ")"
                                : Problem(db);
  sqlite3_free(message);
  return false;
}

class SqliteRecord final : public SavedRecord {
 public:
  explicit SqliteRecord(sqlite3* db) : db_(db) {}
  ~SqliteRecord() override { sqlite3_close(db_); }

  bool IsSaved(std::string_view noteId) override {
    std::vector<std::filesystem::path> files;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      Statement select(db_, "SELECT path FROM saved_files WHERE note_id = ?1 ORDER BY position");
      if (!select.Prepared()) return false;
      select.Bind(1, noteId);
      int code;
      while ((code = select.Step()) == SQLITE_ROW) files.push_back(PathFromUtf8(select.Text(0)));
      if (code != SQLITE_DONE) return false;
    }
    if (files.empty()) return false;
    for (const std::filesystem::path& file : files) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(file, error)) return false;
    }
    return true;
  }

  RecordWrite Record(const SavedNote& note,
                     const std::vector<std::filesystem::path>& files) override {
    std::vector<std::string> paths;
    paths.reserve(files.size());
    for (const std::filesystem::path& file : files) paths.push_back(AbsoluteUtf8(file));
    const std::string folder = AbsoluteUtf8(note.folder);
    const int64_t savedAt = note.savedAtMilliseconds != 0
                                ? note.savedAtMilliseconds
                                : std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::chrono::system_clock::now().time_since_epoch())
                                      .count();

    std::lock_guard<std::mutex> lock(mutex_);
    std::string problem;
    // IMMEDIATE: the write lock is taken (or waited for) at once, so that the transaction never
    // has to turn from reading into writing, which another writer could refuse without a wait.
    if (!Execute(db_, "BEGIN IMMEDIATE", &problem)) return {RecordOutcome::kFailed, problem};
    if (WriteRows(note.noteId, savedAt, folder, note.address, paths, &problem) &&
        Execute(db_, "COMMIT", &problem)) {
      return {RecordOutcome::kWritten, {}};
    }
    std::string ignored;
    Execute(db_, "ROLLBACK", &ignored);
    return {RecordOutcome::kFailed, problem};
  }

 private:
  static std::string AbsoluteUtf8(const std::filesystem::path& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return Utf8OfPath(error ? path : absolute.lexically_normal());
  }

  bool WriteRows(const std::string& noteId, int64_t savedAt, const std::string& folder,
                 const std::string& address, const std::vector<std::string>& paths,
                 std::string* problem) {
    Statement note(db_,
                   "INSERT INTO saved_notes (note_id, saved_at, folder, address) "
                   "VALUES (?1, ?2, ?3, ?4) ON CONFLICT (note_id) DO UPDATE SET "
                   "saved_at = excluded.saved_at, folder = excluded.folder, "
                   "address = excluded.address");
    Statement clear(db_, "DELETE FROM saved_files WHERE note_id = ?1");
    Statement file(db_, "INSERT INTO saved_files (note_id, position, path) VALUES (?1, ?2, ?3)");
    if (!note.Prepared() || !clear.Prepared() || !file.Prepared()) {
      *problem = Problem(db_);
      return false;
    }
    note.Bind(1, noteId);
    note.Bind(2, savedAt);
    note.Bind(3, folder);
    note.Bind(4, address);
    clear.Bind(1, noteId);
    if (note.Step() != SQLITE_DONE || clear.Step() != SQLITE_DONE) {
      *problem = Problem(db_);
      return false;
    }
    for (size_t position = 0; position < paths.size(); ++position) {
      file.Reset();
      file.Bind(1, noteId);
      file.Bind(2, static_cast<int64_t>(position));
      file.Bind(3, paths[position]);
      if (file.Step() != SQLITE_DONE) {
        *problem = Problem(db_);
        return false;
      }
    }
    return true;
  }

  std::mutex mutex_;
  sqlite3* db_;
};

OpenedRecord Unavailable(const std::filesystem::path& file, const std::string& why) {
  return {RecordState::kUnavailable, nullptr, Utf8OfPath(file) + ": " + why};
}

// The record's settings and tables on a newly opened connection; false with *problem set.
bool Prepare(sqlite3* db, std::string* problem) {
  sqlite3_busy_timeout(db, kBusyTimeoutMilliseconds);
  // SQLite falls back to reading when it may not write the file.
  if (sqlite3_db_readonly(db, "main") == 1) {
    *problem = "the file is read-only";
    return false;
  }
  {
    // The first read of the file: a file that is no database fails here.
    Statement journal(db, "PRAGMA journal_mode = WAL");
    if (!journal.Prepared() || journal.Step() != SQLITE_ROW) {
      *problem = Problem(db);
      return false;
    }
    if (journal.Text(0) != "wal") {
      *problem = "its journal cannot be made write-ahead (it stays \"" +
                 std::string(journal.Text(0)) + "\")";
      return false;
    }
  }
  // With write-ahead logging, NORMAL never corrupts the record; a power cut may only lose the
  // last saves' entries. It spares a flush to disk per note.
  if (!Execute(db, "PRAGMA synchronous = NORMAL", problem)) return false;
  if (!Execute(db, "BEGIN IMMEDIATE", problem)) return false;
  int64_t layout = -1;
  {
    Statement version(db, "PRAGMA user_version");
    if (version.Prepared() && version.Step() == SQLITE_ROW) layout = version.Int(0);
  }
  bool ready = false;
  if (layout < 0) {
    *problem = Problem(db);
  } else if (layout > kLayoutVersion) {
    *problem = "made by a newer version of the program (layout " + std::to_string(layout) + ")";
  } else {
    const std::string create =
        std::string(kCreateTables) + "PRAGMA user_version = " + std::to_string(kLayoutVersion);
    ready = Execute(db, create.c_str(), problem) && Execute(db, "COMMIT", problem);
  }
  if (!ready) {
    std::string ignored;
    Execute(db, "ROLLBACK", &ignored);
  }
  return ready;
}

}  // namespace

OpenedRecord OpenSavedRecord(const std::filesystem::path& file) {
  if (file.empty())
    return Unavailable(file, "no data folder (neither XDG_DATA_HOME nor HOME is set)");
  if (file.has_parent_path() && !MakeFolderWithParents(file.parent_path())) {
    return Unavailable(file, "its folder cannot be made");
  }
  sqlite3* db = nullptr;
  const int code =
      sqlite3_open_v2(Utf8OfPath(file).c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (code != SQLITE_OK) {
    const std::string problem = db != nullptr ? Problem(db) : std::string(sqlite3_errstr(code));
    sqlite3_close(db);
    return Unavailable(file, problem);
  }
  // Two runs opening a new record at once: while one turns its journal write-ahead, SQLite can
  // answer the other's first read "locked" without waiting in its busy handler. Such an answer
  // is retried for as long as a write would wait.
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyTimeoutMilliseconds);
  std::string problem;
  while (!Prepare(db, &problem)) {
    const int primary = sqlite3_errcode(db) & 0xff;
    if ((primary != SQLITE_BUSY && primary != SQLITE_LOCKED) ||
        std::chrono::steady_clock::now() >= deadline) {
      sqlite3_close(db);
      return Unavailable(file, problem);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    problem.clear();
  }
  return {RecordState::kAvailable, std::make_unique<SqliteRecord>(db), {}};
}

std::filesystem::path SavedRecordPath(std::string_view xdgDataHome, std::string_view home) {
  std::filesystem::path base;
  if (!xdgDataHome.empty() && PathFromUtf8(xdgDataHome).is_absolute()) {
    base = PathFromUtf8(xdgDataHome);
  } else if (!home.empty()) {
    base = PathFromUtf8(home) / ".local" / "share";
  } else {
    return {};
  }
  return base / "quorvane" / "saved.sqlite";
}

std::filesystem::path WindowsSavedRecordPath(std::string_view localAppData) {
  const std::filesystem::path base = PathFromUtf8(localAppData);
  if (localAppData.empty() || !base.is_absolute()) return {};
  return base / "quorvane" / "saved.sqlite";
}

std::filesystem::path DefaultSavedRecordPath() {
#if defined(_WIN32)
  return WindowsSavedRecordPath(EnvironmentVariable("LOCALAPPDATA").value_or(""));
#else
  return SavedRecordPath(EnvironmentVariable("XDG_DATA_HOME").value_or(""),
                         EnvironmentVariable("HOME").value_or(""));
#endif
}

Text StatusAlreadySaved() { return TextFromUtf8("已保存过"); }
Text StatusRecordUnavailable() { return TextFromUtf8("保存记录无法写入"); }

}  // namespace quorvane
