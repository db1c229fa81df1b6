/*
 * Reads one header line's value by its name, and the Location of a response from either its raw
 * header block or its lines. Both LocationOf overloads pass each line to HeaderValueOf in order
 * and keep the last match.
 */
#include "header_lines.h"

#include "quorvane/text/ascii.h"

namespace quorvane {

std::optional<std::string_view> HeaderValueOf(std::string_view line, std::string_view name) {
  // The size test comes first so that line[name.size()] is in range. Requiring ":" right after the
  // name keeps a longer name with the same start, such as "Locations:", from matching.
  if (line.size() <= name.size() || line[name.size()] != ':' ||
      !StartsWithIgnoringAsciiCase(line, name)) {
    return std::nullopt;
  }
  return TrimAsciiBlanks(line.substr(name.size() + 1));
}

std::optional<std::string_view> LocationOf(std::string_view headerBlock) {
  std::optional<std::string_view> location;
  while (!headerBlock.empty()) {
    const size_t end = headerBlock.find("\r\n");
    if (const std::optional<std::string_view> value =
            HeaderValueOf(headerBlock.substr(0, end), "location")) {
      location = value;  // a later line wins
    }
    // A last piece without "\r\n" has already been read above.
    if (end == std::string_view::npos) break;
    headerBlock.remove_prefix(end + 2);
  }
  return location;
}

std::optional<std::string_view> LocationOf(const std::vector<std::string>& headLines) {
  std::optional<std::string_view> location;
  for (const std::string& line : headLines) {
    if (const std::optional<std::string_view> value = HeaderValueOf(line, "location")) {
      location = value;  // a later line wins
    }
  }
  return location;
}

}  // namespace quorvane
