// Whole download jobs against a server that misbehaves on command (resets and stalls at every
// stage, bodies that do not match their heads, error statuses, a redirect loop, a slow trickle,
// empty pictures, huge and hostile pages, addresses with other schemes or with CR/LF) and an
// image folder on a full disk or a read-only file system. For each: no crash, no hang beyond
// the timeout, no file in the folder that is not a complete copy of what the server sent, no
// temporary file, and a status that says what happened.
#include <sched.h>
#include <sys/mount.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/job/status_texts.h"
#include "quorvane/testing/test_servers.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using apptest::FileNames;
using apptest::RecordingWindow;
using apptest::Utf8;
using qt::FaultServer;

// The fault tests' own mount namespace (made before any thread starts), so that the tmpfs
// folders they mount are seen by nobody else and vanish with the process.
class MountNamespaceEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    ASSERT_EQ(::unshare(CLONE_NEWNS), 0)
        << "unshare(CLONE_NEWNS) (root needed): " << std::strerror(errno);
    ASSERT_EQ(::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr), 0)
        << std::strerror(errno);
  }
};
::testing::Environment* const mounts =
    ::testing::AddGlobalTestEnvironment(new MountNamespaceEnvironment);

qt::FaultServerEnvironment* const faults = qt::AddEnvironment(new qt::FaultServerEnvironment);

FaultServer& Server() { return faults->server(); }

// The job's limit in seconds for the fault tests: every stall ends within it. Long enough that
// a good reply on a busy machine is never taken for a stall.
constexpr int32_t kTimeoutSeconds = 4;

std::string JsonString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '/') {
      quoted += "\\u002F";  // as the site writes it
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

// A page whose state script lists pictures at these addresses (no picture elements).
std::string StatePage(const std::vector<std::string>& addresses) {
  std::string images;
  for (const std::string& address : addresses) {
    if (!images.empty()) images += ",";
    images += "{\"urlDefault\":" + JsonString(address) + ",\"livePhoto\":false}";
  }
  return "<html><head><script>window.__INITIAL_STATE__={\"note\":{\"currentNoteId\":\"n1\","
         "\"noteDetailMap\":{\"n1\":{\"note\":{\"type\":\"normal\",\"imageList\":[" +
         images + "]}}}}}</script></head><body></body></html>";
}

// Serves a state page listing these paths of the fault server and returns its address.
std::string ServeStatePage(const std::string& name, const std::vector<std::string>& addresses) {
  Server().Serve("/" + name, StatePage(addresses), {"Content-Type: text/html; charset=utf-8"});
  return Server().Url("/" + name);
}

class FaultJobTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::create_directory(folder_)); }

  DownloadSummary Run(RecordingWindow& window, int32_t parallel = 3) {
    const auto start = Clock::now();
    DownloadSummary summary = DownloadImages(
        window,
        {.imageFolder = folder_, .timeoutSeconds = kTimeoutSeconds, .parallelDownloads = parallel});
    took_ = Clock::now() - start;
    return summary;
  }

  // Every file in the folder is a complete copy of one of `allowed`, none is hidden, and the
  // summary lists exactly them.
  void ExpectOnlyWholeFiles(const DownloadSummary& summary, const std::set<std::string>& allowed) {
    std::set<std::string> listed;
    for (const fs::path& path : summary.files) listed.insert(path.filename().string());
    std::set<std::string> present;
    for (const std::string& name : FileNames(folder_)) {
      present.insert(name);
      EXPECT_NE(name.front(), '.') << "a hidden file is left: " << name;
      const std::string bytes = qt::ReadWholeFile((folder_ / name).string());
      EXPECT_TRUE(allowed.count(bytes) == 1)
          << name << " (" << bytes.size() << " bytes) is no complete reply";
    }
    EXPECT_EQ(present, listed);
  }

  qt::TempDirectory directory_{"quorvane-faults"};
  const fs::path folder_ = fs::path(directory_.Path()) / "images";
  Clock::duration took_{};
};

// Each fault on a picture of today's page layout, alone on its page beside one good picture.
TEST_F(FaultJobTest, EachFaultOnAPictureIsCountedAndLeavesOnlyWholeFiles) {
  const std::string good = Server().Url("/bytes/1/70000/good.jpg");
  const std::string refused =
      "http://127.0.0.1:" + std::to_string(Server().RefusedPort()) + "/a.jpg";
  const std::string unanswered =
      "http://127.0.0.1:" + std::to_string(Server().StalledConnectPort()) + "/a.jpg";
  struct Row {
    std::string label;
    std::string address;
    std::string savedBytes;  // empty: the picture must fail
  };
  const std::vector<Row> rows = {
      // whole replies
      {"plain", Server().Url("/bytes/2/300000/p.jpg"), FaultServer::Bytes(2, 300000)},
      {"no length", Server().Url("/no-length/3/90000/p.jpg"), FaultServer::Bytes(3, 90000)},
      {"slow trickle under the timeout", Server().Url("/trickle/4/40960/150/p.jpg"),
       FaultServer::Bytes(4, 40960)},
      // a shorter Content-Length than what follows: the response ends where its head says
      {"short length", Server().Url("/short-length/5/9000/100/p.jpg"), FaultServer::Bytes(5, 100)},
      // replies that are no picture
      {"zero bytes", Server().Url("/zero/p.jpg"), ""},
      {"500", Server().Url("/status/500/p.jpg"), ""},
      {"503", Server().Url("/status/503/p.jpg"), ""},
      {"404", Server().Url("/nothing/p.jpg"), ""},
      {"redirect loop", Server().Url("/loop/0/p.jpg"), ""},
      // breaks at every stage
      {"reset at connect", refused, ""},
      {"no answer to connect", unanswered, ""},
      {"reset after the request", Server().Url("/reset/p.jpg"), ""},
      {"stall before the head", Server().Url("/stall-head/p.jpg"), ""},
      {"reset mid-body", Server().Url("/reset-mid/6/200000/p.jpg"), ""},
      {"stall mid-body", Server().Url("/stall-mid/7/200000/p.jpg"), ""},
      {"truncated body", Server().Url("/truncate/8/200000/150000/p.jpg"), ""},
      // other schemes, never fetched
      {"file", "file:///etc/passwd", ""},
      {"ftp", "ftp://127.0.0.1:" + std::to_string(Server().Port()) + "/bytes/9/10/p.jpg", ""},
      {"javascript", "javascript:alert(1)", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    for (const std::string& name : FileNames(folder_)) fs::remove(folder_ / name);
    Server().ClearReceivedHeads();
    RecordingWindow window(ServeStatePage("one.html", {good, row.address}));
    const DownloadSummary summary = Run(window);

    const bool saves = !row.savedBytes.empty();
    EXPECT_EQ(summary.found, 2);
    EXPECT_EQ(summary.saved, saves ? 2 : 1);
    EXPECT_EQ(summary.failed, saves ? 0 : 1);
    EXPECT_EQ(Utf8(summary.status), saves ? "下载完毕" : Utf8(StatusCounts(1, 1)));
    std::set<std::string> allowed = {FaultServer::Bytes(1, 70000)};
    if (saves) allowed.insert(row.savedBytes);
    ExpectOnlyWholeFiles(summary, allowed);
    EXPECT_EQ(FileNames(folder_).size(), saves ? 2u : 1u);
    // A stall costs the timeout once, or twice when the transfer is started over; the rest of
    // the bound is room for a busy machine.
    EXPECT_LT(took_, std::chrono::seconds(3 * kTimeoutSeconds + 20));
    if (row.address.starts_with("file:") || row.address.starts_with("ftp:") ||
        row.address.starts_with("javascript:")) {
      for (const std::string& head : Server().ReceivedHeads()) {
        EXPECT_EQ(head.find("/bytes/9/"), std::string::npos) << "another scheme was fetched";
      }
    }
  }
}

// The same faults on the page itself: nothing saved, nothing of a broken page read, a status
// that names the failure and a reason that tells it apart from a fault of the job, within the
// timeout.
TEST_F(FaultJobTest, AFaultOnThePageEndsTheJobWithAStatus) {
  const std::string refused = "http://127.0.0.1:" + std::to_string(Server().RefusedPort()) + "/";
  const std::string unanswered =
      "http://127.0.0.1:" + std::to_string(Server().StalledConnectPort()) + "/";
  const struct {
    std::string page;
    JobReason reason;
    const char* status;
  } rows[] = {
      {refused, JobReason::kNetwork, "711 发送请求失败!"},
      {unanswered, JobReason::kTimeout, "711 发送请求失败!"},
      {Server().Url("/reset"), JobReason::kNetwork, "712 服务器未响应!"},
      {Server().Url("/stall-head"), JobReason::kTimeout, "712 服务器未响应!"},
      // A body that breaks off leaves no page: what came of it is not searched for pictures.
      {Server().Url("/reset-mid/1/100000"), JobReason::kNetwork, "713 读取数据失败!"},
      {Server().Url("/stall-mid/1/100000"), JobReason::kTimeout, "713 读取数据失败!"},
      {Server().Url("/truncate/1/100000/10"), JobReason::kNetwork, "713 读取数据失败!"},
      {Server().Url("/status/500"), JobReason::kHttpStatus, "获取失败：500"},
      {Server().Url("/status/503"), JobReason::kHttpStatus, "获取失败：503"},
      {Server().Url("/loop/0"), JobReason::kNetwork, "712 服务器未响应!"},
      {Server().Url("/zero"), JobReason::kNoPictures, "未找到图片"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    RecordingWindow window(row.page);
    const DownloadSummary summary = Run(window);
    EXPECT_EQ(summary.saved, 0);
    EXPECT_EQ(summary.found, 0);
    EXPECT_EQ(ReasonName(summary.reason), ReasonName(row.reason));
    EXPECT_EQ(Utf8(summary.status), row.status);
    EXPECT_EQ(summary.pageFetched, row.reason == JobReason::kNoPictures);
    EXPECT_TRUE(FileNames(folder_).empty());
    // No hang: the limit is generous, the machine may be busy.
    EXPECT_LT(took_, std::chrono::seconds(2 * kTimeoutSeconds + 20));
  }
}

// Pages that are large or hostile: a 16 MiB page, a state nested 100,000 levels deep, a note
// of 10,000 pictures.
TEST_F(FaultJobTest, HugeAndHostilePagesEndWellWithinBounds) {
  const std::string picture = Server().Url("/bytes/11/5000/p.jpg");
  {
    SCOPED_TRACE("a page of 16 MiB with the state at its end");
    const std::string state = StatePage({picture});
    std::string page = "<html><body><!--" + std::string((16 << 20) - state.size() - 32, 'x');
    page += "-->" + state;
    Server().Serve("/huge.html", page);
    RecordingWindow window(Server().Url("/huge.html"));
    const DownloadSummary summary = Run(window);
    EXPECT_EQ(summary.found, 1);
    EXPECT_EQ(summary.saved, 1);
    ExpectOnlyWholeFiles(summary, {FaultServer::Bytes(11, 5000)});
  }
  for (const std::string& name : FileNames(folder_)) fs::remove(folder_ / name);
  {
    SCOPED_TRACE("a state nested 100,000 levels deep");
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    Server().Serve("/deep.html", "<script>window.__INITIAL_STATE__={\"note\":" + deep +
                                     ",\"x\":undefined}</script>");
    RecordingWindow window(Server().Url("/deep.html"));
    const DownloadSummary summary = Run(window);
    EXPECT_TRUE(summary.pageFetched);
    EXPECT_EQ(summary.found, 0);
    EXPECT_EQ(Utf8(summary.status), Utf8(StatusNoPictures()));
    EXPECT_TRUE(FileNames(folder_).empty());
  }
  {
    SCOPED_TRACE("an imageList of 10,000 entries, ten of them fetchable");
    std::vector<std::string> addresses;
    std::set<std::string> allowed;
    for (int i = 0; i < 10000; ++i) {
      if (i % 1000 == 0) {
        addresses.push_back(Server().Url("/bytes/" + std::to_string(100 + i) + "/3000/p.jpg"));
        allowed.insert(FaultServer::Bytes(static_cast<uint32_t>(100 + i), 3000));
      } else {
        addresses.push_back("javascript:void(" + std::to_string(i) + ")");
      }
    }
    RecordingWindow window(ServeStatePage("many.html", addresses));
    const DownloadSummary summary = Run(window);
    EXPECT_EQ(summary.found, 10000);
    EXPECT_EQ(summary.saved, 10);
    EXPECT_EQ(summary.failed, 9990);
    EXPECT_EQ(Utf8(summary.status), Utf8(StatusCounts(10, 9990)));
    ExpectOnlyWholeFiles(summary, allowed);
    EXPECT_EQ(FileNames(folder_).size(), 10u);
  }
}

// CR/LF in what becomes a request (a pasted address, a picture address from the page, the
// cookies) never reaches the server as a header line of its own.
TEST_F(FaultJobTest, LineBreaksInAddressesAndCookiesAreNeverSentAsTheyAre) {
  Server().ClearReceivedHeads();
  const std::string injected = "\r\nX-Injected: yes";
  const std::string page = ServeStatePage(
      "crlf.html",
      {Server().Url("/bytes/12/100/p.jpg") + injected, Server().Url("/bytes/13/100/p.jpg")});
  struct Row {
    std::string label;
    std::string pasted;
    std::string cookies;
  };
  const Row rows[] = {
      {"picture address", page, ""},
      {"pasted address", page + injected, ""},
      {"cookies", page, "a=1" + injected},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    RecordingWindow window(row.pasted);
    DownloadImages(window, {.imageFolder = folder_,
                            .cookies = apptest::FromUtf8(row.cookies),
                            .timeoutSeconds = kTimeoutSeconds});
  }
  const std::vector<std::string> heads = Server().ReceivedHeads();
  // The jobs did run: the page and the clean picture were asked for.
  int pages = 0;
  int pictures = 0;
  for (const std::string& head : heads) {
    EXPECT_EQ(head.find("\nX-Injected"), std::string::npos) << head;
    pages += head.starts_with("GET /crlf.html ");
    pictures += head.starts_with("GET /bytes/13/");
  }
  EXPECT_GE(pages, 2);
  EXPECT_GE(pictures, 2);
}

// An address the HTTP library refuses before any byte goes out does not spoil the download
// connection it was tried on: the next picture on it still comes (one at a time, so both go
// through the same one).
TEST_F(FaultJobTest, ARefusedAddressLeavesItsConnectionUsable) {
  const std::string refusedByTheLibrary[] = {
      Server().Url("/bytes/14/100/p.jpg") + "\r\nX-Injected: yes",
      Server().Url("/bytes/14/100/p.jpg") + "\nX: y",
  };
  for (const std::string& refused : refusedByTheLibrary) {
    SCOPED_TRACE(refused);
    for (const std::string& name : FileNames(folder_)) fs::remove(folder_ / name);
    RecordingWindow window(ServeStatePage(
        "refused.html",
        {refused, Server().Url("/bytes/15/2000/p.jpg"), Server().Url("/bytes/16/3000/p.jpg")}));
    const DownloadSummary summary = Run(window, /*parallel=*/1);
    EXPECT_EQ(summary.saved, 2);
    EXPECT_EQ(summary.failed, 1);
    ExpectOnlyWholeFiles(summary, {FaultServer::Bytes(15, 2000), FaultServer::Bytes(16, 3000)});
  }
}

// ---- the image folder on a full or read-only file system -------------------------------------

// A tmpfs of `size` mounted on folder (in this process's own namespace); read-only when asked,
// after `files` were written into it.
void MountTmpfs(const fs::path& folder, const std::string& size, bool readOnly,
                const std::map<std::string, std::string>& files = {}) {
  ASSERT_EQ(::mount("tmpfs", folder.c_str(), "tmpfs", 0, ("size=" + size).c_str()), 0)
      << std::strerror(errno);
  for (const auto& [name, bytes] : files) {
    ASSERT_TRUE(qt::WriteWholeFile((folder / name).string(), bytes));
  }
  if (readOnly) {
    ASSERT_EQ(
        ::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, ("size=" + size).c_str()),
        0)
        << std::strerror(errno);
  }
}

class FolderFaultTest : public FaultJobTest {
 protected:
  void TearDown() override { ::umount2(folder_.c_str(), MNT_DETACH); }
};

// A 1 MiB disk: the pictures that fit are kept whole, the one that does not leaves nothing,
// and the status bar says the disk is full. One at a time, so which ones fit is known.
TEST_F(FolderFaultTest, AFullDiskKeepsWhatWasSavedAndSaysSo) {
  MountTmpfs(folder_, "1m", false);
  const std::vector<std::string> addresses = {
      Server().Url("/bytes/21/400000/p.jpg"), Server().Url("/bytes/22/400000/p.jpg"),
      Server().Url("/bytes/23/400000/p.jpg"), Server().Url("/bytes/24/100000/p.jpg")};
  RecordingWindow window(ServeStatePage("full.html", addresses));
  const DownloadSummary summary = Run(window, /*parallel=*/1);
  EXPECT_EQ(summary.saved, 3);
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(summary.fileError, FileError::kDiskFull);
  EXPECT_EQ(Utf8(summary.status), "磁盘已满");
  ExpectOnlyWholeFiles(summary, {FaultServer::Bytes(21, 400000), FaultServer::Bytes(22, 400000),
                                 FaultServer::Bytes(24, 100000)});
  EXPECT_EQ(FileNames(folder_).size(), 3u);
}

// The same with three at once and with the picture elements' way (whole in memory, then
// written): whatever fits is whole, nothing else is left, and the status says why.
TEST_F(FolderFaultTest, AFullDiskOnEitherWayLeavesNoPartialFile) {
  MountTmpfs(folder_, "1m", false);
  std::vector<std::string> addresses;
  std::vector<std::string> elements;
  std::set<std::string> allowed;
  for (uint32_t seed = 31; seed < 37; ++seed) {
    const std::string path = "/bytes/" + std::to_string(seed) + "/300000/p.jpg";
    addresses.push_back(Server().Url(path));
    elements.push_back(
        apptest::PictureElement("//127.0.0.1:" + std::to_string(Server().Port()) + path));
    allowed.insert(FaultServer::Bytes(seed, 300000));
  }
  Server().Serve("/full-elements.html", apptest::NotePage(elements));
  const std::string pages[] = {ServeStatePage("full-state.html", addresses),
                               Server().Url("/full-elements.html")};
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    for (const std::string& name : FileNames(folder_)) fs::remove(folder_ / name);
    RecordingWindow window(page);
    const DownloadSummary summary = Run(window);
    EXPECT_EQ(summary.found, 6);
    EXPECT_GE(summary.saved, 1);
    EXPECT_GE(summary.failed, 1);
    EXPECT_EQ(Utf8(summary.status), "磁盘已满");
    ExpectOnlyWholeFiles(summary, allowed);
  }
}

// A folder without write permission (a read-only file system: the tests run as root, which
// permission bits do not stop): the files already there stay, nothing is added, the status bar says
// so.
TEST_F(FolderFaultTest, AReadOnlyFolderIsReportedAndLeftAlone) {
  const std::string kept = FaultServer::Bytes(40, 1000);
  MountTmpfs(folder_, "1m", true, {{"aBcDeFgHiJkLmNo.jpg", kept}});
  const std::string pageElements = "/ro-elements.html";
  Server().Serve(pageElements,
                 apptest::NotePage({apptest::PictureElement(
                     "//127.0.0.1:" + std::to_string(Server().Port()) + "/bytes/41/1000/p.jpg")}));
  const std::string pages[] = {
      ServeStatePage("ro-state.html", {Server().Url("/bytes/41/1000/p.jpg")}),
      Server().Url(pageElements)};
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    RecordingWindow window(page);
    const DownloadSummary summary = Run(window);
    EXPECT_EQ(summary.saved, 0);
    EXPECT_EQ(summary.fileError, FileError::kNotWritable);
    EXPECT_EQ(Utf8(summary.status), "无法写入图片文件夹");
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"aBcDeFgHiJkLmNo.jpg"});
    EXPECT_EQ(qt::ReadWholeFile((folder_ / "aBcDeFgHiJkLmNo.jpg").string()), kept);
  }
}

}  // namespace
}  // namespace quorvane
