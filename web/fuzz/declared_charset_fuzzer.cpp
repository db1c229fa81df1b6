// The character-set step: the name a page declares, found with a quick look for "<meta" first,
// must be what the expression alone finds in the page's head; and a page in any declared set
// must come through as text.
//
// Input: switches (unused), then the page bytes (zeros included).
#include <cstdint>
#include <string_view>

#include "declared_charset.h"
#include "fuzz_input.h"
#include "quorvane/regex/regex_object.h"

using quorvane::fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
  const quorvane::Text page(body);

  quorvane::RegexObject regex;
  quorvane::Text expected;
  if (regex.Create("<meta.+?charset=[^\\w]?([-\\w]+)", quorvane::TextLeft(page, 1024))) {
    expected = regex.GroupText(1, 1);
  }
  Check(quorvane::DeclaredCharset(page) == expected,
        "the declared character set differs from the expression's own answer");

  const quorvane::Text text = quorvane::PageTextOf(body);
  if (expected.Empty() || expected == "gbk" || expected == "gb2312") {
    Check(text == page, "an undeclared page is not its own bytes");
  }
  return 0;
}
