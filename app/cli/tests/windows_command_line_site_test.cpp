// The Windows program's own rows, under wine against today's site from loopback: a note saved
// byte for byte as the Linux program saves it, with the same JSON lines; paths, arguments and
// an input file with CJK characters; names Windows reserves; a folder name taken by a file that
// must stay as it is; a full disk and a read-only folder; the console's UTF-8; the program run
// without arguments.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "command_line_site_fixture.h"

namespace quorvane::clitest {
namespace {

// line with each saved file's random name (the part before its extension) as "*".
std::string WithoutRandomNames(const std::string& line) {
  static const std::regex name(R"(/[A-Za-z]{10,}\.)");
  return std::regex_replace(line, name, "/*.");
}

// What a terminal shows of a console wine draws on it: its control sequences and carriage
// returns left out.
std::string ConsoleText(const std::string& terminal) {
  static const std::regex control("\x1b\\[[0-9;?]*[A-Za-z]|\r");
  return std::regex_replace(terminal, control, "");
}

// The same notes saved by both programs: the same JSON lines but for the files' random names,
// the same bytes in each file, and lines that end in "\n" alone.
TEST_F(CommandLineTest, SavesANoteByteForByteAsTheLinuxProgram) {
  const std::vector<std::string> arguments = {"--json", "-o", "out", PictureNote(), VideoNote()};
  const ProgramRun windows = Run(arguments);
  qt::TempDirectory linuxDirectory("quorvane-cli-linux");
  const ProgramRun linux = RunLinuxProgram({arguments, linuxDirectory.Path()});
  ASSERT_EQ(windows.status, 0) << windows.err;
  ASSERT_EQ(linux.status, 0) << linux.err;
  EXPECT_EQ(windows.out.find('\r'), std::string::npos);
  EXPECT_EQ(windows.err.find('\r'), std::string::npos);
  EXPECT_EQ(WithoutRandomNames(windows.out), WithoutRandomNames(linux.out));
  EXPECT_EQ(windows.err, linux.err);

  const std::vector<std::string> lines = Lines(windows.out);
  const std::vector<std::string> linuxLines = Lines(linux.out);
  ASSERT_EQ(lines.size(), 2u) << windows.out;
  ASSERT_EQ(linuxLines.size(), 2u) << linux.out;
  const char* const noteIds[] = {apptest::kPictureNoteId, apptest::kVideoNoteId};
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(noteIds[i]);
    const nlohmann::json note = nlohmann::json::parse(lines[i], nullptr, false);
    const nlohmann::json linuxNote = nlohmann::json::parse(linuxLines[i], nullptr, false);
    ASSERT_TRUE(note.is_object() && linuxNote.is_object());
    std::vector<std::string> files;
    std::map<std::string, std::string> windowsBytes, linuxBytes;
    for (const auto& file : note.at("files")) {
      files.push_back(file.get<std::string>());
      windowsBytes[fs::path(files.back()).extension().string()] =
          ReadFile(fs::path(directory_.Path()) / files.back());
    }
    for (const auto& file : linuxNote.at("files")) {
      const std::string path = file.get<std::string>();
      linuxBytes[fs::path(path).extension().string()] =
          ReadFile(fs::path(linuxDirectory.Path()) / path);
    }
    ExpectNoteFiles(noteIds[i], files);
    EXPECT_TRUE(windowsBytes == linuxBytes);
  }
  EXPECT_EQ(FilesIn(fs::path(directory_.Path()) / "out").size(), 5u);
}

// Schannel checks no certificate under wine; with the test's authority given, libcurl checks
// the chain itself. A video served by a second nginx whose authority is its own: refused while
// only the site's authority is trusted (besides wine's, which hold the site's through the test's
// view of the system's), saved once the test gives the second one.
TEST_F(CommandLineTest, OnlyTheAuthoritiesGivenAreTrusted) {
  qt::NginxServer other;
  const std::string video = apptest::Mp4Bytes(50000, 61);
  ASSERT_TRUE(other.WriteFile("v.mp4", video));
  std::string error;
  ASSERT_TRUE(other.Start(qt::NginxConfig{}, &error)) << error;
  const char* const noteId = "fafafafafafafafafafafafa";
  ASSERT_TRUE(Site().server().WriteFile(
      std::string("www.xiaohongshu.com/explore/") + noteId,
      apptest::VideoNotePageWithStream(
          "https://localhost:" + std::to_string(other.HttpsPort()) + "/v.mp4", noteId)));
  const std::string note = apptest::NoteAddress("www.xiaohongshu.com", noteId);
  const struct {
    const char* label;
    std::vector<std::string> environment;
    bool saved;
  } rows[] = {
      {"the site's authority", {}, false},
      {"the second server's", {"QUORVANE_TEST_CA_FILE=" + other.CaCertificateFile()}, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    fs::remove_all(Folder());
    const ProgramRun run = Run({"--json", note}, "", row.environment);
    EXPECT_EQ(run.status, row.saved ? 0 : 1) << run.err;
    const nlohmann::json line = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(line.is_object()) << run.out;
    EXPECT_EQ(line.value("note_id", ""), noteId);  // the page itself came over TLS
    EXPECT_EQ(line.value("saved", -1), row.saved ? 1 : 0);
    ASSERT_EQ(line.at("files").size(), row.saved ? 1u : 0u);
    if (row.saved) {
      EXPECT_TRUE(ReadFile(fs::path(directory_.Path()) / line.at("files")[0].get<std::string>()) ==
                  video);
    }
    EXPECT_EQ(FilesIn(Folder()).size(), row.saved ? 1u : 0u);
  }
}

// Chinese in the folder the program runs in, in the output folder's name (with a space), in the
// input file's name and in an argument (a share text with an emoji): the files are under those
// names, and the JSON lines and the plain list name them in UTF-8, the list with "\".
TEST_F(CommandLineTest, PathsAndArgumentsWithCjkCharacters) {
  const fs::path home = fs::path(directory_.Path()) / "用户 文件夹";
  fs::create_directories(home);
  ASSERT_TRUE(qt::WriteWholeFile((home / "列表.txt").string(), "# 猫\n" + PictureNote() + "\n"));
  const std::string share = apptest::ShareText(VideoNote());
  ProgramRun run =
      RunProgram({{"--json", "-o", "输出/小红书 笔记", "-i", "列表.txt", share}, home.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 2u) << run.out;
  const char* const noteIds[] = {apptest::kVideoNoteId, apptest::kPictureNoteId};
  const std::string inputs[] = {share, PictureNote()};
  std::set<std::string> listed;
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(noteIds[i]);
    const nlohmann::json note = nlohmann::json::parse(lines[i], nullptr, false);
    ASSERT_TRUE(note.is_object()) << lines[i];
    EXPECT_EQ(note.value("input", ""), inputs[i]);
    EXPECT_EQ(note.value("note_id", ""), noteIds[i]);
    EXPECT_EQ(note.value("ok", false), true);
    std::vector<std::string> files;
    for (const auto& file : note.at("files")) {
      const std::string path = file.get<std::string>();
      EXPECT_EQ(path.rfind("输出/小红书 笔记/", 0), 0u) << path;
      files.push_back("用户 文件夹/" + path);
      listed.insert(fs::path(path).filename().string());
    }
    ExpectNoteFiles(noteIds[i], files);
  }
  EXPECT_EQ(FilesIn(home / "输出" / "小红书 笔记"), listed);

  run = RunProgram({{"-q", "-o", "输出/小红书 笔记", PictureNote()}, home.string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<std::string> paths = Lines(run.out);
  ASSERT_EQ(paths.size(), 4u) << run.out;
  for (const std::string& path : paths) {
    EXPECT_EQ(path.rfind("输出\\小红书 笔记\\", 0), 0u) << path;
    EXPECT_TRUE(
        fs::is_regular_file(home / "输出" / "小红书 笔记" / path.substr(path.rfind('\\') + 1)))
        << path;
  }
}

// Device names are no folder on Windows, with an extension or without: the run stops before it
// fetches anything, says why, and leaves nothing of that name.
TEST_F(CommandLineTest, ReservedNamesAreNoFolder) {
  for (const char* name : {"NUL", "con", "aux.txt", "COM1", "LPT1.d"}) {
    SCOPED_TRACE(name);
    const ProgramRun run = Run({"-o", name, PictureNote()});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.rfind(std::string("quorvane: cannot make the folder ") + name + ": ", 0), 0u)
        << run.err;
    EXPECT_TRUE(FilesIn(directory_.Path()).empty());
    EXPECT_TRUE(fs::is_empty(directory_.Path()));
  }
  EXPECT_TRUE(Site().server().TakeReceivedRequests(0, 100ms).empty());
}

// The output folder's name is taken by a read-only file: it is not replaced, nor written.
TEST_F(CommandLineTest, AFileThatHasTheFoldersNameStays) {
  const fs::path taken = Folder("taken");
  ASSERT_TRUE(qt::WriteWholeFile(taken.string(), "not a folder"));
  fs::permissions(taken, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  const ProgramRun run = Run({"--json", "-o", "taken", PictureNote()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.rfind("quorvane: cannot make the folder taken: ", 0), 0u) << run.err;
  EXPECT_EQ(ReadFile(taken), "not a folder");
  EXPECT_EQ(FilesIn(directory_.Path()), std::set<std::string>{"taken"});
}

// A full disk and a read-only folder (tmpfs mounts in the test's own namespace, which the wine
// server started by the program shares): the reason says which, nothing partial or hidden stays.
TEST_F(CommandLineTest, AFullDiskAndAReadOnlyFolder) {
  const struct {
    const char* label;
    const char* size;
    unsigned long flags;
    const char* reason;
    const char* status;
  } rows[] = {
      {"full", "size=160k", 0, "disk_full", "磁盘已满"},
      {"read-only", "size=1m", MS_RDONLY, "folder", "无法写入图片文件夹"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const fs::path folder = Folder(row.label);
    fs::create_directories(folder);
    ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", row.flags, row.size), 0)
        << std::strerror(errno);
    const ProgramRun run = Run({"--json", "-o", row.label, PictureNote()});
    const std::set<std::string> left = FilesIn(folder);
    ::umount2(folder.c_str(), MNT_DETACH);
    EXPECT_EQ(run.status, 1);
    const nlohmann::json note = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_TRUE(note.is_object()) << run.out;
    EXPECT_EQ(note.value("reason", ""), row.reason);
    EXPECT_EQ(note.value("status", ""), row.status);
    EXPECT_EQ(note.value("ok", true), false);
    // Only whole files, each one named in the line.
    std::set<std::string> named;
    for (const auto& file : note.at("files")) {
      named.insert(fs::path(file.get<std::string>()).filename().string());
    }
    EXPECT_EQ(left, named);
    EXPECT_LT(named.size(), 4u);
  }
}

// Both streams on the console (wine draws it on a terminal, cell by cell where it likes, so
// only texts without spaces are looked for): the Chinese of the outcome lines and of the JSON
// lines comes out whole, in UTF-8.
TEST_F(CommandLineTest, TheConsoleShowsUtf8) {
  const ProgramRun run = Run({"--json", PictureNote(), "周末的猫"}, "", {}, true, true);
  EXPECT_EQ(run.status, 1) << run.err;
  const std::string shown = ConsoleText(run.err);
  for (const std::string& text :
       {std::string("下载完毕"), std::string("不是小红书的地址"), std::string("周末的猫"),
        std::string("\"input\":\"周末的猫\""), std::string("\"status\":\"下载完毕\""),
        std::string("\"status\":\"不是小红书的地址\""), PictureNote()}) {
    EXPECT_NE(shown.find(text), std::string::npos) << text << "\n" << shown;
  }
  EXPECT_EQ(shown.find("\xEF\xBF\xBD"), std::string::npos) << shown;  // no U+FFFD
  EXPECT_EQ(FilesIn(Folder()).size(), 4u);
}

// Without arguments the Windows program opens the window, not the command line: with no display
// to open it on (the test's environment has none), it ends with status 1 at once, without the
// usage and without making anything.
TEST_F(CommandLineTest, WithoutArgumentsTheWindowNotTheCommandLine) {
  const ProgramRun run = Run({});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err.find(kUsageLine), std::string::npos) << run.err;
  EXPECT_TRUE(fs::is_empty(directory_.Path()));
}

}  // namespace
}  // namespace quorvane::clitest
