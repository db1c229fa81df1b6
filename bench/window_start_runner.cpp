// Times window programs from exec to their window mapped on the X display named by DISPLAY
// (Xvfb, no window manager: a program's top-level window is mapped straight onto the root
// window, which the runner watches for MapNotify). Programs take turns, run after run, so that
// the machine's load falls on all of them alike; then each is started once more and left idle
// for a while to read its resident memory.
//
//   window_start_runner RUNS IDLE_SECONDS NAME PROGRAM [NAME PROGRAM ...]
//
// PROGRAM is the program's path, after assignments for its environment if it wants any
// ("LANG=en_US.UTF-8 /usr/bin/quorvane"); the runner's own environment is passed on otherwise.
//
// Prints per program the median and mean of the runs and the idle resident set, then the ratio
// of each program's median to the last program's (the reference).
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
  std::string name;
  std::string path;
  std::vector<std::string> environment;
  std::vector<double> milliseconds;
  long idleKib = -1;
};

// "A=1 B=2 /path" -> the path, with A and B replacing or joining the runner's environment.
Program ProgramOf(const std::string& name, const std::string& words) {
  Program program{name, "", {}, {}, -1};
  std::vector<std::string> assignments;
  size_t at = 0;
  while (at < words.size()) {
    const size_t end = std::min(words.find(' ', at), words.size());
    const std::string word = words.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (program.path.empty() && word.find('=') != std::string::npos && word[0] != '/') {
      assignments.push_back(word);
    } else {
      program.path = word;
    }
  }
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    const std::string prefix = variable.substr(0, variable.find('=') + 1);
    if (std::none_of(assignments.begin(), assignments.end(),
                     [&](const std::string& a) { return a.rfind(prefix, 0) == 0; })) {
      program.environment.push_back(variable);
    }
  }
  program.environment.insert(program.environment.end(), assignments.begin(), assignments.end());
  return program;
}

pid_t Spawn(const Program& program) {
  char* argv[] = {const_cast<char*>(program.path.c_str()), nullptr};
  std::vector<char*> envp;
  for (const std::string& variable : program.environment) {
    envp.push_back(const_cast<char*>(variable.c_str()));
  }
  envp.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.path.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
    return -1;
  }
  return pid;
}

// Waits for the next MapNotify on the root window; false when none came within limit.
bool WaitForMap(xcb_connection_t* connection, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  for (;;) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const bool mapped = (event->response_type & 0x7F) == XCB_MAP_NOTIFY;
      std::free(event);
      if (mapped) return true;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return false;
    pollfd ready{xcb_get_file_descriptor(connection), POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 100)));
  }
}

void Drain(xcb_connection_t* connection) {
  xcb_flush(connection);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) std::free(event);
}

void End(pid_t pid) {
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

long ResidentKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || argc % 2 != 1) {
    std::fprintf(stderr, "usage: %s RUNS IDLE_SECONDS NAME PROGRAM [NAME PROGRAM ...]\n", argv[0]);
    return 2;
  }
  const int runs = std::atoi(argv[1]);
  const int idleSeconds = std::atoi(argv[2]);
  std::vector<Program> programs;
  for (int i = 3; i + 1 < argc; i += 2) programs.push_back(ProgramOf(argv[i], argv[i + 1]));

  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "cannot connect to the X display\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  Drain(connection);

  constexpr int kWarmUp = 3;
  for (int run = -kWarmUp; run < runs; ++run) {
    for (Program& program : programs) {
      Drain(connection);
      const auto started = Clock::now();
      const pid_t pid = Spawn(program);
      if (pid < 0) {
        std::fprintf(stderr, "cannot start %s\n", program.path.c_str());
        return 1;
      }
      const bool mapped = WaitForMap(connection, std::chrono::seconds(20));
      const double elapsed =
          std::chrono::duration<double, std::milli>(Clock::now() - started).count();
      End(pid);
      if (!mapped) {
        std::fprintf(stderr, "%s: no window was mapped\n", program.name.c_str());
        return 1;
      }
      if (run >= 0) program.milliseconds.push_back(elapsed);
    }
  }
  for (Program& program : programs) {
    Drain(connection);
    const pid_t pid = Spawn(program);
    if (pid < 0 || !WaitForMap(connection, std::chrono::seconds(20))) return 1;
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    program.idleKib = ResidentKib(pid);
    End(pid);
  }
  xcb_disconnect(connection);

  const double reference = Median(programs.back().milliseconds);
  for (const Program& program : programs) {
    const double mean =
        std::accumulate(program.milliseconds.begin(), program.milliseconds.end(), 0.0) /
        static_cast<double>(program.milliseconds.size());
    const double median = Median(program.milliseconds);
    std::printf("%-10s median %6.1f ms  mean %6.1f ms  (%zu runs)  idle resident %5.1f MiB",
                program.name.c_str(), median, mean, program.milliseconds.size(),
                static_cast<double>(program.idleKib) / 1024.0);
    if (&program != &programs.back()) {
      std::printf("  %s / %s: %.2f", program.name.c_str(), programs.back().name.c_str(),
                  median / reference);
    }
    std::printf("\n");
  }
  return 0;
}
