// The header lines a current desktop browser sends, for requests to the site's hosts (the site
// answers an old or unknown agent with another page or a redirect).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

inline constexpr std::string_view kBrowserUserAgent =
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/142.0.0.0 Safari/537.36";

// For the note page: agent, Accept (HTML), Accept-Language zh-CN, and "Accept-Encoding:
// identity" (the body is read as it is sent).
std::vector<std::string> BrowserPageHeaderLines();

// For pictures and videos: agent, Accept (images or any), Accept-Language, "Accept-Encoding:
// identity" and "Referer: <origin>/" where origin is "scheme://host[:port]" of pageAddress,
// lower case, the port only when the address writes one (no Referer when it has no host).
std::vector<std::string> BrowserMediaHeaderLines(std::string_view pageAddress);

// lines with the User-Agent line's value replaced by agent (e.g. the agent of the browser a
// cookie was copied from), its control characters dropped; lines unchanged when nothing of
// agent is left.
std::vector<std::string> WithUserAgent(std::vector<std::string> lines, std::string_view agent);

}  // namespace quorvane
