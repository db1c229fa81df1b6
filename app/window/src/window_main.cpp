// The window's entry: the program (program_main.cpp) loads this library and calls it when it opens
// the window; reads no command line. The window speaks the language of the locale variables
// and keeps its settings in the user's settings file.
#include <cstdlib>
#include <memory>

#include <QApplication>

#include "quorvane/job/image_files.h"
#include "quorvane/job/memory_policy.h"
#include "quorvane/settings/language.h"
#include "quorvane/settings/settings.h"
#include "quorvane/window/fatal_message_box.h"
#include "quorvane/window/jobs.h"
#include "quorvane/window/main_window.h"
#include "quorvane/window/window_entry.h"
#include "quorvane/window/window_language.h"

int QuorvaneWindowMain(int argc, char** argv) {
  // Before any thread: the allocator's policy. (The job, and the HTTP library with it, is loaded
  // and set up by the window before its first job.)
  quorvane::KeepFreedMemoryForReuse();

  // Qt sees the program name only, so no command-line option reaches it.
  int qtArgc = argc > 0 ? 1 : 0;
  char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
  QApplication application(qtArgc, qtArgv);

  const quorvane::UiLanguage language = quorvane::LanguageOfEnvironment();
  const std::unique_ptr<QTranslator> translation = quorvane::InstallWindowTranslation(language);
  auto* window = new quorvane::MainWindow(
      quorvane::RunDirectory(), {},
      {.settingsFile = quorvane::DefaultSettingsFile(), .language = language});
  quorvane::InstallFatalMessageBox(window->UiCalls());
  window->ShowCentred();
  const int exitCode = application.exec();

  // The window is gone: end at once, whatever the workers are doing. Their files are written
  // to unnamed files where the file system allows, which vanish with the process; elsewhere to
  // hidden named ones, which are removed here, since _Exit runs no destructor.
  if (const quorvane::JobEngine* jobs = quorvane::JobsIfLoaded()) jobs->removeTemporaryFiles();
  std::_Exit(exitCode);
}
