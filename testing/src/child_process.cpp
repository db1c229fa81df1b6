/*
 * Runs programs as child processes. Start forks and execs with output appended to a file,
 * IsRunning polls and reaps with waitpid, and Stop sends TERM and escalates to KILL after a grace
 * period. RunCommand combines these into a run to completion with a time bound, and judges success
 * by the end description. pid_ is -1 whenever no child is held, and end_ keeps how the last child
 * ended.
 */
#include "child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "quorvane/testing/loopback.h"

namespace quorvane::testing::internal {
namespace {

// Turns a waitpid status into the text kept in end_. RunCommand compares it with exactly "exit
// status 0", so this format matters.
std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Used in the child after fork, where nothing else can report an error, so it gives up silently
// when write fails.
void WriteAll(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t written = write(fd, text, left);
    if (written <= 0) return;
    text += written;
    left -= static_cast<size_t>(written);
  }
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::string& program, const std::vector<std::string>& argv,
                         const std::string& outputFile, std::string* error) {
  // Stops and reaps any earlier child, so a restart never leaves one behind. end_ is then cleared
  // so that it reads empty while the new child runs.
  Stop();
  end_.clear();
  // Everything the child needs is made before fork: after it only async-signal-safe calls.
  std::vector<char*> args;
  // The pointers point into argv's strings, which stay valid in the child's copy of memory until
  // execv.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Taken before fork so that the child can compare it with getppid once its death signal is set.
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    if (error) *error = "fork failed: " + std::string(std::strerror(errno));
    return false;
  }
  if (pid == 0) {
    // The kernel kills the child when the thread that started it ends, so a crashed or killed
    // test never leaves a server behind. Close the race with a parent that already ended.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, the child has been reparented and getppid no
    // longer matches, so it leaves with 126.
    if (getppid() != parent) _exit(126);
    // A fresh process group: signals aimed at the test's terminal group do not reach it.
    setpgid(0, 0);
    // Both descriptors carry O_CLOEXEC, but the dup2 copies do not, so only the standard streams
    // survive exec.
    int input = open("/dev/null", O_RDONLY | O_CLOEXEC);
    int output = open(outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (input >= 0) dup2(input, STDIN_FILENO);
    if (output >= 0) {
      dup2(output, STDOUT_FILENO);
      dup2(output, STDERR_FILENO);
    }
    // Signal dispositions set to ignore survive exec; servers expect the defaults.
    signal(SIGPIPE, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    // The signal mask is inherited across fork and exec. Emptying it lets Stop's TERM reach the
    // program.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execv(program.c_str(), args.data());
    WriteAll(STDERR_FILENO, "exec failed: ");
    WriteAll(STDERR_FILENO, program.c_str());
    WriteAll(STDERR_FILENO, "\n");
    // _exit skips the exit handlers and stdio buffers copied from the parent. Status 127 is what
    // callers see for a failed exec.
    _exit(127);
  }
  pid_ = pid;
  return true;
}

bool ChildProcess::IsRunning() {
  if (pid_ <= 0) return false;
  int status = 0;
  // With WNOHANG, 0 means the child still runs. On pid_ the child has been reaped and its status
  // recorded. Any other result also forgets the child and leaves end_ unchanged.
  pid_t done = waitpid(pid_, &status, WNOHANG);
  if (done == 0) return true;
  if (done == pid_) end_ = DescribeStatus(status);
  pid_ = -1;
  return false;
}

void ChildProcess::Stop(std::chrono::milliseconds grace) {
  // IsRunning also reaps a child that has already ended, so no signal goes to a reaped pid.
  if (!IsRunning()) return;
  kill(pid_, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + grace;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!IsRunning()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // After the grace period, KILL cannot be caught or ignored, so the blocking waitpid below
  // returns. It is retried only when a signal interrupts it.
  kill(pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  end_ = DescribeStatus(status);
  pid_ = -1;
}

bool RunCommand(const std::string& program, const std::vector<std::string>& argv,
                const std::string& outputFile, std::chrono::milliseconds limit,
                std::string* error) {
  ChildProcess child;
  if (!child.Start(program, argv, outputFile, error)) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Polls every 2 ms. IsRunning reaps the child and fills EndDescription once it ends.
  while (child.IsRunning()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      // Zero grace means TERM and then KILL at once, because the command has already used up its
      // limit.
      child.Stop(std::chrono::milliseconds(0));
      if (error) *error = program + " did not finish in time: " + ReadWholeFile(outputFile);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Only a normal exit with code 0 counts as success. Any signal or nonzero code is reported
  // together with the output file's contents.
  if (child.EndDescription() == "exit status 0") return true;
  if (error) {
    *error = program + " ended with " + child.EndDescription() + ": " + ReadWholeFile(outputFile);
  }
  return false;
}

}  // namespace quorvane::testing::internal
