/*
 * Parses a proxy list of entries separated by ";" or spaces and picks the server for one scheme.
 * ChooseProxy reads every entry with ReadEntry before choosing, so one unreadable entry makes the
 * whole list invalid. It then takes the first entry whose scheme matches, letter case ignored, and
 * otherwise the first entry with no scheme.
 */
#include "proxy_list.h"

#include <string_view>
#include <vector>

#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

struct Entry {
  std::string_view scheme;  // empty: serves every scheme without an entry of its own
  ProxyServer server;
};

std::optional<Entry> ReadEntry(std::string_view text) {
  Entry entry;
  const size_t equals = text.find('=');
  if (equals != std::string_view::npos) {
    entry.scheme = text.substr(0, equals);
    text.remove_prefix(equals + 1);
    if (entry.scheme.empty()) return std::nullopt;
  }
  const size_t separator = text.find("://");
  if (separator != std::string_view::npos) {
    if (!EqualsIgnoringAsciiCase(text.substr(0, separator), "http")) return std::nullopt;
    text.remove_prefix(separator + 3);
  }
  const std::optional<HostAndPort> split = SplitHostAndPort(text);
  if (!split) return std::nullopt;
  const std::string_view host = split->host;
  const std::optional<std::string_view> port = split->port;
  if (host.empty() || host == "[]" || host.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  entry.server.host = std::string(host);
  if (port) {
    const std::optional<int32_t> number = PortNumber(*port);
    if (!number) return std::nullopt;
    entry.server.port = *number;
  }
  return entry;
}

}  // namespace

Text ProxyListFor(const Text& proxyAddress, bool secure) {
  // For a plain request the address is labelled "http=", so it serves only the http scheme. A
  // secure request passes the address unchanged.
  return secure ? proxyAddress : ConcatText(Text("http="), proxyAddress);
}

ProxyChoice ChooseProxy(const Text& proxyList, const std::string& scheme) {
  std::vector<Entry> entries;
  const std::string_view all = proxyList.View();
  size_t start = 0;
  // Doubled separators give empty pieces, which are skipped. Setting start = end + 1 after the
  // last piece ends the loop.
  while (start <= all.size()) {
    size_t end = all.find_first_of("; ", start);
    if (end == std::string_view::npos) end = all.size();
    const std::string_view piece = all.substr(start, end - start);
    if (!piece.empty()) {
      std::optional<Entry> entry = ReadEntry(piece);
      if (!entry) return ProxyChoice{.valid = false, .server = std::nullopt};
      entries.push_back(*entry);
    }
    start = end + 1;
  }
  for (const Entry& entry : entries) {
    if (EqualsIgnoringAsciiCase(entry.scheme, scheme)) return ProxyChoice{.server = entry.server};
  }
  for (const Entry& entry : entries) {
    if (entry.scheme.empty()) return ProxyChoice{.server = entry.server};
  }
  return ProxyChoice{};
}

}  // namespace quorvane
