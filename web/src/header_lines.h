// Reading a response's header lines: a line's value by its name, and the Location of a header
// block. One reader for the redirects the transport follows, the media fetch's header lines and
// the Location the page fetch hands back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The value of a header line named name: the line starts with name, letter case ignored,
// directly followed by ":"; the value is the rest of the line with spaces and tabs trimmed at
// both ends. std::nullopt when the line has another name.
// ("Content-Length:  5 ", "content-length") -> "5"; ("Content-Location: /c", "location") -> none.
std::optional<std::string_view> HeaderValueOf(std::string_view line, std::string_view name);

// The Location of one response's header block (the status line and the header lines, each ended
// by "\r\n"): the value of its last Location line, as HeaderValueOf reads it; std::nullopt
// without one. "HTTP/1.1 302 Found\r\nlocation: /a\r\nLocation:\t/b \r\n\r\n" -> "/b".
std::optional<std::string_view> LocationOf(std::string_view headerBlock);

// The same for a response's head as separate lines (the status line first, no line ends).
std::optional<std::string_view> LocationOf(const std::vector<std::string>& headLines);

}  // namespace quorvane
