// The Windows program, one .exe for both (a GUI-subsystem program): without arguments it opens
// the window; with arguments it runs the command line. Started from a console, the command line
// writes to that console (attached here); streams that are redirected (pipes, files) are kept
// as they are.
#include <windows.h>

#include <shellapi.h>

#include <cstdio>

#include <filesystem>

#include "quorvane/cli/command_line_run.h"
#include "quorvane/cli/test_hooks.h"
#include "quorvane/job/image_files.h"
#include "quorvane/settings/language.h"
#include "quorvane/settings/settings.h"
#include "quorvane/window_win32/main_window.h"

namespace {

int ArgumentCount() {
  int count = 0;
  if (LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count)) LocalFree(arguments);
  return count;
}

// Whether a standard handle leads somewhere already (a pipe, a file, a console handed down).
bool Redirected(DWORD which) {
  const HANDLE handle = GetStdHandle(which);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const DWORD type = GetFileType(handle);
  return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE || type == FILE_TYPE_CHAR;
}

// A GUI program has no console of its own: the parent's, when there is one, takes the streams
// that lead nowhere.
void AttachParentConsole() {
  const bool input = Redirected(STD_INPUT_HANDLE);
  const bool output = Redirected(STD_OUTPUT_HANDLE);
  const bool error = Redirected(STD_ERROR_HANDLE);
  if (input && output && error) return;
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  FILE* stream = nullptr;
  if (!input) _wfreopen_s(&stream, L"CONIN$", L"rb", stdin);
  if (!output) _wfreopen_s(&stream, L"CONOUT$", L"wb", stdout);
  if (!error) _wfreopen_s(&stream, L"CONOUT$", L"wb", stderr);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  const int count = ArgumentCount();
  if (count > 1) {
    AttachParentConsole();
    // The arguments are read from the process's own command line (argv is not read there).
    char program[] = "quorvane";
    char* argv[] = {program, nullptr};
    return quorvane::CommandLineMain(count, argv);
  }
  const quorvane::UiLanguage language = quorvane::LanguageOfEnvironment();
  quorvane::win32::RunMainWindow({.instance = instance,
                                  .showCommand = showCommand,
                                  .settingsFile = quorvane::DefaultSettingsFile(),
                                  .language = language,
                                  // The installer's copy keeps no pictures beside it.
                                  .runDirectory = quorvane::IsInstalledProgram()
                                                      ? std::filesystem::path()
                                                      : quorvane::RunDirectory(),
                                  .picturesFolder = quorvane::SystemPicturesFolder(),
                                  .afterWebAccess = quorvane::ApplyTestHooks});
}
