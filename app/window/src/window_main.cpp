// The window's entry: the program (program_main.cpp) loads this library and calls it when it opens
// the window; reads no command line, no environment of its own and no settings.
#include <cstdlib>

#include <QApplication>

#include "quorvane/window/fatal_message_box.h"
#include "quorvane/job/image_files.h"
#include "quorvane/window/main_window.h"
#include "quorvane/job/memory_policy.h"
#include "quorvane/window/window_entry.h"
#include "quorvane/web/web_request.h"

int QuorvaneWindowMain(int argc, char** argv) {
  // Before any thread: the allocator's policy and the HTTP library's process-wide set-up.
  quorvane::KeepFreedMemoryForReuse();
  quorvane::InitializeWebAccess();

  // Qt sees the program name only, so no command-line option reaches it.
  int qtArgc = argc > 0 ? 1 : 0;
  char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication application(qtArgc, qtArgv);

  auto* window = new quorvane::MainWindow(quorvane::RunDirectory());
  quorvane::InstallFatalMessageBox(window->UiCalls());
  window->ShowCentred();
  const int exitCode = application.exec();

  // The window is gone: end at once, whatever the workers are doing. Their files are written
  // to unnamed files where the file system allows, which vanish with the process; elsewhere to
  // hidden named ones, which are removed here, since _Exit runs no destructor.
  quorvane::RemoveTemporaryFiles();
  std::_Exit(exitCode);
}
