/*
 * Shows fatal reports in a critical message box on the UI thread. InstallFatalMessageBox stores
 * the UiThreadCalls and registers ShowFatalReport as the fatal reporter; later reports from any
 * thread then go through Run.
 */
#include "quorvane/window/fatal_message_box.h"

#include <cstdio>
#include <string>
#include <utility>

#include <QMessageBox>

#include "quorvane/window/qt_text.h"
#include "quorvane/text/code_page.h"
#include "quorvane/text/fatal_error.h"

namespace quorvane {
namespace {

// Written once on the UI thread before any worker starts, then only read.
std::shared_ptr<UiThreadCalls>& ReportCalls() {
  static std::shared_ptr<UiThreadCalls> calls;
  return calls;
}

}  // namespace

void InstallFatalMessageBox(std::shared_ptr<UiThreadCalls> uiCalls) {
  // Stored before the reporter is registered, so any report made through it finds the calls.
  ReportCalls() = std::move(uiCalls);
  SetFatalReporter(&ShowFatalReport);
}

void ShowFatalReport(const Text& report) {
  static const Text caption = TextFromUtf8("错误");
  const std::shared_ptr<UiThreadCalls>& calls = ReportCalls();
  const bool shown = calls != nullptr && calls->Run([&] {
    QMessageBox::critical(nullptr, ToQString(caption), ToQString(report));
  });
  // Run is false once Close() has refused or dropped the call, so the report still goes to
  // standard error as UTF-8.
  if (!shown) {
    const std::string utf8 = TextToUtf8(report) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  }
}

}  // namespace quorvane
