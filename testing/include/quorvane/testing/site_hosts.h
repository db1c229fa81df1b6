// Serving real host names (a web site's own, such as www.example.com) from loopback, for this
// test process and its children only, so that production code runs unchanged against them.
//
// EnterPrivateHosts puts the calling thread (and every thread and process it starts later) in a
// mount namespace of its own (unshare(CLONE_NEWNS), needs root), then bind-mounts over
//   /etc/hosts                              a copy that maps the names to one loopback address
//   /etc/ssl/certs                          the system's authorities plus the test CA, in the
//                                           bundle and the hashed directory alike
//                                           (MountSystemAuthorities)
// Nothing outside the process sees either. Call it on the main thread before other threads
// that resolve names start (SiteEnvironment does, in its SetUp).
//
// SiteEnvironment starts nginx listening on ports 80 and 443 (TLS, a certificate for every
// name, signed by the nginx fixture's test CA) of a loopback address drawn at random in
// 127.0.0.0/8 (so runs side by side do not meet), one server block per host:
//   server_name <host>; root <document root>/<host>; plus the host's own directives.
// Hosts without a block of their own get the default block (root <document root>/<host>).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvane/testing/nginx_server.h"

namespace quorvane::testing {

bool EnterPrivateHosts(const std::vector<std::string>& names, const std::string& address,
                       const std::string& caCertificateFile, std::string* error);

struct SiteConfig {
  // Every host name that is mapped; each also gets a certificate name.
  std::vector<std::string> hosts;
  // Directives of a host's own server block (locations, return, ...), by host name.
  std::map<std::string, std::string> hostDirectives;
  // Lower-case request header names logged beyond NginxServer::kLoggedHeaders.
  std::vector<std::string> extraLoggedHeaders;
};

// The server and the mapping, for programs outside GoogleTest (benchmarks).
class SiteServer {
 public:
  // Starts nginx for the site and maps its names for this process (EnterPrivateHosts). Files
  // go below the document root as <host>/<path>; write them before or after. False with
  // *error set on failure.
  bool Start(const SiteConfig& site, std::string* error);
  void Stop() { server_.Stop(); }
  NginxServer& server() { return server_; }
  const std::string& address() const { return address_; }

 private:
  NginxServer server_;
  std::string address_;
};

class SiteEnvironment : public ::testing::Environment {
 public:
  // makeConfig runs just before the start with the server, so it can write files first
  // (as <host>/<path> below its document root).
  explicit SiteEnvironment(std::function<SiteConfig(NginxServer&)> makeConfig);
  void SetUp() override;
  void TearDown() override;
  NginxServer& server() { return site_.server(); }
  const std::string& address() const { return site_.address(); }

 private:
  std::function<SiteConfig(NginxServer&)> makeConfig_;
  SiteServer site_;
};

}  // namespace quorvane::testing
