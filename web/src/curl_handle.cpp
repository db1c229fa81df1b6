/*
 * Builds what every libcurl handle of ours shares and reads response heads. Header lines pass
 * through LinesForLibrary into an owned curl_slist. SetCommonOptions applies the fixed options and
 * then the trust store or the bundle. ProxyOption turns a proxy-list entry into libcurl's proxy
 * string. ReadHeadsInto points the header and pre-request callbacks at a HeadReader, whose
 * ResponseHeads treats blocks before RequestGoing as the proxy's CONNECT reply and later blocks as
 * the server's.
 */
#include "curl_handle.h"

#include <mutex>

#include "header_lines.h"
#include "proxy_list.h"
#include "trusted_authorities.h"

namespace quorvane {

std::vector<std::string> LinesForLibrary(const std::vector<std::string>& lines) {
  static constexpr std::string_view kLibraryDefaults[] = {"Accept", "Content-Type", "Expect",
                                                          "User-Agent", "Proxy-Connection"};
  std::vector<std::string> result = lines;
  for (std::string_view name : kLibraryDefaults) {
    bool present = false;
    for (const std::string& line : lines)
      present = present || HeaderValueOf(line, name).has_value();
    if (!present) result.push_back(std::string(name) + ":");
  }
  return result;
}

std::optional<HeaderList> MakeHeaderList(const std::vector<std::string>& lines,
                                         BrokenLines brokenLines) {
  HeaderList list;
  for (const std::string& line : LinesForLibrary(lines)) {
    // The added "Name:" lines never hold a break, so only the caller's lines can trip this.
    if (line.find_first_of("\r\n") != std::string::npos) {
      if (brokenLines == BrokenLines::kRefuse) return std::nullopt;
      continue;
    }
    curl_slist* longer = curl_slist_append(list.get(), line.c_str());
    if (longer == nullptr) return std::nullopt;  // the list so far is freed with `list`
    // Release before reset: the appended list keeps the same head, and reset alone would free it.
    static_cast<void>(list.release());           // now the head of `longer`
    list.reset(longer);
  }
  return list;
}

bool SetCommonOptions(CURL* handle, HttpVersion version, TunnelReplies tunnelReplies,
                      TrustStoreReference* trust) {
  // The generic value keeps each option's own type (long or string), as libcurl's variadic setter
  // needs.
  const auto set = [handle](CURLoption option, auto value) {
    return curl_easy_setopt(handle, option, value) == CURLE_OK;
  };
  bool ok =
      set(CURLOPT_NOSIGNAL, 1L) && set(CURLOPT_PROTOCOLS_STR, "http,https") &&
      set(CURLOPT_HTTP_VERSION, version == HttpVersion::k1_0 ? long{CURL_HTTP_VERSION_1_0}
                                                             : long{CURL_HTTP_VERSION_1_1}) &&
      set(CURLOPT_HTTP09_ALLOWED, 0L) && set(CURLOPT_SSL_VERIFYPEER, 1L) &&
      set(CURLOPT_SSL_VERIFYHOST, 2L) && set(CURLOPT_NOPROXY, "") &&
      set(CURLOPT_SUPPRESS_CONNECT_HEADERS, tunnelReplies == TunnelReplies::kHidden ? 1L : 0L) &&
      set(CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
  // An empty bundle leaves libcurl on its default store.
  if (ok && !UseSharedTrustStore(handle, trust)) {
    // libcurl copies the blob (CURL_BLOB_COPY) before the bundle's copy goes.
    const std::string bundle = TrustedAuthoritiesBundle();
    if (!bundle.empty()) {
      curl_blob blob{const_cast<char*>(bundle.data()), bundle.size(), CURL_BLOB_COPY};
      ok = set(CURLOPT_CAINFO_BLOB, &blob);
    }
  }
  return ok;
}

std::optional<std::string> ProxyOption(const Text& proxyList, std::string_view scheme) {
  const ProxyChoice choice = ChooseProxy(proxyList, std::string(scheme));
  if (!choice.valid) return std::nullopt;
  // An empty string rather than no value, so the caller still sets the proxy option.
  if (!choice.server) return std::string();
  return "http://" + choice.server->host + ":" + std::to_string(choice.server->port);
}

// ---- response heads ---------------------------------------------------------------------

void ResponseHeads::RequestGoing() {
  requestGoing_ = true;
  lastLine_ = Clock::now();
  // A block cut short before the request went out is dropped.
  inBlock_ = false;
}

void ResponseHeads::FinishBlock() {
  inBlock_ = false;
  if (blockStatus_ >= 100 && blockStatus_ < 200) return;  // 100 Continue and the like
  // Before RequestGoing the only head is the proxy's reply to CONNECT.
  if (!requestGoing_) {
    tunnelLines_ = std::move(block_);
    tunnelStatus_ = blockStatus_;
    tunnelComplete_ = true;
  } else {
    finalLines_ = std::move(block_);
    finalStatus_ = blockStatus_;
    finalComplete_ = true;
  }
  block_.clear();
}

void ResponseHeads::Line(std::string_view line) {
  lastLine_ = Clock::now();
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  if (line.substr(0, 5) == "HTTP/") {
    if (requestGoing_) {
      // A new response (after a redirect libcurl follows): the one before is final no more.
      finalComplete_ = false;
      finalStatus_ = 0;
      finalLines_.clear();
    }
    block_.assign(1, std::string(line));
    blockStatus_ = StatusCodeOfLine(line);
    inBlock_ = true;
  } else if (line.empty()) {
    if (inBlock_) FinishBlock();
  } else if (inBlock_) {
    block_.emplace_back(line);
  }
  // Lines outside a block are trailers of a chunked body: not part of any head.
}

namespace {

size_t OnHeaderLine(char* data, size_t size, size_t count, void* user) {
  auto& reader = *static_cast<HeadReader*>(user);
  const size_t length = size * count;
  reader.heads().Line(std::string_view(data, length));
  // Returning anything but length makes libcurl abort the transfer.
  return reader.KeepGoingAfterLine() ? length : 0;
}

int OnRequestGoing(void* user, char*, char*, int, int) {
  static_cast<HeadReader*>(user)->heads().RequestGoing();
  return CURL_PREREQFUNC_OK;
}

}  // namespace

bool ReadHeadsInto(CURL* handle, HeadReader* reader) {
  // Both callbacks get the same reader, which must outlive the transfer.
  return curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, OnHeaderLine) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_HEADERDATA, reader) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, OnRequestGoing) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_PREREQDATA, reader) == CURLE_OK;
}

int StatusCodeOfLine(std::string_view statusLine) {
  const size_t space = statusLine.find(' ');
  // Exactly three digits after the first space. Example: "HTTP/2 200" has its space at 6 and is 10
  // long, giving 200.
  if (space == std::string_view::npos || statusLine.size() < space + 4) return 0;
  int code = 0;
  for (size_t i = space + 1; i < space + 4; ++i) {
    const char c = statusLine[i];
    if (c < '0' || c > '9') return 0;
    code = code * 10 + (c - '0');
  }
  return code;
}

}  // namespace quorvane
