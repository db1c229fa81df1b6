// The header lines a current desktop browser sends, for requests to the site's hosts (the site
// answers an old or unknown agent with another page or a redirect). The agent is the built-in
// one unless the user gives another (the agent of the browser a cookie came from); the lines
// around it never say another browser or system than the agent does.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/142.0.0.0 Safari/537.36";

// Whether text can be sent as a User-Agent: 1 to 1024 printable ASCII characters (0x20-0x7E)
// that are not all spaces. Anything else (a line break among them) never reaches a request.
bool IsUsableUserAgent(std::string_view text);

// The client-hint lines a Chromium browser of this agent sends, made from the agent alone:
//   sec-ch-ua: the brands: "Chromium" at the major version <n> of "Chrome/<n>"; then "Microsoft
//              Edge" at that of "Edg/<m>", or "Google Chrome" at <n> when the products after
//              the agent's last ")" are only Chrome/, Safari/ and Mobile (a browser built on
//              Chromium that names itself, "OPR/" or "SamsungBrowser/", gets no second
//              brand); last the made-up brand "Not_A Brand";v="99", as Chrome sends one
//   sec-ch-ua-mobile: "?1" when the agent says "Mobile", else "?0"
//   sec-ch-ua-platform: from the agent's system: "Windows", "macOS", "Android", "Chrome OS" or
//              "Linux"
// None for an agent without "Chrome/<n>" (Firefox and Safari send no such lines), for Chrome on
// iOS ("CriOS/"), and for a system not told apart above.
// kBrowserUserAgent -> {"sec-ch-ua: \"Chromium\";v=\"142\", \"Google Chrome\";v=\"142\",
//   \"Not_A Brand\";v=\"99\"", "sec-ch-ua-mobile: ?0", "sec-ch-ua-platform: \"Windows\""}
std::vector<std::string> ClientHintLines(std::string_view userAgent);

// For the note page: agent, Accept (HTML), Accept-Language zh-CN, "Accept-Encoding: identity"
// (the body is read as it is sent), then the agent's ClientHintLines. userAgent: when it is not
// IsUsableUserAgent (empty among them), kBrowserUserAgent.
std::vector<std::string> BrowserPageHeaderLines(std::string_view userAgent = kBrowserUserAgent);

// For pictures and videos: agent, Accept (images or any), Accept-Language, "Accept-Encoding:
// identity", "Referer: <origin>/" where origin is "scheme://host[:port]" of pageAddress, lower
// case, the port only when the address writes one (no Referer when it has no host), then the
// agent's ClientHintLines. userAgent as for the page.
std::vector<std::string> BrowserMediaHeaderLines(std::string_view pageAddress,
                                                 std::string_view userAgent = kBrowserUserAgent);

}  // namespace quorvane
