// The real program's command line against today's site, served from loopback under the site's
// own host names: notes from arguments, a file and standard input, the JSON lines checked
// against the files on disk, the exit statuses, progress on a terminal and off it, and the run
// without any display. The program runs as a child of this process, so it resolves the site's
// names to loopback and trusts the test CA as this process does.
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "quorvane/testing/test_servers.h"
#include "site_fixtures.h"

extern char** environ;

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

// First, so that the host names are mapped before any other thread or process starts.
qt::SiteEnvironment* const site = qt::AddEnvironment(new qt::SiteEnvironment(apptest::ServeSite));

const char* const kUsageLine = "usage: quorvane [options] [ADDRESS | SHARE-TEXT ...]";

std::string PictureNote() {
  return apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId);
}
std::string VideoNote() {
  return apptest::NoteAddress("www.xiaohongshu.com", apptest::kVideoNoteId);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// The regular files below folder (paths relative to it), sorted.
std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

// What each note saves, by extension: the served files' bytes.
std::map<std::string, std::string> ExpectedFiles(const std::string& noteId) {
  if (noteId == apptest::kVideoNoteId) {
    return {{".mp4", ReadFile(site->server().DocumentRoot() + "/" + apptest::VideoOriginFile())}};
  }
  const apptest::ServedPictureNote& files = apptest::PictureNoteFiles();
  return {{".jpg", files.original1},
          {".heic", files.original2},
          {".mp4", files.motion2},
          {".webp", files.display3}};
}

struct ProgramRun {
  int status = -1;  // the exit status; 128 + signal when killed
  std::string out;
  std::string err;
};

struct ProgramSettings {
  std::vector<std::string> arguments;    // after the program's name
  std::string directory;                 // where it runs
  std::string input;                     // its standard input
  std::vector<std::string> environment;  // "NAME=value" added to the test's own
  bool terminal = false;                 // standard error on a pseudo-terminal
  bool outputOnTerminal = false;         // standard output there too (into ProgramRun::err)
};

// The test's environment without a display (the command line must need none) and without a
// cookie of its own, plus the given variables.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('='));
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name == "QUORVANE_COOKIE") {
      continue;
    }
    result.push_back(variable);
  }
  result.insert(result.end(), added.begin(), added.end());
  return result;
}

// Runs the program to its end (at most two minutes, then it is killed).
ProgramRun RunProgram(const ProgramSettings& settings) {
  ProgramRun run;
  int in[2], out[2], err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return run;
  if (settings.terminal) {
    if (::openpty(&err[0], &err[1], nullptr, nullptr, nullptr) != 0) return run;
    ::fcntl(err[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(err[1], F_SETFD, FD_CLOEXEC);
  } else if (::pipe2(err, O_CLOEXEC) != 0) {
    return run;
  }

  std::vector<std::string> arguments = {QUORVANE_PROGRAM};
  arguments.insert(arguments.end(), settings.arguments.begin(), settings.arguments.end());
  const std::vector<std::string> environment = ChildEnvironment(settings.environment);
  std::vector<char*> argv, envp;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  for (const std::string& variable : environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, settings.outputOnTerminal ? err[1] : out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  if (!settings.directory.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, settings.directory.c_str());
  }
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  if (failed != 0) {
    ::close(in[1]);
    ::close(out[0]);
    ::close(err[0]);
    return run;
  }
  // The inputs are small: they fit the pipe's buffer.
  if (!settings.input.empty()) {
    const ssize_t written = ::write(in[1], settings.input.data(), settings.input.size());
    EXPECT_EQ(written, static_cast<ssize_t>(settings.input.size()));
  }
  ::close(in[1]);

  const auto deadline = std::chrono::steady_clock::now() + 120s;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* sinks[2] = {&run.out, &run.err};
  int open = 2;
  while (open > 0 && std::chrono::steady_clock::now() < deadline) {
    if (::poll(fds, 2, 200) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[65536];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        sinks[i]->append(buffer, static_cast<size_t>(got));
      } else {
        // End of the pipe, or EIO once a terminal's last writer has gone.
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  for (const pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  if (open > 0) ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// What a terminal shows at the end: each line as its last redraw left it.
std::vector<std::string> ShownLines(const std::string& terminalOutput) {
  std::vector<std::string> shown;
  for (std::string line : Lines(terminalOutput)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    line = line.substr(line.rfind('\r') == std::string::npos ? 0 : line.rfind('\r') + 1);
    const size_t clear = line.find("\x1b[K");
    if (clear != std::string::npos) line.erase(clear, 3);
    if (!line.empty()) shown.push_back(line);
  }
  return shown;
}

// A loopback port with nothing listening on it.
int ClosedPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

class CommandLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(directory_.Path().empty());
    site->server().TakeReceivedRequests(0, 50ms);
  }

  ProgramRun Run(std::vector<std::string> arguments, std::string input = "",
                 std::vector<std::string> environment = {}, bool terminal = false,
                 bool outputOnTerminal = false) {
    return RunProgram({std::move(arguments), directory_.Path(), std::move(input),
                       std::move(environment), terminal, outputOnTerminal});
  }

  // Checks that the files one note saved are the served ones, one of each expected type.
  void ExpectNoteFiles(const std::string& noteId, const std::vector<std::string>& files) {
    SCOPED_TRACE(noteId);
    const std::map<std::string, std::string> expected = ExpectedFiles(noteId);
    std::map<std::string, std::string> saved;
    for (const std::string& file : files) {
      const fs::path path = fs::path(directory_.Path()) / file;
      EXPECT_TRUE(fs::is_regular_file(path)) << file;
      EXPECT_EQ(saved.count(path.extension().string()), 0u) << file;
      saved[path.extension().string()] = ReadFile(path);
    }
    EXPECT_EQ(saved.size(), expected.size());
    for (const auto& [extension, bytes] : expected) {
      SCOPED_TRACE(extension);
      ASSERT_EQ(saved.count(extension), 1u);
      EXPECT_TRUE(saved.at(extension) == bytes);
    }
  }

  fs::path Folder(const std::string& relative = "小红书") const {
    return fs::path(directory_.Path()) / relative;
  }

  qt::TempDirectory directory_{"quorvane-cli"};
};

// Three notes as arguments, saved into a nested folder made for them; each JSON line tells of
// one note, and its files are the ones on disk.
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
    const std::vector<std::string> paths = Lines(run.out);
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
  for (const auto& request : site->server().TakeReceivedRequests(0, 200ms)) {
    EXPECT_EQ(request.target.find("/user/profile/5f0000000000000001c0ffee?"), std::string::npos);
    EXPECT_EQ(request.target.find("search_result"), std::string::npos);
  }
}

// The next note's page is fetched while this note's items download, and every page once: the
// first note's video comes slowly (paced by nginx), and the second note's page is answered
// before it ends. Its result and order are those of a run one note after another.
TEST_F(CommandLineTest, TheNextPageComesWhileThisNoteDownloads) {
  auto& server = site->server();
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
  apptest::RemoveFile(site->server(), apptest::PictureDisplayFile(3));
  const ProgramRun run = Run({"--json", PictureNote()});
  apptest::ServeFile(site->server(), apptest::PictureDisplayFile(3),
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
  EXPECT_TRUE(site->server().TakeReceivedRequests(0, 100ms).empty());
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
    site->server().TakeReceivedRequests(0, 50ms);
    const ProgramRun run = Run(row.arguments, "", row.environment);
    EXPECT_EQ(run.status, 0) << run.err;
    bool pageSeen = false;
    for (const auto& request : site->server().TakeReceivedRequests(6)) {
      if (request.target.rfind("/explore/", 0) != 0) continue;
      pageSeen = true;
      EXPECT_EQ(request.Header("cookie"), row.cookie);
    }
    EXPECT_TRUE(pageSeen);
  }

  site->server().TakeReceivedRequests(0, 50ms);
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
  EXPECT_TRUE(site->server().TakeReceivedRequests(0, 100ms).empty());
}

// On a terminal the note's line is redrawn in place with the item, a bar and the bytes, and left
// as the note's outcome; --quiet leaves only failures.
TEST_F(CommandLineTest, ProgressOnATerminal) {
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
}  // namespace quorvane
