#include "command_line_site_fixture.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <fstream>
#include <sstream>

extern char** environ;

namespace quorvane::clitest {
namespace {

qt::SiteEnvironment* const site = qt::AddEnvironment(new qt::SiteEnvironment(apptest::ServeSite));

#if defined(QUORVANE_UNDER_WINE)
// A setting the Windows build gives through the environment (see the header).
std::string Given(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') {
    ADD_FAILURE() << name << " is not set: the Windows build's ctest sets it";
    return std::string();
  }
  return value;
}

// Stops the wine server of the test's own prefix: before the tests, one left from a run in
// another mount namespace; after them, the one the programs started in this namespace.
void StopWineServer() {
  const std::string prefix = Given("QUORVANE_WINE_PREFIX");
  if (prefix.empty()) return;
  const std::string command = "WINEPREFIX='" + prefix + "' wineserver -k >/dev/null 2>&1";
  static_cast<void>(std::system(command.c_str()));
}

class WineServerEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { StopWineServer(); }
  void TearDown() override { StopWineServer(); }
};

::testing::Environment* const wineServer =
    ::testing::AddGlobalTestEnvironment(new WineServerEnvironment);
#endif

// The test's environment without a display (the command line must need none), without a cookie,
// a settings folder and a locale of its own, plus the given variables (which replace the test's
// own of their names).
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& added) {
  const auto nameOf = [](const std::string& variable) {
    return variable.substr(0, variable.find('='));
  };
  std::set<std::string> replaced;
  for (const std::string& variable : added) replaced.insert(nameOf(variable));
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string name = nameOf(variable);
    if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "QT_QPA_PLATFORM" ||
        name == "QUORVANE_COOKIE" || name == "XDG_CONFIG_HOME" || name == "LANG" ||
        name == "LC_ALL" || name == "LC_MESSAGES" || replaced.count(name) > 0) {
      continue;
    }
    result.push_back(variable);
  }
  result.insert(result.end(), added.begin(), added.end());
  return result;
}

// Runs command and the settings' arguments after it, with the default variables
// addedEnvironment ("NAME=value") besides the settings' own.
ProgramRun RunCommand(const std::vector<std::string>& command, const ProgramSettings& settings,
                      const std::vector<std::string>& addedEnvironment) {
  ProgramRun run;
  int in[2], out[2], err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return run;
  if (settings.terminal) {
    // Wide, so that no line of the program's is wrapped (wine's console wraps at the edge).
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 2000;
    if (::openpty(&err[0], &err[1], nullptr, nullptr, &size) != 0) return run;
    ::fcntl(err[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(err[1], F_SETFD, FD_CLOEXEC);
  } else if (::pipe2(err, O_CLOEXEC) != 0) {
    return run;
  }

  std::vector<std::string> arguments = command;
  arguments.insert(arguments.end(), settings.arguments.begin(), settings.arguments.end());
  // The settings' own variables win over the defaults of the same name.
  std::vector<std::string> added = settings.environment;
  for (const std::string& variable : addedEnvironment) {
    const std::string name = variable.substr(0, variable.find('=') + 1);
    if (std::none_of(added.begin(), added.end(),
                     [&](const std::string& own) { return own.rfind(name, 0) == 0; })) {
      added.push_back(variable);
    }
  }
  const std::vector<std::string> environment = ChildEnvironment(added);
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

}  // namespace

qt::SiteEnvironment& Site() { return *site; }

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

std::set<std::string> FilesIn(const fs::path& folder) {
  std::set<std::string> files;
  std::error_code ignored;
  for (const auto& entry : fs::recursive_directory_iterator(folder, ignored)) {
    if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder).string());
  }
  return files;
}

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

std::vector<std::string> ListedPaths(const std::string& out) {
  std::vector<std::string> paths = Lines(out);
  if (kUnderWine) {
    for (std::string& path : paths) std::replace(path.begin(), path.end(), '\\', '/');
  }
  return paths;
}

ProgramRun RunProgram(const ProgramSettings& settings) {
#if defined(QUORVANE_UNDER_WINE)
  return RunCommand({Given("QUORVANE_WINE_RUN"), Given("QUORVANE_WINE_PREFIX"),
                     Given("QUORVANE_WINDOWS_PROGRAM")},
                    settings,
                    // Chinese, the program's own language: wine gives the program the display
                    // language of the locale (which scripts/windows-deps.sh makes).
                    {"QUORVANE_TEST_CA_FILE=" + site->server().CaCertificateFile(),
                     "LANG=zh_CN.UTF-8"});
#else
  return RunLinuxProgram(settings);
#endif
}

ProgramRun RunLinuxProgram(const ProgramSettings& settings) {
  return RunCommand({QUORVANE_PROGRAM}, settings, {});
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

void CommandLineTest::SetUp() {
  ASSERT_FALSE(directory_.Path().empty());
  site->server().TakeReceivedRequests(0, 50ms);
}

ProgramRun CommandLineTest::Run(std::vector<std::string> arguments, std::string input,
                                std::vector<std::string> environment, bool terminal,
                                bool outputOnTerminal) {
  // The program keeps its record of saved notes in DataFolder(), never in the user's, and reads
  // the test's own settings file (none unless a test writes it). Wine gives a Windows program
  // the prefix's folders whatever the environment says, so there the record is named.
  environment.insert(environment.begin(), "XDG_DATA_HOME=" + DataFolder().string());
  environment.insert(environment.begin(), "XDG_CONFIG_HOME=" + ConfigFolder().string());
  const bool recordNamed = std::any_of(arguments.begin(), arguments.end(), [](const auto& a) {
    return a == "--record" || a == "--no-record" || a == "--help" || a == "--version";
  });
  if (kUnderWine && !recordNamed && !arguments.empty()) {
    arguments.insert(arguments.begin(), {"--record", DefaultRecord().string()});
  }
  return RunProgram({std::move(arguments), directory_.Path(), std::move(input),
                     std::move(environment), terminal, outputOnTerminal});
}

void CommandLineTest::ExpectNoteFiles(const std::string& noteId,
                                      const std::vector<std::string>& files) {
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

fs::path CommandLineTest::Folder(const std::string& relative) const {
  return fs::path(directory_.Path()) / relative;
}

fs::path CommandLineTest::DataFolder() const { return fs::path(directory_.Path()) / "data"; }

fs::path CommandLineTest::DefaultRecord() const {
  return DataFolder() / "quorvane" / "saved.sqlite";
}

fs::path CommandLineTest::ConfigFolder() const { return fs::path(directory_.Path()) / "config"; }

}  // namespace quorvane::clitest
