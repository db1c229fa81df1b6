// The settings file: any bytes read as keys and values, each key once; what was read, written
// again and read back, is the same (keys and values), so nothing read is lost on the next write.
// QSettings names a section "general" in any case [%General] and reads it back as "General":
// such keys are compared by that name.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/settings/ini_text.h"

using quorvane::fuzzing::Check;

namespace {

std::string AsReadBack(const std::string& key) {
  const size_t slash = key.find('/');
  if (slash != 7) return key;
  std::string section = key.substr(0, slash);
  for (char& c : section) c = c >= 'A' && c <= 'Z' ? char(c + 32) : c;
  return section == "general" ? "General" + key.substr(slash) : key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const quorvane::IniEntries read = quorvane::ReadIniText(text);
  std::map<std::string, std::string> keys;
  for (const auto& [key, value] : read) {
    Check(keys.emplace(AsReadBack(key), value).second, "a key read twice");
  }
  const quorvane::IniEntries again = quorvane::ReadIniText(quorvane::WriteIniText(read));
  std::map<std::string, std::string> keysAgain;
  for (const auto& [key, value] : again) keysAgain.emplace(key, value);
  Check(keysAgain == keys, "written and read back, the keys or values differ");
  return 0;
}
