// The capture of a response's header block against the documented steps followed one by one
// with the reference walks of reference_text.h.
//
// Input: switches (bit 0 request cookies given, bit 1 automatic merge, bit 2 a Location already
// held), then the fields raw headers, entry value of the response cookies, request cookies.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "quorvane/text/ascii.h"
#include "reference_text.h"
#include "response_capture.h"

using quorvane::fuzzing::Check;

namespace {

// Holds the value the reference steps expect for each output the fuzzer compares.
struct Captured {
  std::string headers;
  std::string status;
  std::string cookies;
  std::string location;
  std::string requestCookies;
};

// Replays the capture on plain strings: cookies and location arrive as the entry values, which the
// steps append to or overwrite.
Captured Reference(std::string_view raw, std::string cookies, std::string location,
                   std::string requestCookies, bool requestGiven, bool merge) {
  namespace ref = quorvane::reference;
  Captured out;
  // Positions count from 1, so for "HTTP/1.1 200 OK\r\n" the search from 10 finds CR at 16, and
  // Mid takes the 6 characters "200 OK".
  const int64_t end = ref::Find(raw, "\r\n", 10, false);
  // With no CR LF at or after position 10, the status becomes empty, replacing the "713" the
  // fuzzer preset.
  out.status = end == -1 ? std::string() : ref::Mid(raw, 10, end - 10);
  out.headers = ref::Replace(raw, "Set-Cookie", "Set-Cookie", false);
  bool firstItem = true;
  for (const std::string& line : ref::Split(out.headers, "\r\n")) {
    if (ref::Find(line, "Set-Cookie", 1, false) != -1) {
      // With a ';' the item is the trimmed text between "Set-Cookie:" and the first ';'; without
      // one it is everything left after "Set-Cookie:" is removed; "Set-Cookie: a=1; path=/" gives
      // "a=1".
      const std::string item = ref::Find(line, ";", 1, false) != -1
                                   ? ref::Trim(ref::Between(line, "Set-Cookie:", ";", 0, false))
                                   : ref::Trim(ref::Replace(line, "Set-Cookie:", "", false));
      // The "; " separator is skipped only before the first item, and only when the entry cookies
      // were empty, so entry "x=0" plus item "a=1" gives "x=0; a=1".
      if (!firstItem || !cookies.empty()) cookies += "; ";
      cookies += item;
      firstItem = false;
    }
    std::string head = ref::Left(line, 10);
    for (char& c : head) c = ref::FoldAscii(c);
    // Each matching line overwrites location, so the last Location line wins, and the entry value
    // stays when there is none; "Location:  /a" becomes "/a" after the trim.
    if (head == "LOCATION: ") {
      location =
          quorvane::TrimAsciiBlanks(ref::Mid(line, 11, static_cast<int64_t>(line.size()) - 10));
    }
  }
  // Merging needs both the merge switch and request cookies; the new list goes in second.
  if (merge && requestGiven) {
    std::string newList = cookies;
    cookies = ref::MergeCookies(requestCookies, newList);
  }
  out.cookies = cookies;
  out.location = location;
  // The request cookies come back exactly as they entered, so CaptureResponse must not change
  // them.
  out.requestCookies = requestCookies;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const bool requestGiven = input.Switch(0);
  const bool merge = input.Switch(1);
  const quorvane::Text raw(input.Field(0));
  const quorvane::Text entryCookies(input.Field(1));
  const quorvane::Text entryRequestCookies(input.Field(2));
  // The "/before" seed lets the check see whether a location survives a block with no Location
  // line.
  const quorvane::Text entryLocation(input.Switch(2) ? "/before" : "");

  quorvane::Text headers;
  // Presetting "713" exposes a capture that leaves the status untouched when the steps expect it
  // cleared.
  quorvane::Text status("713");
  quorvane::Text cookies = entryCookies;
  quorvane::Text location = entryLocation;
  quorvane::Text requestCookies = entryRequestCookies;
  quorvane::CaptureResponse(raw, {.responseHeaders = &headers,
                                  .statusText = &status,
                                  .responseCookies = &cookies,
                                  .redirectLocation = &location,
                                  .requestCookies = requestGiven ? &requestCookies : nullptr,
                                  .autoMergeCookies = merge});

  const Captured expected =
      Reference(raw.View(), std::string(entryCookies.View()), std::string(entryLocation.View()),
                std::string(entryRequestCookies.View()), requestGiven, merge);
  Check(status.View() == expected.status, "the status text differs from the documented steps");
  Check(headers.View() == expected.headers, "the headers differ from the documented steps");
  Check(cookies.View() == expected.cookies, "the cookies differ from the documented steps");
  Check(location.View() == expected.location, "the location differs from the documented steps");
  // The request cookies are compared only when CaptureResponse was given a pointer to them.
  if (requestGiven) {
    Check(requestCookies.View() == expected.requestCookies,
          "the request cookies differ from the documented steps");
  }
  // StatusTextOf must apply the same position-10 rule on its own, without the other outputs.
  Check(quorvane::StatusTextOf(raw).View() == expected.status, "StatusTextOf differs");
  return 0;
}
