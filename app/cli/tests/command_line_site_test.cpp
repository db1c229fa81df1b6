// The real program's command line against today's site, served from loopback under the site's
// own host names: notes from arguments, a file and standard input, the JSON lines checked
// against the files on disk, the exit statuses, progress on a terminal and off it, and the run
// without any display. The same tests run the Windows program under wine
// (app_windows_command_line_tests), but for the two that are Linux's own (a terminal's
// progress, the run without a display): see windows_command_line_site_test.cpp for Windows'.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "command_line_site_fixture.h"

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

}  // namespace
}  // namespace quorvane::clitest