// Child processes and a virtual X display for the tests that run the real program: the
// environment with variables replaced, a child killed and reaped when it goes, a command run
// to its end, and Xvfb on a display number it picks itself.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvane::apptest {

using namespace std::chrono_literals;

// The environment with these variables replaced or added.
inline std::vector<std::string> EnvironmentWith(const std::vector<std::string>& settings) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    bool replaced = false;
    for (const std::string& setting : settings) {
      replaced = replaced || variable.substr(0, variable.find('=') + 1) ==
                                 setting.substr(0, setting.find('=') + 1);
    }
    if (!replaced) result.push_back(variable);
  }
  result.insert(result.end(), settings.begin(), settings.end());
  return result;
}

// A child process, killed and reaped when the object goes.
class Child {
 public:
  // stdoutFd: where the child's standard output goes (-1: inherited).
  bool Start(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
             const std::string& directory = "", int stdoutFd = -1, int keepFd = -1) {
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments)
      argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const std::string& variable : environment)
      envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
    if (!directory.empty()) posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    (void)keepFd;  // inherited as it is: the caller made it without close-on-exec
    const int failed = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) pid_ = -1;
    return pid_ > 0;
  }

  // The child's process id; -1 when none runs.
  pid_t Pid() const { return pid_; }

  // The exit status once the child has ended within limit; -1 while it still runs.
  int WaitForExit(std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (pid_ > 0) {
      int status = 0;
      const pid_t done = ::waitpid(pid_, &status, WNOHANG);
      if (done == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  ~Child() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
  }

 private:
  pid_t pid_ = -1;
};

// Runs a command to its end (at most limit) and returns its standard output; ok false on failure.
inline std::string RunCommand(const std::vector<std::string>& arguments,
                              const std::vector<std::string>& environment, bool* ok,
                              std::chrono::seconds limit = 30s) {
  int out[2];
  *ok = false;
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  Child child;
  const bool started = child.Start(arguments, environment, "", out[1]);
  ::close(out[1]);
  std::string output;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pollfd ready{out[0], POLLIN, 0};
    if (!started || std::chrono::steady_clock::now() > deadline) break;
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t got = ::read(out[0], buffer, sizeof buffer);
    if (got <= 0) break;
    output.append(buffer, static_cast<size_t>(got));
  }
  ::close(out[0]);
  *ok = started && child.WaitForExit(5s) == 0;
  return output;
}

// Xvfb on a display number it picks itself (-displayfd), so parallel runs never clash.
class VirtualDisplay {
 public:
  bool Start() {
    int numbers[2];
    if (::pipe(numbers) != 0) return false;  // the writing end must reach Xvfb
    ::fcntl(numbers[0], F_SETFD, FD_CLOEXEC);
    const bool started = xvfb_.Start({"Xvfb", "-displayfd", std::to_string(numbers[1]), "-screen",
                                      "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                                     EnvironmentWith({}), "", -1, numbers[1]);
    ::close(numbers[1]);
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (started && std::chrono::steady_clock::now() < deadline) {
      pollfd ready{numbers[0], POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char c;
      if (::read(numbers[0], &c, 1) != 1 || c == '\n') break;
      number += c;
    }
    ::close(numbers[0]);
    if (number.empty()) return false;
    display_ = ":" + number;
    return true;
  }
  const std::string& Name() const { return display_; }

 private:
  Child xvfb_;
  std::string display_;
};

}  // namespace quorvane::apptest
