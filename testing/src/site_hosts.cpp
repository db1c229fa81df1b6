#include "quorvane/testing/site_hosts.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "quorvane/testing/loopback.h"
#include "quorvane/testing/system_authorities.h"

namespace quorvane::testing {
namespace {

constexpr const char* kHostsFile = "/etc/hosts";

// A bind mount makes target show source's content for this mount namespace only.
bool BindOver(const std::string& source, const char* target, std::string* error) {
  if (::mount(source.c_str(), target, nullptr, MS_BIND, nullptr) != 0) {
    *error = std::string("bind-mounting over ") + target + " failed: " + std::strerror(errno);
    return false;
  }
  return true;
}

// Whether port 80 and 443 of address can be bound now.
bool PortsFree(const std::string& address) {
  // Each port is bound and released at once; a failing socket or bind makes the address unusable.
  // Ports below 1024 need privilege to bind, so without it every address reads as busy.
  for (const int port : {80, 443}) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0;
    ::close(fd);
    if (!bound) return false;
  }
  return true;
}

}  // namespace

bool EnterPrivateHosts(const std::vector<std::string>& names, const std::string& address,
                       const std::string& caCertificateFile, std::string* error) {
  // From here on, mounts affect only this process's own copy of the mount tree.
  if (::unshare(CLONE_NEWNS) != 0) {
    *error = std::string("unshare(CLONE_NEWNS) failed (root needed): ") + std::strerror(errno);
    return false;
  }
  // Mounts made here must not travel back to the namespace we came from.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    *error = std::string("making / private failed: ") + std::strerror(errno);
    return false;
  }
  // mkdtemp replaces the trailing X's in place, so the array then holds the real directory name.
  char directory[] = "/tmp/quorvane-hosts-XXXXXX";
  if (::mkdtemp(directory) == nullptr) {
    *error = "no temporary directory";
    return false;
  }
  std::string hosts = ReadWholeFile(kHostsFile);
  // Adding a missing final newline keeps the first appended entry off the last existing line.
  if (!hosts.empty() && hosts.back() != '\n') hosts += '\n';
  // Each name gets its own line pointing at address, appended after the system entries.
  for (const std::string& name : names) hosts += address + " " + name + "\n";
  const std::string hostsCopy = std::string(directory) + "/hosts";
  if (!WriteWholeFile(hostsCopy, hosts)) {
    *error = "writing the private hosts failed";
    return false;
  }
  // The same temporary directory also receives the copied certificate directory. The certificate
  // mount runs only if the hosts mount succeeded.
  return BindOver(hostsCopy, kHostsFile, error) &&
         MountSystemAuthorities(directory, caCertificateFile, AuthorityPlaces{}, error);
}

// Tries up to 20 random addresses with each of the last three octets in 1..254, for example
// 127.34.200.9.
bool SiteServer::Start(const SiteConfig& site, std::string* error) {
  std::random_device random;
  std::uniform_int_distribution<int> part(1, 254);
  address_.clear();
  for (int tries = 0; tries < 20 && address_.empty(); ++tries) {
    const std::string candidate = "127." + std::to_string(part(random)) + "." +
                                  std::to_string(part(random)) + "." + std::to_string(part(random));
    if (PortsFree(candidate)) address_ = candidate;
  }
  if (address_.empty()) {
    *error = "no loopback address with ports 80 and 443 free";
    return false;
  }
  // The @PREFIX@ and @DOCUMENT_ROOT@ markers are written into the text unexpanded, and
  // NginxServer::Start receives them that way.
  const std::string tls =
      "    ssl_certificate @PREFIX@/tls/server.pem;\n"
      "    ssl_certificate_key @PREFIX@/tls/server.key;\n"
      "    ssl_protocols TLSv1.2 TLSv1.3;\n";
  const std::string listen =
      "    listen " + address_ + ":80;\n    listen " + address_ + ":443 ssl;\n" + tls;
  // The catch-all block answers any Host not listed below, serving from a directory named after
  // the request's Host header.
  std::string blocks = "  server {\n    listen " + address_ + ":80 default_server;\n    listen " +
                       address_ + ":443 ssl default_server;\n" + tls +
                       "    server_name _;\n    root @DOCUMENT_ROOT@/$host;\n  }\n";
  for (const std::string& host : site.hosts) {
    // A host's own directives, when present, are appended inside its block after the root line.
    const auto own = site.hostDirectives.find(host);
    blocks += "  server {\n" + listen + "    server_name " + host + ";\n    root @DOCUMENT_ROOT@/" +
              host + ";\n" + (own != site.hostDirectives.end() ? own->second : std::string()) +
              "\n  }\n";
  }
  NginxConfig config;
  config.httpDirectives = blocks;
  config.certificateNames = site.hosts;
  config.extraLoggedHeaders = site.extraLoggedHeaders;
  // nginx starts before the namespace is entered, so a failed nginx start leaves /etc/hosts
  // untouched.
  return server_.Start(config, error) &&
         EnterPrivateHosts(site.hosts, address_, server_.CaCertificateFile(), error);
}

SiteEnvironment::SiteEnvironment(std::function<SiteConfig(NginxServer&)> makeConfig)
    : makeConfig_(std::move(makeConfig)) {}

void SiteEnvironment::SetUp() {
  // The builder gets the server before it starts, so it can write pages first.
  const SiteConfig site = makeConfig_(site_.server());
  std::string error;
  // ASSERT_TRUE returns from SetUp at once, recording the error as a fatal failure.
  ASSERT_TRUE(site_.Start(site, &error)) << error;
}

void SiteEnvironment::TearDown() { site_.Stop(); }

}  // namespace quorvane::testing
