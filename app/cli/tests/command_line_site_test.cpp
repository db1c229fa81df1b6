// The real program's command line against today's site, served from loopback under the site's
// own host names: notes from arguments, a file and standard input, the JSON lines checked
// against the files on disk, the exit statuses, progress on a terminal and off it, and the run
// without any display; the whole note's options, the record of saved notes, the settings file
// and the locale's language. The same tests run the Windows program under wine
// (app_windows_command_line_tests), but for those that are Linux's own (a terminal's progress,
// the run without a display, a read-only mount, the settings folder, the locale): see
// windows_command_line_site_test.cpp for Windows'.
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "command_line_site_fixture.h"
#include "quorvane/settings/settings.h"

namespace quorvane::clitest {
namespace {

TEST_F(CommandLineTest, ThreeNotesAsArgumentsWithJson) {
  const std::string share = apptest::ShareText(apptest::kShortLink);
  const std::string rednote = apptest::NoteAddress("www.rednote.com", apptest::kPictureNoteId);
  const ProgramRun run = Run({"--json", "-o", "new/nested/folder", share, VideoNote(), rednote});
  ASSERT_EQ(run.status, 0) << run.err;

  const struct {
    std::string input;
    std::string address;
    const char* noteId;
    const char* type;
    int found;
  } expected[] = {
      {share, PictureNote(), apptest::kPictureNoteId, "normal", 3},
      {VideoNote(), VideoNote(), apptest::kVideoNoteId, "video", 1},
      {rednote, rednote, apptest::kPictureNoteId, "normal", 3},
  };
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  std::set<std::string> listed;
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i].address);
    const nlohmann::json note = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(note.is_object()) << lines[i];
    EXPECT_EQ(note.value("input", ""), expected[i].input);
    EXPECT_EQ(note.value("address", ""), expected[i].address);
    EXPECT_EQ(note.value("note_id", ""), expected[i].noteId);
    EXPECT_EQ(note.value("type", ""), expected[i].type);
    EXPECT_EQ(note.value("found", -1), expected[i].found);
    EXPECT_EQ(note.value("saved", -1), expected[i].found);
    EXPECT_EQ(note.value("failed", -1), 0);
    EXPECT_EQ(note.value("motions_failed", -1), 0);
    EXPECT_EQ(note.value("status", ""), "下载完毕");
    EXPECT_EQ(note.value("reason", ""), "none");
    EXPECT_EQ(note.value("ok", false), true);
    std::vector<std::string> files;
    for (const auto& file : note.at("files")) {
      const std::string path = file.get<std::string>();
      EXPECT_EQ(path.rfind("new/nested/folder/", 0), 0u) << path;
      files.push_back(path);
      listed.insert(fs::path(path).filename().string());
    }
    ExpectNoteFiles(expected[i].noteId, files);
  }
  // Nothing on disk that no line names.
  EXPECT_EQ(FilesIn(Folder("new/nested/folder")), listed);
  EXPECT_EQ(listed.size(), 9u);
}

// Addresses from a file, from standard input, and from both arguments and a file: blank lines
// and comments skipped, CR LF and a byte order mark tolerated; the paths on standard output,
// the default folder 小红书 in the current directory.
TEST_F(CommandLineTest, NotesFromAFileAndStandardInput) {
  const std::string list = "\xEF\xBB\xBF# my notes\r\n\r\n" + PictureNote() +
                           "\r\n   # the video next\r\n\t\r\n" + apptest::ShareText(VideoNote()) +
                           "\r\n";
  ASSERT_TRUE(qt::WriteWholeFile(directory_.Path() + "/list.txt", list));
  ASSERT_TRUE(qt::WriteWholeFile(directory_.Path() + "/video.txt", "#\n" + VideoNote()));
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::string input;
  } rows[] = {
      {"file", {"-i", "list.txt"}, ""},
      {"standard input", {"--input", "-"}, list},
      {"argument, then a file", {PictureNote(), "--input=video.txt"}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(Folder());
    const ProgramRun run = Run(row.arguments, row.input);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> paths = ListedPaths(run.out);
    ASSERT_EQ(paths.size(), 5u) << run.out;
    std::set<std::string> names;
    for (const std::string& path : paths) {
      EXPECT_EQ(path.rfind("小红书/", 0), 0u) << path;
      names.insert(fs::path(path).filename().string());
    }
    EXPECT_EQ(FilesIn(Folder()), names);
    // The picture note's four files first, then the video.
    ExpectNoteFiles(apptest::kPictureNoteId, {paths.begin(), paths.begin() + 4});
    ExpectNoteFiles(apptest::kVideoNoteId, {paths.begin() + 4, paths.end()});
    // Off a terminal: one plain line per note, nothing redrawn.
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0], "note 1/2  下载完毕  4 files  " + PictureNote());
    EXPECT_EQ(lines[1], "note 2/2  下载完毕  1 file  " + VideoNote());
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
    EXPECT_EQ(run.err.find('\x1b'), std::string::npos);
  }
}

// Exit status 1 when a note or an item fails; each failure is named with the window's text, and
// the run goes on to the next note.
TEST_F(CommandLineTest, FailedNotesAreNamedAndTheRunGoesOn) {
  const std::string picture = PictureNote();
  const struct {
    const char* label;
    std::string first;
    int status;
    const char* outcome;
    const char* reason;
  } rows[] = {
      {"a good note", VideoNote(), 0, "下载完毕", "none"},
      // The site's refusals.
      {"deleted note", apptest::NoteAddress("www.xiaohongshu.com", apptest::kMissingNoteId), 1,
       "笔记不存在或不可见", "note_missing"},
      {"verification", apptest::NoteAddress("www.xiaohongshu.com", apptest::kCaptchaNoteId), 1,
       "需要验证，请稍后再试", "verification"},
      {"dead short link", apptest::ShareText(apptest::kDeadShortLink), 1, "短链接无效",
       "bad_short_link"},
      // Not a note at all: never fetched.
      {"profile page", "https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee", 1,
       "不是笔记页面", "not_a_note"},
      {"search page", "https://www.xiaohongshu.com/search_result?keyword=%E7%8C%AB", 1,
       "不是笔记页面", "not_a_note"},
      {"the site's home", "https://www.rednote.com/", 1, "不是笔记页面", "not_a_note"},
      {"another site", "https://example.com/explore/6757a1c2000000000203f4e5", 1,
       "不是小红书的地址", "not_the_site"},
      {"plain words", "周末的猫", 1, "不是小红书的地址", "not_the_site"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(Folder());
    const ProgramRun run = Run({"--json", row.first, picture});
    EXPECT_EQ(run.status, row.status) << run.err;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const nlohmann::json first = nlohmann::json::parse(lines[0], nullptr, false);
    const nlohmann::json second = nlohmann::json::parse(lines[1], nullptr, false);
    ASSERT_TRUE(first.is_object() && second.is_object()) << run.out;
    EXPECT_EQ(first.value("status", ""), row.outcome);
    EXPECT_EQ(first.value("reason", ""), row.reason);
    EXPECT_EQ(first.value("ok", true), row.status == 0);
    EXPECT_EQ(first.value("input", ""), row.first);
    EXPECT_EQ(second.value("ok", false), true);
    EXPECT_EQ(second.at("files").size(), 4u);
    const std::vector<std::string> err = Lines(run.err);
    ASSERT_EQ(err.size(), 2u) << run.err;
    EXPECT_EQ(err[0].rfind(std::string("note 1/2  ") + row.outcome + "  ", 0), 0u) << err[0];
    EXPECT_EQ(err[1].rfind("note 2/2  下载完毕  4 files  ", 0), 0u) << err[1];
  }
  // Only site pages and short links were asked for: never example.com, never a profile.
  for (const auto& request : Site().server().TakeReceivedRequests(0, 200ms)) {
    EXPECT_EQ(request.target.find("/user/profile/5f0000000000000001c0ffee?"), std::string::npos);
    EXPECT_EQ(request.target.find("search_result"), std::string::npos);
  }
}

// The next note's page is fetched while this note's items download, and every page once: the
// first note's video comes slowly (paced by nginx), and the second note's page is answered
// before it ends. Its result and order are those of a run one note after another.
TEST_F(CommandLineTest, TheNextPageComesWhileThisNoteDownloads) {
  auto& server = Site().server();
  ASSERT_TRUE(
      server.WriteFile("sns-video-bd.xhscdn.com/paced/ahead.mp4", apptest::Mp4Bytes(1 << 20, 52)));
  ASSERT_TRUE(server.WriteFile(
      std::string("www.xiaohongshu.com/explore/") + apptest::kPacedVideoNoteId,
      apptest::VideoNotePageWithStream("https://sns-video-bd.xhscdn.com/paced/ahead.mp4",
                                       apptest::kPacedVideoNoteId)));
  const std::string pacedNote =
      apptest::NoteAddress("www.xiaohongshu.com", apptest::kPacedVideoNoteId);
  const ProgramRun run = Run({"--json", pacedNote, PictureNote(), VideoNote()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const char* const noteIds[] = {apptest::kPacedVideoNoteId, apptest::kPictureNoteId,
                                 apptest::kVideoNoteId};
  for (size_t i = 0; i < 3; ++i) {
    const nlohmann::json note = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(note.is_object()) << lines[i];
    EXPECT_EQ(note.value("note_id", ""), noteIds[i]);
    EXPECT_EQ(note.value("ok", false), true);
  }

  // nginx logs a request when its answer is sent: in that order.
  std::vector<std::string> targets;
  for (const auto& request : server.TakeReceivedRequests(0, 200ms)) {
    targets.push_back(request.target.substr(0, request.target.find('?')));
  }
  const auto position = [&](const std::string& target) {
    return std::find(targets.begin(), targets.end(), target) - targets.begin();
  };
  for (const char* noteId : noteIds) {
    SCOPED_TRACE(noteId);
    EXPECT_EQ(std::count(targets.begin(), targets.end(), std::string("/explore/") + noteId), 1);
  }
  EXPECT_LT(position(std::string("/explore/") + apptest::kPictureNoteId),
            position("/paced/ahead.mp4"));
}

// One picture that cannot be had at all: the others are saved, the note counts as failed.
TEST_F(CommandLineTest, AFailedItemFailsTheRun) {
  apptest::RemoveFile(Site().server(), apptest::PictureDisplayFile(3));
  const ProgramRun run = Run({"--json", PictureNote()});
  apptest::ServeFile(Site().server(), apptest::PictureDisplayFile(3),
                     apptest::PictureNoteFiles().display3);
  EXPECT_EQ(run.status, 1) << run.err;
  const nlohmann::json note = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(note.is_object()) << run.out;
  EXPECT_EQ(note.value("found", -1), 3);
  EXPECT_EQ(note.value("saved", -1), 2);
  EXPECT_EQ(note.value("failed", -1), 1);
  EXPECT_EQ(note.value("status", ""), "成功 2，失败 1");
  EXPECT_EQ(note.value("reason", ""), "items_failed");
  EXPECT_EQ(note.value("ok", true), false);
  EXPECT_EQ(note.at("files").size(), 3u);
  EXPECT_EQ(FilesIn(Folder()).size(), 3u);
  EXPECT_EQ(Lines(run.err).size(), 1u);
  EXPECT_EQ(run.err.rfind("note 1/1  成功 2，失败 1  3 files  ", 0), 0u) << run.err;
}

// Usage errors: status 2, the problem in one line and then the usage line; nothing is fetched
// and no folder made.
TEST_F(CommandLineTest, UsageErrorsExitWithTwo) {
  const std::string missing = directory_.Path() + "/no-such-list.txt";
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::string named;
  } rows[] = {
      {"unknown option", {"--bogus", PictureNote()}, "--bogus"},
      {"missing value", {PictureNote(), "-o"}, "--output"},
      {"timeout not a number", {"--timeout", "soon", PictureNote()}, "--timeout"},
      {"unreadable input file", {"-i", missing}, missing},
      {"input file is a folder", {"-i", directory_.Path()}, directory_.Path()},
      {"nothing to save", {"-q"}, "nothing to save"},
      // The whole note's options with values they do not take.
      {"unknown name field", {"--name", "{nickname}", PictureNote()}, "{nickname}"},
      {"unknown folder layout", {"--folders", "date", PictureNote()}, "--folders"},
      {"items backwards", {"--items", "5-3", PictureNote()}, "5-3"},
      {"unknown time mode", {"--mtime", "now", PictureNote()}, "--mtime"},
      {"skip-saved without a record",
       {"--skip-saved", "--no-record", PictureNote()},
       "--no-record"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const ProgramRun run = Run(row.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_EQ(lines[0].rfind("quorvane: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(row.named), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], kUsageLine);
    EXPECT_FALSE(fs::exists(Folder()));
    EXPECT_FALSE(fs::exists(DataFolder()));
  }
  EXPECT_TRUE(Site().server().TakeReceivedRequests(0, 100ms).empty());
}

// --help and --version answer on standard output with status 0.
TEST_F(CommandLineTest, HelpAndVersion) {
  const ProgramRun help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(std::string(kUsageLine) + "\n", 0), 0u) << help.out;
  EXPECT_NE(help.out.find("--json"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const ProgramRun version = Run({"-V"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "quorvane 1.0\n");
  EXPECT_EQ(version.err, "");
  EXPECT_FALSE(fs::exists(Folder()));
}

// The page fetch's settings reach the site: the cookie from the environment or the option, the
// proxy (here one that is not there, so the page cannot be had).
TEST_F(CommandLineTest, CookieAndProxyReachThePageFetch) {
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    const char* cookie;
  } rows[] = {
      {"from the environment",
       {PictureNote()},
       {"QUORVANE_COOKIE=web_session=from-env"},
       "web_session=from-env"},
      {"the option wins",
       {"--cookie", "web_session=given", PictureNote()},
       {"QUORVANE_COOKIE=web_session=from-env"},
       "web_session=given"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    Site().server().TakeReceivedRequests(0, 50ms);
    const ProgramRun run = Run(row.arguments, "", row.environment);
    EXPECT_EQ(run.status, 0) << run.err;
    bool pageSeen = false;
    for (const auto& request : Site().server().TakeReceivedRequests(6)) {
      if (request.target.rfind("/explore/", 0) != 0) continue;
      pageSeen = true;
      EXPECT_EQ(request.Header("cookie"), row.cookie);
    }
    EXPECT_TRUE(pageSeen);
  }

  Site().server().TakeReceivedRequests(0, 50ms);
  const std::string proxy = "127.0.0.1:" + std::to_string(ClosedPort());
  const ProgramRun run = Run({"--proxy", proxy, "--json", "-q", PictureNote()});
  EXPECT_EQ(run.status, 1);
  const nlohmann::json note = nlohmann::json::parse(run.out, nullptr, false);
  ASSERT_TRUE(note.is_object()) << run.out;
  EXPECT_EQ(note.value("ok", true), false);
  EXPECT_EQ(note.value("status", ""), "711 发送请求失败!");
  // Nothing listens where the proxy should be.
  EXPECT_EQ(note.value("reason", ""), "proxy");
  EXPECT_EQ(note.at("files").size(), 0u);
  EXPECT_TRUE(Site().server().TakeReceivedRequests(0, 100ms).empty());
}

// On a terminal the note's line is redrawn in place with the item, a bar and the bytes, and left
// as the note's outcome; --quiet leaves only failures.
TEST_F(CommandLineTest, ProgressOnATerminal) {
  if (kUnderWine) {
    GTEST_SKIP() << "wine draws its console on the terminal itself (see the Windows rows)";
  }
  const ProgramRun run = Run({PictureNote(), VideoNote()}, "", {}, true);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Lines(run.out).size(), 5u) << run.out;
  EXPECT_NE(run.err.find("\rnote 1/2  "), std::string::npos);
  EXPECT_NE(run.err.find("\rnote 2/2  "), std::string::npos);
  EXPECT_NE(run.err.find("\x1b[K"), std::string::npos);
  // At least one redraw shows an item with its bar and bytes.
  bool barShown = false;
  for (size_t at = run.err.find("  item "); at != std::string::npos;
       at = run.err.find("  item ", at + 1)) {
    const std::string redraw = run.err.substr(at, run.err.find('\r', at) - at);
    barShown = barShown || (redraw.find("  [") != std::string::npos &&
                            redraw.find(" KiB") != std::string::npos);
  }
  EXPECT_TRUE(barShown) << run.err;
  const std::vector<std::string> shown = ShownLines(run.err);
  ASSERT_EQ(shown.size(), 2u) << run.err;
  EXPECT_EQ(shown[0], "note 1/2  下载完毕  4 files  " + PictureNote());
  EXPECT_EQ(shown[1], "note 2/2  下载完毕  1 file  " + VideoNote());

  // Both streams on one terminal: each note's outcome ends its progress line before its paths.
  const ProgramRun both = Run({PictureNote()}, "", {}, true, true);
  ASSERT_EQ(both.status, 0) << both.err;
  const std::vector<std::string> together = ShownLines(both.err);
  ASSERT_EQ(together.size(), 5u) << both.err;
  EXPECT_EQ(together[0], "note 1/1  下载完毕  4 files  " + PictureNote());
  for (size_t i = 1; i < together.size(); ++i) {
    EXPECT_EQ(together[i].rfind("小红书/", 0), 0u) << together[i];
  }

  // Quiet: no progress, no line for the good note, the failed one named.
  const std::string missing = apptest::NoteAddress("www.xiaohongshu.com", apptest::kMissingNoteId);
  const ProgramRun quiet = Run({"-q", PictureNote(), missing}, "", {}, true);
  EXPECT_EQ(quiet.status, 1);
  EXPECT_EQ(quiet.err.find("item"), std::string::npos) << quiet.err;
  EXPECT_EQ(ShownLines(quiet.err),
            std::vector<std::string>{"note 2/2  笔记不存在或不可见  0 files  " + missing});
}

// The note's JSON line, parsed; a discarded value when the run did not give exactly one.
nlohmann::json OneNote(const ProgramRun& run) {
  const std::vector<std::string> lines = Lines(run.out);
  if (lines.size() != 1) return nlohmann::json(nlohmann::json::value_t::discarded);
  return nlohmann::json::parse(lines[0], nullptr, false);
}

// The whole note as the command line asks for it: names from fields in author/note folders
// made under the output folder, the info files beside the media, the files' times from the
// note's publish time; the JSON line names every file, and nothing else is on disk.
TEST_F(CommandLineTest, TheWholeNoteInFoldersWithItsWords) {
  const ProgramRun run =
      Run({"--json", "--info", "--folders", "author/note", "--name", "{date}_{title}_{index}",
           "--mtime", "publish", "-o", "out", apptest::ShareText(apptest::kShortLink)});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json note = OneNote(run);
  ASSERT_TRUE(note.is_object()) << run.out;
  EXPECT_EQ(note.value("reason", ""), "none");
  EXPECT_EQ(note.value("status", ""), "下载完毕");
  EXPECT_EQ(note.at("warnings"), nlohmann::json::array());
  const std::string folder = "out/小桔子_5f0000000000000001c0ffee/2025-12-12_周末的猫 🐱_" +
                             std::string(apptest::kPictureNoteId) + "/";
  const std::string stem = folder + "2025-12-12_周末的猫 🐱_";
  EXPECT_EQ(note.at("files"), nlohmann::json::array({stem + "01.jpg", stem + "02.heic",
                                                     stem + "02.mp4", stem + "03.webp"}));
  const std::string id = apptest::kPictureNoteId;
  EXPECT_EQ(note.at("info_files"),
            nlohmann::json::array({folder + id + ".json", folder + id + ".txt"}));
  std::vector<std::string> files;
  for (const auto& file : note.at("files")) files.push_back(file.get<std::string>());
  ExpectNoteFiles(apptest::kPictureNoteId, files);

  // Beside the media, the note's words with the media's names in order.
  const nlohmann::json info =
      nlohmann::json::parse(ReadFile(Folder(folder + id + ".json")), nullptr, false);
  ASSERT_TRUE(info.is_object());
  EXPECT_EQ(info.value("note_id", ""), id);
  EXPECT_EQ(info.value("address", ""), PictureNote());
  EXPECT_EQ(info.value("title", ""), "周末的猫 🐱");
  EXPECT_EQ(info.at("author").value("nickname", ""), "小桔子");
  EXPECT_EQ(
      info.at("files"),
      nlohmann::json::array({"2025-12-12_周末的猫 🐱_01.jpg", "2025-12-12_周末的猫 🐱_02.heic",
                             "2025-12-12_周末的猫 🐱_02.mp4", "2025-12-12_周末的猫 🐱_03.webp"}));
  // A second apart per item, from the publish time 2025-12-12T19:46:40+08:00.
  const time_t published = 1765540000;
  const time_t seconds[] = {published, published + 1, published + 1, published + 2};
  for (size_t i = 0; i < files.size(); ++i) {
    SCOPED_TRACE(files[i]);
    struct stat status {};
    ASSERT_EQ(::stat(Folder(files[i]).c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, seconds[i]);
  }

  std::set<std::string> expected;
  files.push_back(folder + id + ".json");
  files.push_back(folder + id + ".txt");
  for (const std::string& file : files) {
    expected.insert(fs::path(file).lexically_relative("out").string());
  }
  EXPECT_EQ(FilesIn(Folder("out")), expected);
  // Without --json the paths of every file: the media in order, then the info files.
  fs::remove_all(Folder("out"));
  const ProgramRun plain = Run({"--info", "-o", "out", PictureNote()});
  ASSERT_EQ(plain.status, 0) << plain.err;
  const std::vector<std::string> paths = ListedPaths(plain.out);
  ASSERT_EQ(paths.size(), 6u) << plain.out;
  EXPECT_EQ(paths[4], "out/" + id + ".json");
  EXPECT_EQ(paths[5], "out/" + id + ".txt");
  EXPECT_EQ(Lines(plain.err),
            std::vector<std::string>{"note 1/1  下载完毕  6 files  " + PictureNote()});
}

// --items: only those items of each note are fetched and saved; a note without any of them
// says so, and the run fails.
TEST_F(CommandLineTest, OnlyTheChosenItems) {
  const ProgramRun run = Run({"--json", "--items", "2", PictureNote()});
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json note = OneNote(run);
  ASSERT_TRUE(note.is_object()) << run.out;
  EXPECT_EQ(note.value("found", -1), 3);
  EXPECT_EQ(note.value("saved", -1), 1);
  ASSERT_EQ(note.at("files").size(), 2u);
  const apptest::ServedPictureNote& served = apptest::PictureNoteFiles();
  EXPECT_TRUE(ReadFile(Folder(note.at("files")[0].get<std::string>())) == served.original2);
  EXPECT_TRUE(ReadFile(Folder(note.at("files")[1].get<std::string>())) == served.motion2);
  std::set<std::string> asked;
  for (const auto& request : Site().server().TakeReceivedRequests(3)) {
    asked.insert(request.Header("host") + request.target.substr(0, request.target.find('?')));
  }
  EXPECT_EQ(asked, (std::set<std::string>{
                       "www.xiaohongshu.com/explore/" + std::string(apptest::kPictureNoteId),
                       apptest::PictureOriginalFile(2), apptest::MotionMasterFile()}));

  const ProgramRun none = Run({"--json", "--items", "2-", VideoNote()});
  EXPECT_EQ(none.status, 1) << none.err;
  const nlohmann::json video = OneNote(none);
  ASSERT_TRUE(video.is_object()) << none.out;
  EXPECT_EQ(video.value("reason", ""), "no_chosen_items");
  EXPECT_EQ(video.value("status", ""), "笔记中没有所选的项");
  EXPECT_EQ(video.value("ok", true), false);
}

// --skip-saved on a second run: the notes saved by the first (into the record in the user's
// data folder) are skipped without a single request, not even for their pages, the next page
// not fetched ahead either; the run succeeds. A note whose file is gone is saved again.
TEST_F(CommandLineTest, SkipSavedOnASecondRunAsksForNothing) {
  const ProgramRun first = Run({"--json", PictureNote(), VideoNote()});
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_TRUE(fs::is_regular_file(DefaultRecord()));
  const std::set<std::string> saved = FilesIn(Folder());
  ASSERT_EQ(saved.size(), 5u);
  Site().server().TakeReceivedRequests(0, 200ms);

  const ProgramRun second = Run({"--json", "--skip-saved", PictureNote(), VideoNote()});
  EXPECT_EQ(second.status, 0) << second.err;
  const std::vector<std::string> lines = Lines(second.out);
  ASSERT_EQ(lines.size(), 2u) << second.out;
  const char* const ids[] = {apptest::kPictureNoteId, apptest::kVideoNoteId};
  for (size_t i = 0; i < 2; ++i) {
    const nlohmann::json note = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(note.is_object()) << lines[i];
    EXPECT_EQ(note.value("note_id", ""), ids[i]);
    EXPECT_EQ(note.value("reason", ""), "already_saved");
    EXPECT_EQ(note.value("status", ""), "已保存过");
    EXPECT_EQ(note.value("ok", false), true);
    EXPECT_EQ(note.at("files"), nlohmann::json::array());
  }
  EXPECT_EQ(Lines(second.err),
            (std::vector<std::string>{"note 1/2  已保存过  0 files  " + PictureNote(),
                                      "note 2/2  已保存过  0 files  " + VideoNote()}));
  EXPECT_TRUE(Site().server().TakeReceivedRequests(0, 500ms).empty());
  EXPECT_EQ(FilesIn(Folder()), saved);

  // The video note's file gone: that note is saved again, the other still skipped.
  const nlohmann::json video = nlohmann::json::parse(Lines(first.out).at(1), nullptr, false);
  ASSERT_TRUE(video.is_object()) << first.out;
  ASSERT_TRUE(fs::remove(Folder(video.at("files").at(0).get<std::string>())));
  const ProgramRun third = Run({"--json", "--skip-saved", PictureNote(), VideoNote()});
  EXPECT_EQ(third.status, 0) << third.err;
  const std::vector<std::string> again = Lines(third.out);
  ASSERT_EQ(again.size(), 2u) << third.out;
  EXPECT_EQ(nlohmann::json::parse(again[0]).value("reason", ""), "already_saved");
  EXPECT_EQ(nlohmann::json::parse(again[1]).value("reason", ""), "none");
  EXPECT_EQ(FilesIn(Folder()).size(), 5u);
}

// The record where --record says, or none with --no-record; one that cannot be written (here a
// folder mounted read-only in the test's own mount namespace: the tests run as root) leaves the
// notes saved with a warning in the JSON, the status and on standard error, even with --quiet.
TEST_F(CommandLineTest, TheRecordsPlaceAndARecordThatCannotBeWritten) {
  if (kUnderWine) GTEST_SKIP() << "Linux's own: a read-only mount seen by the program";
  const fs::path own = fs::path(directory_.Path()) / "own" / "saved.sqlite";
  ASSERT_EQ(Run({"-q", "--record", own.string(), VideoNote()}).status, 0);
  EXPECT_TRUE(fs::is_regular_file(own));
  ASSERT_EQ(Run({"-q", "--no-record", VideoNote()}).status, 0);
  EXPECT_FALSE(fs::exists(DataFolder()));

  const fs::path closed = fs::path(directory_.Path()) / "closed";
  const fs::path readOnly = closed / "saved.sqlite";
  ASSERT_EQ(Run({"-q", "--record", readOnly.string(), VideoNote()}).status, 0);
  ASSERT_TRUE(fs::is_regular_file(readOnly));
  ASSERT_EQ(::mount(closed.c_str(), closed.c_str(), nullptr, MS_BIND, nullptr), 0);
  ASSERT_EQ(::mount(nullptr, closed.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr),
            0);
  const std::string before = ReadFile(readOnly);
  fs::remove_all(Folder());
  for (const bool quiet : {false, true}) {
    SCOPED_TRACE(quiet ? "quiet" : "not quiet");
    std::vector<std::string> arguments = {"--json", "--skip-saved", "--record", readOnly.string(),
                                          PictureNote()};
    if (quiet) arguments.insert(arguments.begin(), "-q");
    const ProgramRun run = Run(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    const nlohmann::json note = OneNote(run);
    ASSERT_TRUE(note.is_object()) << run.out;
    EXPECT_EQ(note.value("reason", ""), "none");
    EXPECT_EQ(note.value("ok", false), true);
    EXPECT_EQ(note.value("saved", -1), 3);
    EXPECT_EQ(note.value("status", ""), "保存记录无法写入");
    ASSERT_EQ(note.at("warnings").size(), 1u);
    const nlohmann::json& warning = note.at("warnings")[0];
    EXPECT_EQ(warning.value("warning", ""), "record_not_written");
    EXPECT_EQ(warning.value("detail", "").rfind(readOnly.string() + ": ", 0), 0u) << warning;
    std::vector<std::string> files;
    for (const auto& file : note.at("files")) files.push_back(file.get<std::string>());
    ExpectNoteFiles(apptest::kPictureNoteId, files);
    const std::vector<std::string> err = Lines(run.err);
    ASSERT_EQ(err.size(), quiet ? 1u : 2u) << run.err;
    if (!quiet) EXPECT_EQ(err[0], "note 1/1  保存记录无法写入  4 files  " + PictureNote());
    EXPECT_EQ(err.back().rfind("note 1/1  warning: record_not_written: " + readOnly.string(), 0),
              0u)
        << err.back();
  }
  EXPECT_EQ(ReadFile(readOnly), before);
  ::umount2(closed.c_str(), MNT_DETACH);
}

// No display at all: without arguments the program says so in one line and does nothing; with
// them it runs, and neither ever loads the window's libraries.
TEST_F(CommandLineTest, WithoutAnyDisplay) {
  if (kUnderWine) GTEST_SKIP() << "Linux's own: the Windows program has no window yet";
  const ProgramRun bare = Run({}, "", {"LD_DEBUG=libs"});
  EXPECT_EQ(bare.status, 1);
  EXPECT_EQ(bare.out, "");
  std::vector<std::string> said;
  for (const std::string& line : Lines(bare.err)) {
    // The loader's own lines start with its process id and a tab.
    if (line.find('\t') == std::string::npos) said.push_back(line);
  }
  ASSERT_EQ(said.size(), 1u) << bare.err;
  EXPECT_NE(said[0].find("no display"), std::string::npos) << said[0];
  EXPECT_EQ(bare.err.find("libQt6"), std::string::npos);
  EXPECT_EQ(bare.err.find("libquorvane_window"), std::string::npos);
  EXPECT_FALSE(fs::exists(Folder()));

  const ProgramRun run = Run({"-q", PictureNote()}, "", {"LD_DEBUG=libs"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(Lines(run.out).size(), 4u);
  EXPECT_EQ(run.err.find("libQt6"), std::string::npos);
  EXPECT_EQ(run.err.find("libquorvane_window"), std::string::npos);
}

// The settings the window keeps serve the command line for what its options leave unset: the
// cookie reaches the page fetch and never shows on standard output or standard error; the
// folder takes the pictures. --no-config reads none, --config another file, and a named file
// that is not there is a usage error.
TEST_F(CommandLineTest, TheWindowsSettingsFillWhatTheOptionsLeaveUnset) {
  if (kUnderWine) GTEST_SKIP() << "Linux's own: wine gives the program the prefix's settings folder";
  const std::string secret = "web_session=0400698ebd1b2d4bsecret";
  Settings settings;
  settings.cookie = secret;
  settings.folder = Folder("chosen").string();
  ASSERT_TRUE(WriteSettingsFile(SettingsFilePath(ConfigFolder().string(), ""), settings));
  const fs::path other = fs::path(directory_.Path()) / "other.conf";
  Settings otherSettings;
  otherSettings.cookie = "Cookie: web_session=other";
  ASSERT_TRUE(WriteSettingsFile(other, otherSettings));

  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::string cookie;  // the page request's, empty: none
    std::string folder;  // where the pictures went
  } rows[] = {
      {"the window's settings", {"--json", PictureNote()}, secret, "chosen"},
      {"on a terminal too", {PictureNote()}, secret, "chosen"},
      {"the options win",
       {"--json", "--cookie", "web_session=given", "-o", "given", PictureNote()},
       "web_session=given",
       "given"},
      {"no settings", {"--json", "--no-config", PictureNote()}, "", "小红书"},
      {"another file",
       {"--json", "--config", other.string(), PictureNote()},
       "web_session=other",
       "小红书"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(Folder("chosen"));
    fs::remove_all(Folder("given"));
    fs::remove_all(Folder());
    Site().server().TakeReceivedRequests(0, 50ms);
    const ProgramRun run = Run(row.arguments, "", {}, &row == &rows[1]);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("secret"), std::string::npos) << run.out;
    EXPECT_EQ(run.err.find("secret"), std::string::npos) << run.err;
    bool pageSeen = false;
    for (const auto& request : Site().server().TakeReceivedRequests(6)) {
      if (request.target.rfind("/explore/", 0) != 0) continue;
      pageSeen = true;
      EXPECT_EQ(request.Header("cookie"), row.cookie);
    }
    EXPECT_TRUE(pageSeen);
    EXPECT_EQ(FilesIn(Folder(row.folder)).size(), 4u) << row.folder;
  }

  const ProgramRun missing = Run({"--config", "/nonexistent/quorvane.conf", PictureNote()});
  EXPECT_EQ(missing.status, 2);
  EXPECT_NE(missing.err.find("/nonexistent/quorvane.conf"), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find(kUsageLine), std::string::npos) << missing.err;
}

// Standard error speaks the language the locale names; standard output (the JSON lines) keeps
// the job's own words, for the machines that read it.
TEST_F(CommandLineTest, TellsInTheLanguageOfTheLocale) {
  if (kUnderWine) GTEST_SKIP() << "Linux's own: Windows speaks its display language, not the locale variables";
  const struct {
    const char* label;
    std::vector<std::string> environment;
    const char* done;
    const char* notTheSite;
  } rows[] = {
      {"English", {"LANG=en_US.UTF-8"}, "  Done  ", "  Not a Xiaohongshu address  "},
      {"Chinese", {"LANG=zh_CN.UTF-8"}, "  下载完毕  ", "  不是小红书的地址  "},
      {"LC_ALL wins",
       {"LANG=zh_CN.UTF-8", "LC_ALL=en_GB.UTF-8"},
       "  Done  ",
       "  Not a Xiaohongshu address  "},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const ProgramRun run =
        Run({"--json", PictureNote(), "https://example.com/"}, "", row.environment);
    EXPECT_EQ(run.status, 1) << run.err;
    const std::vector<std::string> lines = Lines(run.err);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    EXPECT_NE(lines[0].find(row.done), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find(row.notTheSite), std::string::npos) << lines[1];
    const std::vector<std::string> json = Lines(run.out);
    ASSERT_EQ(json.size(), 2u) << run.out;
    EXPECT_EQ(nlohmann::json::parse(json[0]).value("status", ""), "下载完毕");
    EXPECT_EQ(nlohmann::json::parse(json[1]).value("status", ""), "不是小红书的地址");
  }
}

// The page's and the short links' hosts; every other request is one for a medium.
bool IsMediaRequest(const qt::ReceivedRequest& request) {
  const std::string host = request.Header("host");
  return host != "www.xiaohongshu.com" && host != "www.rednote.com" && host != "xhslink.com" &&
         host != "xhslink.cn";
}

// Today's notes in every form, on the command line: short links on xhslink.cn, the mobile page,
// rednote's hosts, originals of every folder, a master that expires on the way; each saved whole,
// and no medium asked over plain http.
TEST_F(CommandLineTest, TodaysNotesEndToEnd) {
  const apptest::ServedNotes2026& files = apptest::Notes2026Files();
  const apptest::ServedPictureNote& picture = apptest::PictureNoteFiles();
  const struct {
    const char* label;
    std::string input;
    const char* noteId;
    std::map<std::string, std::string> expected;  // by extension
  } rows[] = {
      {"xhslink.cn /o/ in a share text",
       apptest::ShareText(apptest::ShortLinksOnCn()[2]),
       apptest::kPictureNoteId,
       {{".jpg", picture.original1},
        {".heic", picture.original2},
        {".mp4", picture.motion2},
        {".webp", picture.display3}}},
      {"a short link to the mobile page",
       apptest::kMobileShortLink,
       apptest::kMobileNoteId,
       {{".jpg", files.mobileOriginal1},
        {".heic", files.mobileOriginal2},
        {".mp4", files.mobileMotion2}}},
      {"rednote",
       apptest::NoteAddress("www.rednote.com", apptest::kRednoteNoteId),
       apptest::kRednoteNoteId,
       {{".jpg", files.rednoteOriginal1}, {".webp", files.rednoteDisplay2}}},
      {"originals of every folder",
       apptest::NoteAddress("www.xiaohongshu.com", apptest::kPicture2026NoteId),
       apptest::kPicture2026NoteId,
       {{".jpg", files.pictureOriginal1},
        {".webp", files.pictureDisplay2},
        {".mp4", files.pictureMotion2},
        {".heic", files.pictureOriginal3}}},
      {"a master that expires on the way",
       apptest::NoteAddress("www.xiaohongshu.com", apptest::kExpiringVideoNoteId),
       apptest::kExpiringVideoNoteId,
       {{".mp4", files.expiringVideo}}},
  };
  std::vector<std::string> arguments = {"--json", "-o", "today"};
  for (const auto& row : rows) arguments.push_back(row.input);
  const ProgramRun run = Run(arguments);
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), std::size(rows)) << run.out;
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(rows[i].label);
    const nlohmann::json note = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(note.is_object()) << lines[i];
    EXPECT_EQ(note.value("note_id", ""), rows[i].noteId);
    EXPECT_EQ(note.value("reason", ""), "none");
    EXPECT_EQ(note.value("status", ""), "下载完毕");
    std::map<std::string, std::string> saved;
    for (const auto& file : note.at("files")) {
      const fs::path path = fs::path(directory_.Path()) / file.get<std::string>();
      EXPECT_EQ(saved.count(path.extension().string()), 0u) << path;
      saved[path.extension().string()] = ReadFile(path);
    }
    EXPECT_EQ(saved.size(), rows[i].expected.size());
    for (const auto& [extension, bytes] : rows[i].expected) {
      SCOPED_TRACE(extension);
      ASSERT_EQ(saved.count(extension), 1u);
      EXPECT_TRUE(saved.at(extension) == bytes);
    }
  }
  size_t media = 0;
  for (const auto& request : Site().server().TakeReceivedRequests(20)) {
    if (!IsMediaRequest(request)) continue;
    ++media;
    EXPECT_EQ(request.scheme, "https") << request.Header("host") << request.target;
  }
  EXPECT_GE(media, 15u);
}

// Each of the site's answers: its own status text and reason in the JSON line and on standard
// error, nothing saved, exit status 1; the run goes on to the next note.
TEST_F(CommandLineTest, EachOfTheSitesAnswersHasItsStatusAndReason) {
  const std::vector<apptest::ServedAnswer> answers = apptest::ServedSiteAnswers();
  std::vector<std::string> arguments = {"--json"};
  for (const apptest::ServedAnswer& answer : answers) arguments.push_back(answer.pasted);
  arguments.push_back(PictureNote());
  const ProgramRun run = Run(arguments);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), answers.size() + 1) << run.out;
  const std::vector<std::string> err = Lines(run.err);
  ASSERT_EQ(err.size(), answers.size() + 1) << run.err;
  for (size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(answers[i].label);
    const nlohmann::json note = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(note.is_object()) << lines[i];
    EXPECT_EQ(note.value("input", ""), answers[i].pasted);
    EXPECT_EQ(note.value("status", ""), answers[i].status);
    EXPECT_EQ(note.value("reason", ""), answers[i].reason);
    EXPECT_EQ(note.value("ok", true), false);
    EXPECT_EQ(note.at("files").size(), 0u);
    const std::string prefix = "note " + std::to_string(i + 1) + "/" +
                               std::to_string(answers.size() + 1) + "  " + answers[i].status +
                               "  0 files  ";
    EXPECT_EQ(err[i].rfind(prefix, 0), 0u) << err[i];
  }
  const nlohmann::json last = nlohmann::json::parse(lines.back(), nullptr, false);
  ASSERT_TRUE(last.is_object());
  EXPECT_EQ(last.value("ok", false), true);
  EXPECT_EQ(FilesIn(Folder()).size(), 4u);  // the last note's files alone
}

// A short link that cannot be fetched is named by what failed (the network, the timeout), never
// as a bad link.
TEST_F(CommandLineTest, AShortLinkThatCannotBeFetchedSaysWhatFailed) {
  const ProgramRun run =
      Run({"--json", "--timeout", "2", apptest::ShareText(apptest::kUnansweredShortLink),
           apptest::kSilentShortLink, apptest::ShareText(apptest::kDeadShortLink)});
  EXPECT_EQ(run.status, 1) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 3u) << run.out;
  const char* const reasons[] = {"network", "timeout", "bad_short_link"};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(reasons[i]);
    const nlohmann::json note = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(note.is_object()) << lines[i];
    EXPECT_EQ(note.value("reason", ""), reasons[i]);
    const std::string status = note.value("status", "");
    if (i < 2) {
      // The page fetch's own numbered message.
      EXPECT_EQ(status.rfind("71", 0), 0u) << status;
    } else {
      EXPECT_EQ(status, "短链接无效");
    }
  }
}

// --prefer-h264: the best h264 stream of a note that has one; without it, the best stream.
TEST_F(CommandLineTest, PreferH264ChoosesTheH264Stream) {
  const apptest::ServedNotes2026& files = apptest::Notes2026Files();
  const std::string note = apptest::NoteAddress("www.xiaohongshu.com", apptest::kVideo2026NoteId);
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    const std::string& expected;
  } rows[] = {
      {"best", {"--json", note}, files.videoBest},
      {"h264", {"--json", "--prefer-h264", note}, files.videoBestH264},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(Folder());
    const ProgramRun run = Run(row.arguments);
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json line = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(line.is_object()) << run.out;
    ASSERT_EQ(line.at("files").size(), 1u);
    EXPECT_TRUE(ReadFile(fs::path(directory_.Path()) / line.at("files")[0].get<std::string>()) ==
                row.expected);
  }
}

// --user-agent: every request to the site carries it, and no client hint says another browser;
// the cookie goes with the short link and the page.
TEST_F(CommandLineTest, UserAgentAndCookieReachTheSite) {
  const std::string firefox =
      "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:145.0) Gecko/20100101 Firefox/145.0";
  const ProgramRun run = Run({"--user-agent", firefox, "--cookie", "web_session=given", "-q",
                              apptest::ShortLinksOnCn()[0]});
  EXPECT_EQ(run.status, 0) << run.err;
  const auto requests = Site().server().TakeReceivedRequests(7);
  ASSERT_GE(requests.size(), 7u);
  EXPECT_EQ(requests[0].Header("host"), "xhslink.cn");
  for (const auto& request : requests) {
    SCOPED_TRACE(request.Header("host") + request.target);
    EXPECT_EQ(request.Header("user-agent"), firefox);
    EXPECT_FALSE(request.HasHeader("sec-ch-ua"));
    EXPECT_FALSE(request.HasHeader("sec-ch-ua-platform"));
    if (!IsMediaRequest(request)) EXPECT_EQ(request.Header("cookie"), "web_session=given");
  }

  // An agent that cannot go on a header line is a usage error; nothing is fetched.
  const ProgramRun bad = Run({"--user-agent", "Mozilla/5.0\r\nX-Injected: 1", PictureNote()});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("--user-agent"), std::string::npos) << bad.err;
  EXPECT_TRUE(Site().server().TakeReceivedRequests(0, 100ms).empty());
}

}  // namespace
}  // namespace quorvane::clitest