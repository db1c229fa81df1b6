// The settings file: any bytes read as keys and values, each key once; what was read, written
// again and read back, is the same (keys and values), so nothing read is lost on the next write.
// Two things QSettings' own format cannot keep are left out, as QSettings loses them too: a
// section "general" in another case comes back as "General" (compared by that name; two keys
// that meet so are not compared), and a key whose name in its section ends with '/' (written
// as a backslash, which takes the '=' after it).
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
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

// Whether the name written for key in its section ends with '/': the whole key in [General]
// (no section before a first '/'), else what follows the section.
bool NameEndsWithSlash(const std::string& key) {
  const size_t slash = key.find('/');
  const std::string name = slash == std::string::npos || slash == 0 ? key : key.substr(slash + 1);
  return !name.empty() && name.back() == '/';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const quorvane::IniEntries read = quorvane::ReadIniText(text);
  std::set<std::string> raw;
  std::map<std::string, std::string> keys;
  std::set<std::string> merged;  // names two keys read back as (another case of "general")
  for (const auto& [key, value] : read) {
    Check(raw.insert(key).second, "a key read twice");
    if (NameEndsWithSlash(key)) continue;
    if (!keys.emplace(AsReadBack(key), value).second) merged.insert(AsReadBack(key));
  }
  for (const std::string& name : merged) keys.erase(name);
  const quorvane::IniEntries again = quorvane::ReadIniText(quorvane::WriteIniText(read));
  std::map<std::string, std::string> keysAgain;
  for (const auto& [key, value] : again) keysAgain.emplace(key, value);
  // Written, the keys left out above may come back under other names: not compared either.
  for (auto it = keysAgain.begin(); it != keysAgain.end();) {
    it = keys.count(it->first) == 0 ? keysAgain.erase(it) : std::next(it);
  }
  Check(keysAgain == keys, "written and read back, the keys or values differ");
  return 0;
}
