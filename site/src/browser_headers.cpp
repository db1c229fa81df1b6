#include "quorvane/site/browser_headers.h"

#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

constexpr std::string_view kAcceptLanguage = "Accept-Language: zh-CN,zh;q=0.9,en;q=0.8";
// The body is read as it is sent: no compressed transfer to undo.
constexpr std::string_view kAcceptEncoding = "Accept-Encoding: identity";
constexpr size_t kLongestUserAgent = 1024;

std::string_view AgentOrBuiltIn(std::string_view userAgent) {
  return IsUsableUserAgent(userAgent) ? userAgent : kBrowserUserAgent;
}

std::string UserAgentLine(std::string_view userAgent) {
  return "User-Agent: " + std::string(userAgent);
}

// The digits right after the first "<product>/" of the agent that starts a word; empty when
// there is no such product or no digit follows it.
std::string_view MajorVersionOf(std::string_view agent, std::string_view product) {
  for (size_t at = agent.find(product); at != std::string_view::npos;
       at = agent.find(product, at + 1)) {
    if (at > 0 && agent[at - 1] != ' ' && agent[at - 1] != '(') continue;
    size_t end = at + product.size();
    const size_t start = end;
    while (end < agent.size() && IsAsciiDigit(agent[end])) ++end;
    if (end > start) return agent.substr(start, end - start);
  }
  return {};
}

// The system the agent names in its first "(…)", as sec-ch-ua-platform says it; empty when it is
// none Chromium names.
std::string_view PlatformOf(std::string_view agent) {
  const size_t open = agent.find('(');
  const size_t close = open == std::string_view::npos ? open : agent.find(')', open);
  if (close == std::string_view::npos) return {};
  const std::string_view system = agent.substr(open + 1, close - open - 1);
  const auto says = [system](std::string_view word) {
    return system.find(word) != std::string_view::npos;
  };
  if (says("Windows")) return "Windows";
  if (says("Android")) return "Android";  // before Linux: its agents say both
  if (says("CrOS")) return "Chrome OS";
  if (says("Macintosh")) return "macOS";
  if (says("Linux") || says("X11")) return "Linux";
  return {};
}

// Whether the products after the agent's last ")" are only "Chrome/…", "Safari/…" and
// "Mobile…": Google's own browser, not one built on Chromium that names itself
// ("SamsungBrowser/…", "OPR/…", "Edg/…").
bool OnlyGoogleChromeProducts(std::string_view agent) {
  const size_t close = agent.rfind(')');
  std::string_view rest = close == std::string_view::npos ? agent : agent.substr(close + 1);
  while (!rest.empty()) {
    const size_t end = rest.find(' ');
    const std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    if (word.empty()) continue;
    if (!word.starts_with("Chrome/") && !word.starts_with("Safari/") &&
        !word.starts_with("Mobile")) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool IsUsableUserAgent(std::string_view text) {
  if (text.empty() || text.size() > kLongestUserAgent) return false;
  bool nonSpace = false;
  for (const char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
    nonSpace = nonSpace || c != ' ';
  }
  return nonSpace;
}

std::vector<std::string> ClientHintLines(std::string_view userAgent) {
  if (userAgent.find("CriOS/") != std::string_view::npos) return {};  // iOS: WebKit underneath
  const std::string_view version = MajorVersionOf(userAgent, "Chrome/");
  const std::string_view platform = PlatformOf(userAgent);
  if (version.empty() || platform.empty()) return {};
  const auto brand = [](std::string_view name, std::string_view major) {
    return "\"" + std::string(name) + "\";v=\"" + std::string(major) + "\"";
  };
  std::string brands = "sec-ch-ua: " + brand("Chromium", version);
  const std::string_view edge = MajorVersionOf(userAgent, "Edg/");
  if (!edge.empty()) {
    brands += ", " + brand("Microsoft Edge", edge);
  } else if (OnlyGoogleChromeProducts(userAgent)) {
    brands += ", " + brand("Google Chrome", version);
  }
  brands += ", " + brand("Not_A Brand", "99");
  const bool mobile = userAgent.find("Mobile") != std::string_view::npos;
  return {
      brands,
      std::string("sec-ch-ua-mobile: ") + (mobile ? "?1" : "?0"),
      "sec-ch-ua-platform: \"" + std::string(platform) + "\"",
  };
}

std::vector<std::string> BrowserPageHeaderLines(std::string_view userAgent) {
  const std::string_view agent = AgentOrBuiltIn(userAgent);
  std::vector<std::string> lines = {
      UserAgentLine(agent),
      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,"
      "image/apng,*/*;q=0.8",
      std::string(kAcceptLanguage),
      std::string(kAcceptEncoding),
  };
  for (std::string& line : ClientHintLines(agent)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> BrowserMediaHeaderLines(std::string_view pageAddress,
                                                 std::string_view userAgent) {
  const std::string_view agent = AgentOrBuiltIn(userAgent);
  std::vector<std::string> lines = {
      UserAgentLine(agent),
      "Accept: image/avif,image/webp,image/apng,image/svg+xml,image/*,*/*;q=0.8",
      std::string(kAcceptLanguage),
      std::string(kAcceptEncoding),
  };
  const AddressResult page = ParseWebAddress(pageAddress);
  if (page.ok()) {
    // The origin as a browser sends it: lower-case scheme and host, a port only when written.
    const Address& address = page.address;
    std::string referer = "Referer: ";
    referer += IsSecureScheme(address) ? "https://" : "http://";
    referer += AsciiLowered(address.host);
    if (!address.port.empty()) {
      referer += ':';
      referer += address.port;
    }
    lines.push_back(referer + "/");
  }
  for (std::string& line : ClientHintLines(agent)) lines.push_back(std::move(line));
  return lines;
}

}  // namespace quorvane
