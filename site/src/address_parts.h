// What the page-state reader and the original-picture rule still take from here (internal):
// names of the address module (quorvane/text/address.h) and the ASCII helpers
// (quorvane/text/ascii.h) under the names those two files use. New code uses the module itself.
#pragma once

#include <string_view>

#include "quorvane/text/address.h"
#include "quorvane/text/ascii.h"

namespace quorvane::site_detail {

using quorvane::IsAsciiAlnum;

inline bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return StartsWithIgnoringAsciiCase(text, prefix);
}

// An absolute http(s) address cut into its parts; ok is false when the text has no such form.
struct AddressParts {
  bool ok = false;
  std::string_view scheme;     // "http" or "https" in the text's letter case
  std::string_view authority;  // between "//" and the path, credentials and port included
  std::string_view path;       // from the first '/' up to '?' or '#' (may be empty)
  std::string_view query;      // after '?' up to '#' (without the '?')
};

inline AddressParts SplitAddress(std::string_view address) {
  const UriReference reference = SplitReference(address);
  AddressParts parts;
  parts.ok = reference.scheme && reference.authority &&
             (EqualsIgnoringAsciiCase(*reference.scheme, "http") ||
              EqualsIgnoringAsciiCase(*reference.scheme, "https"));
  if (!parts.ok) return parts;
  parts.scheme = *reference.scheme;
  parts.authority = *reference.authority;
  parts.path = reference.path;
  parts.query = reference.query.value_or(std::string_view());
  return parts;
}

}  // namespace quorvane::site_detail
