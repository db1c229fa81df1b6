// Loaded with LD_PRELOAD into the real program by its tests, to stand for a file system without
// unnamed temporary files (vfat, exfat, NFS) on a slow disk:
//   - open and openat with O_TMPFILE fail with EOPNOTSUPP, as those file systems answer;
//   - writes to regular files under $QUORVANE_SLOW_WRITES_UNDER (when set) take at most 64 KiB
//     at a time and 40 ms each, so a test can act while a picture is being written.
// Everything else goes straight to the kernel. Built for the tests only, never sanitized (it
// runs before any sanitizer runtime could be set up).
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace {

bool WantsUnnamedFile(int flags) { return (flags & O_TMPFILE) == O_TMPFILE; }

int OpenAt(int directory, const char* path, int flags, mode_t mode) {
  if (WantsUnnamedFile(flags)) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return static_cast<int>(::syscall(SYS_openat, directory, path, flags, mode));
}

mode_t ModeOf(int flags, va_list arguments) {
  return (flags & O_CREAT) != 0 || WantsUnnamedFile(flags) ? va_arg(arguments, mode_t) : 0;
}

bool IsSlowFile(int fd) {
  const char* const under = ::getenv("QUORVANE_SLOW_WRITES_UNDER");
  if (under == nullptr || *under == '\0') return false;
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  char link[64];
  char target[4096];
  ::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t length = ::readlink(link, target, sizeof target - 1);
  if (length <= 0) return false;
  target[length] = '\0';
  return ::strncmp(target, under, ::strlen(under)) == 0;
}

}  // namespace

extern "C" {

int open(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenAt(AT_FDCWD, path, flags, mode);
}

int openat(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenAt(directory, path, flags, mode);
}

int openat64(int directory, const char* path, int flags, ...) {
  va_list arguments;
  va_start(arguments, flags);
  const mode_t mode = ModeOf(flags, arguments);
  va_end(arguments);
  return OpenAt(directory, path, flags, mode);
}

ssize_t write(int fd, const void* bytes, size_t count) {
  if (count > 0 && IsSlowFile(fd)) {
    const timespec pause{0, 40 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
    if (count > 64 * 1024) count = 64 * 1024;
  }
  return ::syscall(SYS_write, fd, bytes, count);
}

}  // extern "C"
