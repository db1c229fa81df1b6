// The command line's input file: any bytes give lines that each name something (not empty, no
// '#' first, trimmed of spaces and tabs, without line feeds) and stand in the input as they are.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "quorvane/cli/command_line.h"

using quorvane::fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = quorvane::ReadInputLines(text);
  size_t breaks = 0;
  for (const char c : text) breaks += c == '\n' ? 1 : 0;
  Check(lines.size() <= breaks + 1, "more lines than the text has");
  size_t from = 0;
  for (const std::string& line : lines) {
    Check(!line.empty(), "an empty line names something");
    Check(line.front() != '#', "a comment line names something");
    Check(line.find('\n') == std::string::npos, "a line holds a line break");
    Check(line.front() != ' ' && line.front() != '\t' && line.back() != ' ' && line.back() != '\t',
          "a line is not trimmed");
    // In order, each as it stands in the input.
    const size_t at = text.find(line, from);
    Check(at != std::string_view::npos, "a line does not stand in the input");
    from = at + line.size();
  }
  return 0;
}
