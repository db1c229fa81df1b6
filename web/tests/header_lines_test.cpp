#include "header_lines.h"

#include <gtest/gtest.h>

#include <string>

#include "response_capture.h"

namespace quorvane {
namespace {

// "-" for no value.
std::string Shown(const std::optional<std::string_view>& value) {
  return value ? std::string(*value) : std::string("-");
}

TEST(HeaderValueOf, TheNameInAnyCaseThenAColon) {
  const struct {
    const char* line;
    const char* name;
    const char* value;
  } rows[] = {
      {"Content-Length: 5", "content-length", "5"},
      {"CONTENT-LENGTH:5", "content-length", "5"},
      {"ETag: \t\"x y\" \t", "etag", "\"x y\""},
      {"Location:", "location", ""},
      {"Location:  ", "location", ""},
      // Another name, or the name not directly followed by ":".
      {"Content-Location: /c", "location", "-"},
      {"Locations: /c", "location", "-"},
      {"Location : /c", "location", "-"},
      {"Location", "location", "-"},
      {"", "location", "-"},
      {" Location: /c", "location", "-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line);
    EXPECT_EQ(Shown(HeaderValueOf(row.line, row.name)), row.value);
  }
}

TEST(LocationOf, TheLastLocationLineTrimmed) {
  const struct {
    const char* block;
    const char* location;
  } rows[] = {
      {"HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n", "/next"},
      {"HTTP/1.1 302 Found\r\nlocation:/next\r\n\r\n", "/next"},
      {"HTTP/1.1 302 Found\r\nLOCATION:\t /next \t\r\n\r\n", "/next"},
      // The last of several wins (the transport used to follow the first).
      {"HTTP/1.1 302 Found\r\nLocation: /first\r\nX: y\r\nlocation: /last\r\n\r\n", "/last"},
      {"HTTP/1.1 302 Found\r\nLocation: /first\r\nLocation:\r\n\r\n", ""},
      // A block without its ending.
      {"HTTP/1.1 302 Found\r\nLocation: /x", "/x"},
      // None.
      {"HTTP/1.1 302 Found\r\nContent-Location: /c\r\n\r\n", "-"},
      {"HTTP/1.1 200 OK\r\n\r\n", "-"},
      {"", "-"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.block);
    EXPECT_EQ(Shown(LocationOf(row.block)), row.location);
  }
}

// The Location the transport follows is the one the page fetch hands back, wherever a line in
// the page fetch's form "Location: " is there to hand back.
TEST(LocationOf, IsTheLocationTheCaptureHandsBack) {
  const char* const blocks[] = {
      "HTTP/1.1 302 Found\r\nLocation: /next\r\n\r\n",
      "HTTP/1.1 301 Moved\r\nLOCATION: http://h/a\r\nLocation: /b\r\n\r\n",
      "HTTP/1.1 302 Found\r\nLocation: /first\r\nSet-Cookie: a=1\r\nlocation: /last\r\n\r\n",
      "HTTP/1.1 302 Found\r\nLocation:  /spaced \t\r\n\r\n",
      "HTTP/1.1 302 Found\r\nLocation: \r\n\r\n",
  };
  for (const char* block : blocks) {
    SCOPED_TRACE(block);
    Text captured = "keep";
    CaptureResponse(block, CaptureTargets{.redirectLocation = &captured});
    EXPECT_EQ(Shown(LocationOf(block)), captured.View());
  }
}

}  // namespace
}  // namespace quorvane
