#include "job_fixtures.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <system_error>

#if !defined(_WIN32)
#include "quorvane/testing/loopback.h"
#endif
#include "quorvane/job/safe_names.h"
#include "quorvane/text/code_page.h"

namespace quorvane::apptest {
namespace {

#if !defined(_WIN32)
// A job keeps the record of saved notes in the user's data folder unless told otherwise: every
// test process that links these fixtures (and every program it starts) keeps it in a folder of
// its own, made before main and removed at the end, never in the user's. (Under wine the user's
// is the test prefix's own.)
struct OwnDataFolder {
  OwnDataFolder() {
    // Without a folder of its own, one where nothing can be made: never the user's.
    ::setenv("XDG_DATA_HOME", folder.Path().empty() ? "/dev/null/quorvane" : folder.Path().c_str(),
             1);
  }
  testing::TempDirectory folder{"quorvane-data"};
};
const OwnDataFolder ownDataFolder;
#endif

}  // namespace

std::string PictureBytes(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 1u;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 23);
  }
  if (!bytes.empty()) bytes[0] = '\xFF';  // a JPEG starts with FF D8
  if (bytes.size() > 1) bytes[1] = '\xD8';
  return bytes;
}

std::string PictureElement(std::string_view address) {
  return "<i class=\"img\" style=\"background-image:url(" + std::string(address) + ")\"></i>";
}

std::string NotePage(const std::vector<std::string>& elements) {
  std::string page =
      "<html><head><meta charset=\"utf-8\"><title>笔记</title></head><body>\n"
      "<div class=\"note\"><p>今天的照片</p>\n";
  for (const std::string& element : elements)
    page += "<div class=\"slide\">" + element + "</div>\n";
  return page + "</div></body></html>\n";
}

std::string Utf8(const Text& text) { return TextToUtf8(text); }
Text FromUtf8(std::string_view utf8) { return TextFromUtf8(utf8); }

std::vector<std::string> FileNames(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(Utf8OfPath(entry.path().filename()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::map<std::string, std::string> FileContents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> contents;
  for (const std::string& name : FileNames(folder)) {
    std::ifstream file(folder / PathFromUtf8(name), std::ios::binary);
    if (!file) continue;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    contents[name] = bytes.str();
  }
  return contents;
}

bool IsPictureName(const std::string& name) {
  static const std::regex shape("^[a-z]([A-Z][a-z]){7}\\.jpg$");
  return std::regex_match(name, shape);
}

Text RecordingWindow::ReadAddress() { return address_; }

void RecordingWindow::SetStatusPart(int32_t index, const Text& text) {
  std::lock_guard lock(mutex_);
  log_.push_back(std::to_string(index) + ":" + Utf8(text));
}

std::vector<std::string> RecordingWindow::StatusLog() {
  std::lock_guard lock(mutex_);
  return log_;
}

}  // namespace quorvane::apptest
