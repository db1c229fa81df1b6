/*
 * Windows' side of the command line's needs: arguments read again as UTF-16 from the process's own
 * command line and turned into UTF-8, standard streams made binary with a UTF-8 console, console
 * output written as UTF-16, redrawing only where VT processing is or can be turned on, and the
 * input opened by its UTF-16 name. ApplyTestHooks adds the test authority only when ntdll exports
 * wine_get_version.
 */
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "cli_platform.h"
#include "quorvane/job/environment.h"
#include "quorvane/job/safe_names.h"
#include "quorvane/job/wide_text.h"
#include "quorvane/web/web_request.h"

namespace quorvane {
namespace {

// Wine's ntdll names itself; Windows' has no such export.
bool RunningUnderWine() {
  const HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && ::GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

}  // namespace

// Both parameters are ignored; entry 0 of the wide list, the program's name, is skipped, and a
// failed CommandLineToArgvW gives no arguments.
std::vector<std::string> ArgumentsInUtf8(int, char**) {
  std::vector<std::string> arguments;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(Utf8FromWide(wide[i]));
  ::LocalFree(wide);
  return arguments;
}

void PrepareStandardStreams() {
  ::SetConsoleOutputCP(CP_UTF8);
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void WriteText(std::FILE* stream, std::string_view utf8) {
  // The flush puts out what the stream still buffers before WriteConsoleW writes past that buffer,
  // so the order of the text holds.
  std::fflush(stream);
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  // GetConsoleMode succeeds only on a console handle; a file or pipe falls through to fwrite with
  // the bytes unchanged.
  if (::GetConsoleMode(handle, &mode)) {
    const std::wstring wide = WideFromUtf8(utf8);
    DWORD written = 0;
    ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), stream);
  std::fflush(stream);
}

bool StandardErrorRedraws() {
  // _isatty is true for any character device, the NUL device among them: only a console that
  // takes VT sequences redraws.
  if (_isatty(_fileno(stderr)) == 0) return false;
  const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stderr)));
  DWORD mode = 0;
  if (!::GetConsoleMode(console, &mode)) return false;
  // VT processing already on needs no change; otherwise whether turning it on succeeds decides.
  return (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
         ::SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != FALSE;
}

bool ReadWholeInput(const std::string& name, std::string* text, std::string* error) {
  const bool standardInput = name == "-";
  std::FILE* file = standardInput ? stdin : ::_wfopen(PathFromUtf8(name).c_str(), L"rb");
  // errno is read right after _wfopen.
  int failure = file == nullptr ? errno : 0;
  char buffer[65536];
  while (failure == 0) {
    const size_t got = std::fread(buffer, 1, sizeof buffer, file);
    text->append(buffer, got);
    // A short read ends the loop, either at the end of the file or on an error, which ferror tells
    // apart; an error whose errno is zero is reported as EIO.
    if (got < sizeof buffer) {
      if (std::ferror(file)) failure = errno != 0 ? errno : EIO;
      break;
    }
  }
  if (file != nullptr && !standardInput) std::fclose(file);
  if (failure != 0) {
    *error = "cannot read " + (standardInput ? std::string("standard input") : name) + ": " +
             std::strerror(failure);
    return false;
  }
  return true;
}

void ApplyTestHooks() {
  // On Windows itself this returns without looking at the variable; an unset or empty variable
  // trusts nothing more.
  if (!RunningUnderWine()) return;
  const std::optional<std::string> authority = EnvironmentVariable("QUORVANE_TEST_CA_FILE");
  if (authority && !authority->empty()) TrustExtraCertificateAuthorityForTesting(*authority);
}

}  // namespace quorvane
