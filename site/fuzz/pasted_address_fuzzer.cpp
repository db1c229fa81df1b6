// What a user pastes: the address found in any text. Input: switches, then the pasted text
// (field 0) and a Location value (field 1) resolved against the address found.
#include <string>
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/text/ascii.h"

namespace {

using quorvane::fuzzing::Check;

// An address that goes out on the wire: no white space, control bytes, non-ASCII bytes or
// the characters that end an address in text (so nothing of it can break a request line).
bool IsWireSafe(std::string_view address) {
  for (const char c : address) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte >= 0x7F || c == '<' || c == '>' || c == '"') return false;
  }
  return true;
}

// "http://" or "https://" in any letter case.
bool StartsWithHttp(std::string_view address) {
  return quorvane::StartsWithIgnoringAsciiCase(address, "http://") ||
         quorvane::StartsWithIgnoringAsciiCase(address, "https://");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const std::string_view pasted = input.Field(0);
  const quorvane::PastedAddress found = quorvane::ReadPastedText(pasted);

  if (found.kind == quorvane::PastedKind::kOther) {
    Check(found.address == pasted, "another text goes to the page fetch unchanged");
  } else {
    // Found in the text, or the text's bare host with "https://" put before it.
    const bool inText = pasted.find(found.address) != std::string_view::npos;
    const bool bareHost =
        found.address.starts_with("https://") &&
        pasted.find(std::string_view(found.address).substr(8)) != std::string_view::npos;
    Check(inText || bareHost, "the address is a piece of the pasted text");
    Check(IsWireSafe(found.address), "the address holds no byte that could break a request");
    Check(StartsWithHttp(found.address), "the address is an http(s) address");
    const std::string host = quorvane::HostOfAddress(found.address);
    Check(quorvane::IsSiteHost(host), "the address is on a site host");
    const std::string id = quorvane::NoteIdOfAddress(found.address);
    if (found.kind == quorvane::PastedKind::kNotePage) {
      Check(id.size() == 24, "a note id has 24 characters");
      for (const char c : id) Check(quorvane::IsAsciiHexDigit(c), "a note id is hex");
    } else {
      Check(id.empty(), "only note pages have a note id");
    }
    Check((found.kind == quorvane::PastedKind::kShortLink) ==
              (id.empty() && quorvane::IsShortLinkHost(host)),
          "short links are exactly the addresses on the short-link host without a note id");
  }

  // The host of any text: lower case, without port, credentials or path.
  const std::string host = quorvane::HostOfAddress(pasted);
  for (const char c : host) {
    Check(quorvane::AsciiLower(c) == c, "a host is lower case");
    Check(c != '/' && c != '@' && c != '?' && c != '#', "a host holds no other address part");
  }
  if (quorvane::IsShortLinkHost(host)) Check(quorvane::IsSiteHost(host), "short links are site");

  // A redirect's target is an absolute http(s) address with a host, or nothing.
  const std::string base =
      found.kind == quorvane::PastedKind::kOther ? std::string(input.Field(2)) : found.address;
  const std::string next = quorvane::ResolveLocation(base, input.Field(1));
  if (!next.empty()) {
    Check(StartsWithHttp(next), "a resolved location is http or https");
    Check(!quorvane::HostOfAddress(next).empty(), "a resolved location has a host");
  }
  (void)quorvane::IsVerificationAddress(next);
  return 0;
}
