/*
 * Works out a request's method name, timeout and header lines. Both assemblers run AddDefaultLines
 * with their own probe test and append step, so the text form and the line-list form add the same
 * default lines in the same order. The apply functions then check each line and fold repeated
 * names by the add-or-replace rule. ApplyHeaderText only splits its text at "\r\n" and hands the
 * pieces to ApplyHeaderLines.
 */
#include "request_headers.h"

#include <string_view>

#include "quorvane/text/ascii.h"
#include "quorvane/text/text_array.h"

namespace quorvane {

const char* MethodName(int32_t method) {
  static constexpr const char* kNames[] = {"GET",     "POST",   "HEAD",  "PUT",
                                           "OPTIONS", "DELETE", "TRACE", "CONNECT"};
  return method >= 0 && method <= 7 ? kNames[method] : "GET";
}

int32_t TimeoutMilliseconds(int32_t seconds) {
  // The clamp comes before the multiply so the product cannot overflow: 2147483 * 1000 =
  // 2147483000, below 2147483647, while 2147484 * 1000 would not fit.
  constexpr int32_t kLargestSeconds = 2147483;  // 2147483000 ms still fits
  if (seconds <= 0) return 30000;
  if (seconds > kLargestSeconds) seconds = kLargestSeconds;
  return seconds * 1000;
}

namespace {

// WebRequest's default lines in order: each goes in unless its probe is found already.
template <typename Found, typename Add>
void AddDefaultLines(int32_t method, const Text* requestCookies, Found found, Add add) {
  const auto addUnlessFound = [&](const char* probe, bool ignoreCase, const Text& line) {
    if (!found(probe, ignoreCase)) add(line);
  };
  addUnlessFound("User-Agent: ", true,
                 "User-Agent: Mozilla/5.0 (compatible; MSIE 9.0; Windows NT 6.1; WOW64; "
                 "Trident/5.0)");
  addUnlessFound("Accept: ", true, "Accept: text/html, application/xhtml+xml, */*");
  addUnlessFound("Accept-Encoding: ", true, "Accept-Encoding: gbk, GB2312");
  addUnlessFound("Accept-Language: ", true, "Accept-Language: zh-cn");
  // Method 1 is POST in MethodName's table. Its probe has no trailing space and keeps letter case,
  // so "content-type: x" still gets a default Content-Type.
  if (method == 1) {
    addUnlessFound("Content-Type:", false, "Content-Type: application/x-www-form-urlencoded");
  }
  addUnlessFound("Cache-Control: ", true, "Cache-Control: no-cache");
  if (requestCookies != nullptr && !requestCookies->Empty()) {
    addUnlessFound("Cookie: ", true, ConcatText(Text("Cookie: "), *requestCookies));
  }
}

}  // namespace

Text AssembleRequestHeaderText(const Text& extraHeaders, int32_t method,
                               const Text* requestCookies) {
  Text text = extraHeaders;
  // The break ends the caller's last line so the first default line starts on its own: "X-A: 1"
  // becomes "X-A: 1\r\nUser-Agent: ...".
  if (!text.Empty()) text.Append("\r\n");
  AddDefaultLines(
      method, requestCookies,
      [&text](const char* probe, bool ignoreCase) {
        return FindText(text, probe, 1, ignoreCase) != -1;
      },
      [&text](const Text& line) { text.Append(line).Append("\r\n"); });
  return text;
}

std::vector<Text> AssembleRequestHeaderLines(const std::vector<Text>& lines, int32_t method,
                                             const Text* requestCookies) {
  std::vector<Text> all = lines;
  AddDefaultLines(
      method, requestCookies,
      [&all](const char* probe, bool ignoreCase) {
        for (const Text& line : all) {
          if (FindText(line, probe, 1, ignoreCase) != -1) return true;
        }
        return false;
      },
      [&all](const Text& line) { all.push_back(line); });
  return all;
}

std::string HeaderName(const Text& line) {
  const std::string_view view = line.View();
  // Without a colon, find gives npos, and substr(0, npos) keeps the whole line.
  return std::string(view.substr(0, view.find(':')));
}

std::optional<std::vector<Text>> ApplyHeaderText(const Text& headerText) {
  const TextArray split = SplitText(headerText, "\r\n");
  return ApplyHeaderLines(std::vector<Text>(split.begin(), split.end()));
}

std::optional<std::vector<Text>> ApplyHeaderLines(const std::vector<Text>& given) {
  std::vector<Text> lines;
  for (const Text& line : given) {
    const std::string_view view = line.View();
    if (view.empty()) continue;
    const size_t colon = view.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    const std::string_view name = view.substr(0, colon);
    if (name.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
    if (view.find_first_of("\r\n") != std::string_view::npos) return std::nullopt;
    // A value of only spaces and tabs counts as none, so "Accept:  " removes an earlier Accept
    // line.
    const bool hasValue = !TrimAsciiBlanks(view.substr(colon + 1)).empty();

    auto present = lines.begin();
    while (present != lines.end() && !EqualsIgnoringAsciiCase(HeaderName(*present), name))
      ++present;
    if (present == lines.end()) {
      // A new name without a value has nothing to remove, so it is dropped.
      if (hasValue) lines.push_back(line);
    } else if (hasValue) {
      *present = line;
    } else {
      lines.erase(present);
    }
  }
  return lines;
}

}  // namespace quorvane
