/*
 * Linux's side of the command line's needs: arguments taken straight from argv, standard streams
 * left as they are, redrawing decided by whether standard error is a terminal, and the input read
 * through plain POSIX descriptors.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cli_platform.h"

namespace quorvane {

// An argc of 0 or 1 gives no arguments; argv[0], the program's name, is never copied.
std::vector<std::string> ArgumentsInUtf8(int argc, char** argv) {
  return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}

void PrepareStandardStreams() {}

void WriteText(std::FILE* stream, std::string_view utf8) {
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

bool StandardErrorRedraws() { return ::isatty(STDERR_FILENO) == 1; }

bool ReadWholeInput(const std::string& name, std::string* text, std::string* error) {
  const bool standardInput = name == "-";
  const int fd = standardInput ? STDIN_FILENO : ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  // errno is taken right after open; a failure of zero means reading goes on.
  int failure = fd < 0 ? errno : 0;
  char buffer[65536];
  while (failure == 0) {
    // Reads in 64 KiB pieces; an EINTR read is retried, and a read of 0 is the end of the input.
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got > 0) {
      text->append(buffer, static_cast<size_t>(got));
    } else if (got == 0) {
      break;
    } else if (errno != EINTR) {
      failure = errno;
    }
  }
  // Standard input is never closed here; only a descriptor this call opened is.
  if (fd >= 0 && !standardInput) ::close(fd);
  // On failure text keeps whatever was read before it.
  if (failure != 0) {
    *error = "cannot read " + (standardInput ? std::string("standard input") : name) + ": " +
             std::strerror(failure);
    return false;
  }
  return true;
}

void ApplyTestHooks() {}

}  // namespace quorvane
