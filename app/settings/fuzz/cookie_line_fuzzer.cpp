// The cookie line from anything pasted: one line of "name=value" items joined by "; ", no
// control character in it, each name once and neither empty nor holding blanks, '=', ';' or
// ','; and normalising it again changes nothing.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/settings/cookie_line.h"

using quorvane::fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view pasted(reinterpret_cast<const char*>(data), size);
  const std::string line = quorvane::NormalizeCookie(pasted);
  for (const char c : line) {
    Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F, "a control character in the line");
  }
  Check(quorvane::NormalizeCookie(line) == line, "normalising again changed the line");
  std::set<std::string_view> names;
  std::string_view rest = line;
  while (!rest.empty()) {
    const size_t end = rest.find("; ");
    const std::string_view item = rest.substr(0, end);
    const size_t equals = item.find('=');
    Check(equals != std::string_view::npos && equals > 0, "an item without its name");
    const std::string_view name = item.substr(0, equals);
    Check(name.find_first_of(" \t;,=") == std::string_view::npos, "a name with a separator");
    Check(item.find(';') == std::string_view::npos, "a value with ';'");
    Check(names.insert(name).second, "a name twice");
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 2);
    Check(!rest.empty(), "the line ends with a separator");
  }
  return 0;
}
