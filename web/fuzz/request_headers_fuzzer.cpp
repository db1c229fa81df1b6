// The request's header text and the header lines that go on the wire.
//
// Input: switches (bits 0..3 the method code less 2, so -2..13; bit 4 request cookies given),
// then the fields extra headers, request cookies.
//
// The header text follows the documented rows (checked with the reference walks); the lines
// that go on the wire each hold a name without blanks, a ":" and a value, never a CR or LF, and
// no name twice, so the caller's text cannot add or split request lines.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "quorvane/text/ascii.h"
#include "reference_text.h"
#include "request_headers.h"

using quorvane::fuzzing::Check;

namespace {

std::string ReferenceHeaderText(std::string_view extra, int32_t method,
                                const std::string* cookies) {
  namespace ref = quorvane::reference;
  std::string text(extra);
  if (!text.empty()) text += "\r\n";
  const auto add = [&text](std::string_view probe, bool ignoreCase, const std::string& line) {
    if (ref::Find(text, probe, 1, ignoreCase) == -1) text += line + "\r\n";
  };
  add("User-Agent: ", true,
      "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; Trident/5.0)");
  add("Accept: ", true, "Accept: text/html, application/xhtml+xml, */*");
  add("Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312");
  add("Accept-Language: ", true, "Accept-Language: zh-cn");
  if (method == 1) add("Content-Type:", false, "Content-Type: application/x-www-form-urlencoded");
  add("Cache-Control: ", true, "Cache-Control: no-cache");
  if (cookies != nullptr && !cookies->empty()) add("Cookie: ", true, "Cookie: " + *cookies);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const int32_t method = static_cast<int32_t>(input.Switches() & 0x0F) - 2;
  const bool cookiesGiven = input.Switch(4);
  const quorvane::Text extra(input.Field(0));
  const quorvane::Text cookies(input.Field(1));
  const std::string cookieBytes(cookies.View());

  const quorvane::Text text =
      quorvane::AssembleRequestHeaderText(extra, method, cookiesGiven ? &cookies : nullptr);
  Check(text.View() ==
            ReferenceHeaderText(extra.View(), method, cookiesGiven ? &cookieBytes : nullptr),
        "the header text differs from the documented rows");

  for (const quorvane::Text* headerText : {&extra, &text}) {
    const std::optional<std::vector<quorvane::Text>> lines = quorvane::ApplyHeaderText(*headerText);
    if (!lines) continue;
    std::vector<std::string> names;
    for (const quorvane::Text& line : *lines) {
      const std::string_view view = line.View();
      Check(view.find_first_of("\r\n") == std::string_view::npos, "a wire line holding CR or LF");
      const std::size_t colon = view.find(':');
      Check(colon != std::string_view::npos && colon > 0, "a wire line without a name");
      const std::string_view name = view.substr(0, colon);
      Check(name.find_first_of(" \t") == std::string_view::npos, "a wire line's name has blanks");
      Check(view.substr(colon + 1).find_first_not_of(" \t") != std::string_view::npos,
            "a wire line without a value");
      Check(quorvane::HeaderName(line) == name, "HeaderName differs from the line's name");
      for (const std::string& seen : names) {
        Check(seen != quorvane::AsciiLowered(name), "a name sent twice");
      }
      names.push_back(quorvane::AsciiLowered(name));
    }
  }
  return 0;
}
