// What the page fetch (curl_exchange.cpp) and the media sessions (http_session_curl.cpp) set up
// the same way on a libcurl handle: the handles and lists that free themselves, the options
// every transfer of ours has (protocols, HTTP version, certificate checks, no proxy from the
// environment, the receive buffer, the trust store), the proxy chosen from a proxy list, and
// the reading of the response heads that libcurl's header callback hands over line by line.
// Only the web library's sources include this: libcurl stays out of the public headers.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/text/text.h"
#include "trust_store.h"

namespace quorvane {

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, HeaderListDeleter>;

// The header lines handed to libcurl: ours in order, then an empty "Name:" line, which stops
// libcurl from adding a line of its own, for each of Accept, Content-Type, Expect, User-Agent
// and Proxy-Connection that ours lack (names compared without regard to letter case).
std::vector<std::string> LinesForLibrary(const std::vector<std::string>& lines);

// libcurl's list of the header lines: LinesForLibrary(lines), so that libcurl adds none of its
// own. A line with a CR or LF would carry a header of its own onto the wire: with
// kRefuse the whole list is refused (no value), with kLeaveOut such a line is not sent.
enum class BrokenLines { kRefuse, kLeaveOut };
std::optional<HeaderList> MakeHeaderList(const std::vector<std::string>& lines,
                                         BrokenLines brokenLines);

// The receive buffer of every handle: large pictures arrive in fewer, larger reads (libcurl's
// default is 16 KiB).
inline constexpr long kReceiveBufferBytes = 102400;

enum class HttpVersion { k1_0, k1_1 };

// What a proxy's reply to CONNECT is to the header callback: the page fetch shows a refusal
// as the answer; the media sessions never see it (a refused tunnel is no response).
enum class TunnelReplies { kShown, kHidden };

// The options every transfer of ours has: no signals, http and https only, the version, no
// HTTP/0.9, peer and host verified against the shared trust store (or the bundle of extra
// authorities where the TLS library takes no store of ours), no proxy from the environment,
// the receive buffer. trust must outlive the transfers. False when libcurl refuses one.
bool SetCommonOptions(CURL* handle, HttpVersion version, TunnelReplies tunnelReplies,
                      TrustStoreReference* trust);

// libcurl's proxy option for the entry of proxyList that serves scheme ("http" or "https"):
// "http://host:port", or "" for none (which also keeps libcurl from reading the environment).
// No value when the list cannot be read.
std::optional<std::string> ProxyOption(const Text& proxyList, std::string_view scheme);

// The heads of one request's responses, as libcurl's header callback hands them over: each
// complete block of the server's responses (1xx blocks dropped), and apart from them the
// proxy's reply to CONNECT, which comes before the request goes out.
class ResponseHeads {
 public:
  using Clock = std::chrono::steady_clock;

  // The connection stands (any tunnel open) and the request is about to go out.
  void RequestGoing();
  // One line as libcurl gives it, line break included.
  void Line(std::string_view line);

  bool requestGoing() const { return requestGoing_; }
  // The last complete block of the server's: its status and its lines, the status line first,
  // each without its line break.
  bool finalComplete() const { return finalComplete_; }
  int finalStatus() const { return finalStatus_; }
  const std::vector<std::string>& finalLines() const { return finalLines_; }
  std::vector<std::string> TakeFinalLines() { return std::move(finalLines_); }
  // The proxy's complete reply to CONNECT, when one came (and is shown).
  bool tunnelComplete() const { return tunnelComplete_; }
  int tunnelStatus() const { return tunnelStatus_; }
  std::vector<std::string> TakeTunnelLines() { return std::move(tunnelLines_); }
  // When the last header line arrived.
  Clock::time_point lastLine() const { return lastLine_; }

 private:
  void FinishBlock();

  bool requestGoing_ = false;
  std::vector<std::string> block_;
  int blockStatus_ = 0;
  bool inBlock_ = false;
  std::vector<std::string> finalLines_;
  int finalStatus_ = 0;
  bool finalComplete_ = false;
  std::vector<std::string> tunnelLines_;
  int tunnelStatus_ = 0;
  bool tunnelComplete_ = false;
  Clock::time_point lastLine_ = Clock::now();
};

// Something that reads the heads of a transfer: it owns a ResponseHeads and may end the
// transfer after a header line (a HEAD request ends with its final head).
class HeadReader {
 public:
  virtual ~HeadReader() = default;
  virtual ResponseHeads& heads() = 0;
  // After each header line; false ends the transfer at once (CURLE_WRITE_ERROR).
  virtual bool KeepGoingAfterLine() { return true; }
};

// Sets libcurl's header and request-phase callbacks to feed reader. False when libcurl refuses.
bool ReadHeadsInto(CURL* handle, HeadReader* reader);

// The status code of a status line ("HTTP/1.1 404 Not Found" -> 404); 0 when there is none.
int StatusCodeOfLine(std::string_view statusLine);

}  // namespace quorvane
