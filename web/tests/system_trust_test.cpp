// Which authorities a connection trusts when no extra ones were set: the system's, found through
// the hashed directory /etc/ssl/certs when it has links, otherwise in its bundle. Each case runs
// in a child process with its own view of /etc/ssl/certs (a private mount namespace), so the
// process-wide store is built afresh from that view, by the page fetch and by a media session.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "quorvane/testing/server_environments.h"
#include "quorvane/testing/system_authorities.h"
#include "quorvane/web/http_session.h"
#include "quorvane/web/web_request.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;

qt::NginxEnvironment* const nginx =
    qt::AddEnvironment(new qt::NginxEnvironment([](qt::NginxServer& server) {
      server.WriteFile("ok.txt", "trusted");
      return qt::NginxConfig{};
    }));

class CountingSink : public MediaSink {
 public:
  bool OnHead(const MediaHead&) override { return true; }
  bool OnBody(std::string_view piece) override {
    body.append(piece);
    return true;
  }
  std::string body;
};

enum Exit { kTrusted = 0, kRefused = 1, kSetUpFailed = 2, kDisagree = 3 };

// In the child: its own /etc/ssl/certs, then one page fetch and one media session.
[[noreturn]] void FetchWith(const qt::AuthorityPlaces& places, const std::string& url) {
  char scratch[] = "/tmp/quorvane-trust-XXXXXX";
  std::string error;
  if (::unshare(CLONE_NEWNS) != 0 ||
      ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
      ::mkdtemp(scratch) == nullptr ||
      !qt::MountSystemAuthorities(scratch, nginx->server().CaCertificateFile(), places, &error)) {
    std::fprintf(stderr, "set-up failed: %s\n", error.c_str());
    std::_Exit(kSetUpFailed);
  }
  const bool pageTrusted = WebRequest(Text(url)).View() == "trusted";
  CountingSink sink;
  MediaRequest request;
  request.url = url;
  const bool mediaTrusted =
      HttpSession().Get(request, sink).outcome == MediaOutcome::kComplete && sink.body == "trusted";
  std::_Exit(pageTrusted != mediaTrusted ? kDisagree : pageTrusted ? kTrusted : kRefused);
}

TEST(SystemTrust, HashedDirectoryWhenItHasLinksElseTheBundle) {
  struct Case {
    const char* name;
    qt::AuthorityPlaces places;
    int expected;
  };
  const Case cases[] = {
      // Both places, as update-ca-certificates leaves them.
      {"bundle and directory", {.inBundle = true, .inHashedDirectory = true}, kTrusted},
      // The directory alone suffices: the bundle is not read.
      {"directory only", {.inBundle = false, .inHashedDirectory = true}, kTrusted},
      // A directory without any hash links: the bundle is the list.
      {"bundle, unhashed directory",
       {.inBundle = true, .inHashedDirectory = false, .systemHashLinks = false},
       kTrusted},
      // A hashed directory is the list: an authority only appended to the bundle by hand is not.
      {"bundle only beside a hashed directory",
       {.inBundle = true, .inHashedDirectory = false},
       kRefused},
      // Neither place.
      {"nowhere", {.inBundle = false, .inHashedDirectory = false}, kRefused},
  };
  const std::string url = nginx->server().HttpsUrl("/ok.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) FetchWith(c.places, url);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
    EXPECT_EQ(WEXITSTATUS(status), c.expected);
  }
}

}  // namespace
}  // namespace quorvane
