// Reading a proxy list.
//
// Input: switches (bit 0 the address is https), then the proxy list.
//
// A chosen proxy has a host without "/", ";" or a space and a port in 1..65535; the choice for a
// list made from one proxy address (ProxyListFor) is that address's own entry.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "proxy_list.h"

using quorvane::fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const bool secure = input.Switch(0);
  const std::string scheme = secure ? "https" : "http";
  const quorvane::Text list(input.Field(0));

  const quorvane::ProxyChoice choice = quorvane::ChooseProxy(list, scheme);
  Check(choice.valid || !choice.server, "an invalid list chose a proxy");
  if (choice.server) {
    const std::string& host = choice.server->host;
    Check(!host.empty() && host.find_first_of("/; ") == std::string::npos,
          "a proxy host that is empty or holds / ; or a space");
    Check(choice.server->port >= 1 && choice.server->port <= 65535, "a proxy port outside range");
  }

  // One address without separators: http gets "http=" in front, https the address alone, and
  // either way the address is what serves (or the list is invalid for both).
  if (list.View().find_first_of("; =") == std::string_view::npos && !list.Empty()) {
    const quorvane::ProxyChoice alone = quorvane::ChooseProxy(list, scheme);
    const quorvane::ProxyChoice made =
        quorvane::ChooseProxy(quorvane::ProxyListFor(list, secure), scheme);
    Check(alone.valid == made.valid, "one address reads otherwise with its scheme in front");
    if (alone.server) {
      Check(made.server && made.server->host == alone.server->host &&
                made.server->port == alone.server->port,
            "one address chooses another proxy with its scheme in front");
    }
  }
  return 0;
}
