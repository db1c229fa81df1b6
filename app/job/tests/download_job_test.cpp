// The download job end to end against a real nginx on loopback: note pages, pictures, the
// requests the server saw, the files in the image folder and the status texts in order.
#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "image_files_linux.h"
#include "job_fixtures.h"
#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/testing/test_servers.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
using apptest::FileContents;
using apptest::FileNames;
using apptest::IsPictureName;
using apptest::NotePage;
using apptest::PictureBytes;
using apptest::PictureElement;
using apptest::RecordingWindow;

// The picture files have no extension because the job requests an element's address cut before its
// ".jp", so an element's /p/a.jpg arrives as /p/a. p/empty serves a zero-length body. /moved/a
// redirects with 302 to /p/a, and /gone.html always answers 404.
qt::NginxEnvironment* const nginx =
    qt::AddEnvironment(new qt::NginxEnvironment([](qt::NginxServer& server) {
      server.WriteFile("p/a", PictureBytes(70000, 1));
      server.WriteFile("p/b", PictureBytes(1, 2));
      server.WriteFile("p/c", PictureBytes(300000, 3));
      server.WriteFile("p/empty", "");
      server.WriteFile("p/motion", PictureBytes(50000, 4));
      return qt::NginxConfig{.serverDirectives =
                                 "location = /moved/a { return 302 /p/a; }\n"
                                 "location = /gone.html { return 404; }\n"};
    }));

// A scheme-relative host, so it can go into elements as written or after "http:" in state pages.
std::string Host() { return "//127.0.0.1:" + std::to_string(nginx->server().HttpPort()); }

// A page of today's layout: its state script lists pictures at these paths of nginx, each with
// a live photo's motion when it has one.
struct StatePicture {
  // A full server path with no extension, such as /p/a.
  std::string path;
  std::string motionPath;  // empty: a still
};
// Builds a page whose window.__INITIAL_STATE__ holds one note, n1, with an imageList entry for
// each picture. A picture with a motion path also gets livePhoto true and an h264 stream entry
// with that path.
std::string StatePage(const std::vector<StatePicture>& pictures) {
  std::string images;
  for (const StatePicture& picture : pictures) {
    // The comma goes between entries only, so one picture gives an imageList of one object.
    if (!images.empty()) images += ",";
    images += "{\"urlDefault\":\"http:" + Host() + picture.path + "\"";
    if (!picture.motionPath.empty()) {
      images += ",\"livePhoto\":true,\"stream\":{\"h264\":[{\"masterUrl\":\"http:" + Host() +
                picture.motionPath + "\"}]}";
    }
    images += "}";
  }
  return "<html><head><script>window.__INITIAL_STATE__={\"note\":{\"currentNoteId\":\"n1\","
         "\"noteDetailMap\":{\"n1\":{\"note\":{\"type\":\"normal\",\"imageList\":[" +
         images + "]}}}}}</script></head><body></body></html>";
}

class DownloadJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // folder_ is derived from this path, so an empty path would send every file somewhere
    // unplanned.
    ASSERT_FALSE(runDirectory_.Path().empty());
    ASSERT_TRUE(MakeDirectory(folder_));
    // Takes whatever requests earlier tests left, waiting briefly. This keeps them out of this
    // test's counts of received requests.
    nginx->server().TakeReceivedRequests(0, std::chrono::milliseconds(50));
  }

  // Serves a note page with these elements and returns its address.
  std::string ServePage(const std::string& name, const std::vector<std::string>& elements) {
    // EXPECT rather than ASSERT because the helper returns a value, and ASSERT cannot be used in
    // such a function.
    EXPECT_TRUE(nginx->server().WriteFile(name, NotePage(elements)));
    return nginx->server().HttpUrl("/" + name);
  }

  DownloadSummary Run(RecordingWindow& window) {
    // Every option except the run directory keeps its default, including the image folder derived
    // from it and the name drawing.
    return DownloadImages(window, {.runDirectory = runDirectory_.Path()});
  }

  // The targets of the picture requests the server saw (the page's own request left out).
  std::vector<std::string> PictureTargets(size_t expectedRequests) {
    std::vector<std::string> targets;
    for (const auto& request : nginx->server().TakeReceivedRequests(expectedRequests)) {
      if (request.target.find(".html") == std::string::npos) targets.push_back(request.target);
    }
    return targets;
  }

  qt::TempDirectory runDirectory_{"quorvane-job"};
  // Declared after runDirectory_, so it is initialized from an existing run directory; swapping
  // the two members would read the path before it is set.
  const std::filesystem::path folder_ = ImageFolder(runDirectory_.Path());
};

TEST_F(DownloadJobTest, SavesEveryPictureOfThePageUnderAFreshName) {
  const std::string page = ServePage(
      "three.html", {PictureElement(Host() + "/p/a.jpg"), PictureElement(Host() + "/p/b.jpg"),
                     PictureElement(Host() + "/p/c.jpg")});
  RecordingWindow window(page);
  const DownloadSummary summary = Run(window);

  // found counts the picture elements read from the page, while saved and failed count the
  // outcomes.
  EXPECT_EQ(summary.found, 3);
  EXPECT_EQ(summary.saved, 3);
  EXPECT_EQ(summary.failed, 0);
  EXPECT_EQ(ReasonName(summary.reason), "none");
  EXPECT_EQ(window.StatusLog(),
            (std::vector<std::string>{"1:正在获取页面...", "1:正在下载...", "1:正在下载... 1/3",
                                      "1:正在下载... 2/3", "1:正在下载... 3/3", "1:下载完毕"}));

  // File names are drawn afresh on each run, so the check compares only the names' form and the
  // multiset of contents.
  std::multiset<std::string> saved;
  for (const auto& [name, bytes] : FileContents(folder_)) {
    EXPECT_TRUE(IsPictureName(name)) << name;
    saved.insert(bytes);
  }
  EXPECT_EQ(saved, (std::multiset<std::string>{PictureBytes(70000, 1), PictureBytes(1, 2),
                                               PictureBytes(300000, 3)}));

  // One page request, then the pictures one after another, as an old browser asks for them.
  const auto requests = nginx->server().TakeReceivedRequests(4);
  // One page request plus three pictures; a fourth request would show the page fetched twice.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[0].target, "/three.html");
  const char* const pictureTargets[] = {"/p/a", "/p/b", "/p/c"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(pictureTargets[i]);
    const auto& request = requests[i + 1];
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.target, pictureTargets[i]);
    EXPECT_EQ(request.protocol, "HTTP/1.0");
    // Picture requests carry these fixed headers and never a cookie.
    EXPECT_EQ(request.Header("user-agent"), "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    EXPECT_EQ(request.Header("accept"), "*/*");
    EXPECT_EQ(request.Header("cache-control"), "no-cache");
    EXPECT_EQ(request.Header("pragma"), "no-cache");
    EXPECT_FALSE(request.HasHeader("cookie"));
  }
}

// How an element's address becomes the request the server sees.
TEST_F(DownloadJobTest, RequestsTheAddressBeforeTheCharacterAheadOfJp) {
  // Each row serves a one-element page and checks which target the server saw for the picture.
  struct Row {
    const char* label;
    std::string element;
    std::string expectedTarget;
  };
  // Each row expects /p/a except the redirect row. There the server sees /moved/a, and the saved
  // bytes still match /p/a because the 302 is followed. A fragment is cut off before the request,
  // so "#part.jpg" still gives /p/a.
  const Row rows[] = {
      {"plain .jpg", PictureElement(Host() + "/p/a.jpg"), "/p/a"},
      {"element in capitals",
       "<I CLASS=\"IMG\" STYLE=\"BACKGROUND-IMAGE:URL(" + Host() + "/p/a.JPG)\"></I>", "/p/a"},
      {".jpeg", PictureElement(Host() + "/p/a.jpeg"), "/p/a"},
      {"query after .jpg", PictureElement(Host() + "/p/a.jpg?w=1&h=2"), "/p/a"},
      {"dot segments resolved", PictureElement(Host() + "/x/./../p/q/../a.jpg"), "/p/a"},
      {"fragment never sent", PictureElement(Host() + "/p/a#part.jpg"), "/p/a"},
      {"redirect followed", PictureElement(Host() + "/moved/a.jpg"), "/moved/a"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // The folder is emptied for every row so that exactly one file is found afterwards.
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(MakeDirectory(folder_));
    RecordingWindow window(ServePage("one.html", {row.element}));
    const DownloadSummary summary = Run(window);
    EXPECT_EQ(summary.saved, 1);
    const auto files = FileContents(folder_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(IsPictureName(files.begin()->first)) << files.begin()->first;
    EXPECT_EQ(files.begin()->second, PictureBytes(70000, 1));
    // Two requests: the page and the first picture request, whose target is the one checked.
    const auto targets = PictureTargets(2);
    ASSERT_FALSE(targets.empty());
    EXPECT_EQ(targets.front(), row.expectedTarget);
    EXPECT_EQ(window.StatusLog().back(), "1:下载完毕");
  }
}

// Replies that are no picture save nothing and are counted as failures.
// Each picture's extension comes from its first bytes, not from the address's ".jpg".
TEST_F(DownloadJobTest, NamesEachPictureByTheTypeOfItsBytes) {
  // Each row serves a reply with a different leading signature under the same ".jpg" address. The
  // saved file's extension must follow the bytes.
  const struct {
    const char* label;
    std::string bytes;
    const char* extension;
  } rows[] = {
      {"JPEG", std::string("\xFF\xD8\xFF\xE0", 4) + PictureBytes(500, 31), ".jpg"},
      {"PNG", std::string("\x89PNG\r\n\x1A\n", 8) + PictureBytes(500, 32), ".png"},
      {"GIF", "GIF89a" + PictureBytes(500, 33), ".gif"},
      {"WebP", std::string("RIFF\x10\0\0\0WEBPVP8 ", 16) + PictureBytes(500, 34), ".webp"},
      {"HEIC",
       std::string("\0\0\0\x18"
                   "ftypheic\0\0\0\0mif1heic",
                   24) +
           PictureBytes(500, 35),
       ".heic"},
      {"AVIF",
       std::string("\0\0\0\x1C"
                   "ftypavif\0\0\0\0avifmif1miaf",
                   28) +
           PictureBytes(500, 36),
       ".avif"},
      {"unknown bytes keep .jpg", "not a picture at all", ".jpg"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(MakeDirectory(folder_));
    // The same path is rewritten for every row, so the page and its element never change between
    // rows.
    ASSERT_TRUE(nginx->server().WriteFile("typed/picture", row.bytes));
    RecordingWindow window(
        ServePage("typed.html", {PictureElement(Host() + "/typed/picture.jpg")}));
    EXPECT_EQ(Run(window).saved, 1);
    const auto files = FileContents(folder_);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(std::filesystem::path(files.begin()->first).extension(), row.extension);
    // The saved bytes must equal the served bytes exactly. The unknown-bytes row shows that a
    // reply with no known signature is still saved, under ".jpg".
    EXPECT_TRUE(files.begin()->second == row.bytes);
  }
}

TEST_F(DownloadJobTest, CountsPicturesThatCannotBeHadAsFailures) {
  // A loopback port with nothing listening; 0 means no free port was found.
  const int deadPort = qt::FreeLoopbackPort();
  ASSERT_NE(deadPort, 0);
  struct Row {
    const char* label;
    std::string element;
  };
  // Each row pairs a good picture (/p/b) with one that cannot be had. "no host" has an empty
  // authority, and port 70000 is beyond 65535.
  const Row rows[] = {
      {"404 with an error page", PictureElement(Host() + "/missing/x.jpg")},
      {"nothing listening", PictureElement("//127.0.0.1:" + std::to_string(deadPort) + "/p/a.jpg")},
      {"empty body", PictureElement(Host() + "/p/empty.jpg")},
      {"no host", PictureElement("///p/a.jpg")},
      {"port out of range", PictureElement("//127.0.0.1:70000/p/a.jpg")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    RecordingWindow window(
        ServePage("mixed.html", {PictureElement(Host() + "/p/b.jpg"), row.element}));
    const DownloadSummary summary = Run(window);
    EXPECT_EQ(summary.saved, 1);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(ReasonName(summary.reason), "items_failed");
    // Once any item fails, the closing text is the counts, here one saved and one failed.
    EXPECT_EQ(window.StatusLog().back(), "1:成功 1，失败 1");
    // The folder is emptied after each row so that the next row's saved count starts from an empty
    // folder.
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(MakeDirectory(folder_));
  }
}

TEST_F(DownloadJobTest, SavesNothingWhenEveryPictureFails) {
  RecordingWindow window(ServePage("bad.html", {PictureElement(Host() + "/missing/1.jpg"),
                                                PictureElement(Host() + "/missing/2.jpg")}));
  Run(window);
  // The counts text appears even when nothing was saved.
  EXPECT_EQ(window.StatusLog().back(), "1:成功 0，失败 2");
  EXPECT_TRUE(FileNames(folder_).empty());
}

// When the page cannot be had or holds no picture, the job says why and touches no file.
TEST_F(DownloadJobTest, ReportsWhyThereWasNothingToDownload) {
  // The second element has the picture class but no background address, so the page yields no
  // picture at all.
  ServePage("plain.html", {"<p>no pictures here</p>", "<i class=\"img\">"});
  struct Row {
    const char* label;
    std::string address;
    std::string finalStatus;
    JobReason reason;
  };
  // An empty address and an ftp address both end as a bad address with the 701 message. A page
  // answering 404 shows its status.
  const Row rows[] = {
      {"empty address", "", "1:701 解析URL地址失败!", JobReason::kBadAddress},
      {"not a web address", "ftp://127.0.0.1/x", "1:701 解析URL地址失败!", JobReason::kBadAddress},
      {"page answers 404", nginx->server().HttpUrl("/gone.html"), "1:获取失败：404",
       JobReason::kHttpStatus},
      {"page without picture elements", nginx->server().HttpUrl("/plain.html"), "1:未找到图片",
       JobReason::kNoPictures},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // A file the user already has, which no outcome may change or remove.
    ASSERT_TRUE(qt::WriteWholeFile((folder_ / "keep.jpg").string(), "mine"));
    RecordingWindow window(row.address);
    const DownloadSummary summary = Run(window);
    EXPECT_EQ(summary.saved, 0);
    EXPECT_EQ(ReasonName(summary.reason), ReasonName(row.reason));
    // Exactly two status texts: no download progress appears when the page gives nothing to
    // download.
    EXPECT_EQ(window.StatusLog(), (std::vector<std::string>{"1:正在获取页面...", row.finalStatus}));
    EXPECT_EQ(FileNames(folder_), std::vector<std::string>{"keep.jpg"});
  }
}

// With the folder gone, every save fails. The closing text names the folder rather than the
// counts, and the reason is "folder".
TEST_F(DownloadJobTest, FailsEachPictureWhenTheImageFolderIsMissing) {
  std::filesystem::remove_all(folder_);
  RecordingWindow window(ServePage(
      "two.html", {PictureElement(Host() + "/p/a.jpg"), PictureElement(Host() + "/p/b.jpg")}));
  const DownloadSummary summary = Run(window);
  EXPECT_EQ(summary.failed, 2);
  // Why nothing could be saved, rather than the bare counts.
  EXPECT_EQ(window.StatusLog().back(), "1:无法写入图片文件夹");
  EXPECT_EQ(ReasonName(summary.reason), "folder");
  EXPECT_FALSE(std::filesystem::exists(folder_));  // the job does not make the folder again
}

// A folder chosen elsewhere (the pictures folder of an installed program) takes the pictures;
// the folder beside the run directory is left alone.
TEST_F(DownloadJobTest, SavesIntoTheImageFolderItIsGiven) {
  // A separate temporary directory given as imageFolder; folder_ must stay empty.
  qt::TempDirectory elsewhere("quorvane-pictures");
  RecordingWindow window(ServePage(
      "given.html", {PictureElement(Host() + "/p/a.jpg"), PictureElement(Host() + "/p/b.jpg")}));
  const DownloadSummary summary = DownloadImages(
      window, {.runDirectory = runDirectory_.Path(), .imageFolder = elsewhere.Path()});
  EXPECT_EQ(summary.saved, 2);
  EXPECT_EQ(window.StatusLog().back(), "1:下载完毕");
  std::multiset<std::string> saved;
  for (const auto& [name, bytes] : FileContents(elsewhere.Path())) {
    EXPECT_TRUE(IsPictureName(name)) << name;
    saved.insert(bytes);
  }
  EXPECT_EQ(saved, (std::multiset<std::string>{PictureBytes(70000, 1), PictureBytes(1, 2)}));
  EXPECT_TRUE(FileNames(folder_).empty());
}

// A name that is taken is drawn anew; the file that had it stays as it was.
TEST_F(DownloadJobTest, NeverReplacesAFileWhoseNameWasDrawn) {
  // The first two draws give the name this file holds. The third draw gives a free name, so three
  // draws and one new file are expected.
  ASSERT_TRUE(qt::WriteWholeFile((folder_ / "aAaAaAaAaAaAaAa.jpg").string(), "older picture"));
  std::vector<std::string> names = {"aAaAaAaAaAaAaAa", "aAaAaAaAaAaAaAa", "bBbBbBbBbBbBbBb"};
  std::atomic<size_t> drawn = 0;
  RecordingWindow window(ServePage("one.html", {PictureElement(Host() + "/p/a.jpg")}));
  const DownloadSummary summary =
      DownloadImages(window, {.runDirectory = runDirectory_.Path(),
                              .drawName = [&] { return apptest::FromUtf8(names.at(drawn++)); }});
  EXPECT_EQ(summary.saved, 1);
  EXPECT_EQ(drawn, 3u);
  const auto files = FileContents(folder_);
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files.at("aAaAaAaAaAaAaAa.jpg"), "older picture");
  EXPECT_EQ(files.at("bBbBbBbBbBbBbBb.jpg"), PictureBytes(70000, 1));
}

// A drawName that always returns the taken name, with nameAttempts at 5. The job draws exactly
// five times, then counts the picture as failed.
TEST_F(DownloadJobTest, GivesUpAPictureWhenEveryNameDrawnIsTaken) {
  ASSERT_TRUE(qt::WriteWholeFile((folder_ / "aAaAaAaAaAaAaAa.jpg").string(), "older picture"));
  int drawn = 0;
  RecordingWindow window(ServePage("one.html", {PictureElement(Host() + "/p/a.jpg")}));
  const DownloadSummary summary =
      DownloadImages(window, {.runDirectory = runDirectory_.Path(),
                              .drawName =
                                  [&] {
                                    ++drawn;
                                    return apptest::FromUtf8("aAaAaAaAaAaAaAa");
                                  },
                              .nameAttempts = 5});
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(drawn, 5);
  EXPECT_EQ(FileContents(folder_),
            (std::map<std::string, std::string>{{"aAaAaAaAaAaAaAa.jpg", "older picture"}}));
  EXPECT_EQ(window.StatusLog().back(), "1:成功 0，失败 1");
}

// Two jobs share one image folder at once. Their five pictures include two identical pairs of
// contents, and every one must get its own file.
TEST_F(DownloadJobTest, TwoJobsAtOnceBothSaveAllTheirPictures) {
  const std::string first = ServePage(
      "first.html", {PictureElement(Host() + "/p/a.jpg"), PictureElement(Host() + "/p/c.jpg")});
  const std::string second = ServePage(
      "second.html", {PictureElement(Host() + "/p/b.jpg"), PictureElement(Host() + "/p/c.jpg"),
                      PictureElement(Host() + "/p/a.jpg")});
  RecordingWindow firstWindow(first);
  RecordingWindow secondWindow(second);
  DownloadSummary firstSummary, secondSummary;
  // Each thread writes only its own summary and window, and both are joined before any check reads
  // them.
  std::thread firstJob([&] { firstSummary = Run(firstWindow); });
  std::thread secondJob([&] { secondSummary = Run(secondWindow); });
  firstJob.join();
  secondJob.join();

  EXPECT_EQ(firstSummary.saved, 2);
  EXPECT_EQ(secondSummary.saved, 3);
  EXPECT_EQ(firstWindow.StatusLog().back(), "1:下载完毕");
  EXPECT_EQ(secondWindow.StatusLog().back(), "1:下载完毕");
  std::multiset<std::string> saved;
  for (const auto& [name, bytes] : FileContents(folder_)) {
    EXPECT_TRUE(IsPictureName(name)) << name;
    saved.insert(bytes);
  }
  EXPECT_EQ(saved, (std::multiset<std::string>{PictureBytes(70000, 1), PictureBytes(70000, 1),
                                               PictureBytes(1, 2), PictureBytes(300000, 3),
                                               PictureBytes(300000, 3)}));
}

// A live photo's still and motion share one fresh name. When the motion's name is taken at the
// moment after the still got it, the pair is named anew: the still keeps a name throughout (an
// unnamed file whose only name went could never be named again), the file that took the name
// is left alone, and the item counts as saved.
TEST_F(DownloadJobTest, ALivePhotoWhoseNameIsTakenMeanwhileIsNamedAnew) {
  // The first item is a live photo whose motion is /p/motion; the second is a still.
  ASSERT_TRUE(
      nginx->server().WriteFile("live.html", StatePage({{"/p/a", "/p/motion"}, {"/p/b", ""}})));
  const std::string page = nginx->server().HttpUrl("/live.html");
  enum class Taken { kAfterTheStillGotIt, kBeforeTheJobLooked };
  const struct {
    const char* label;
    Taken taken;
  } rows[] = {{"taken after the still got the name", Taken::kAfterTheStillGotIt},
              {"taken before the job looked", Taken::kBeforeTheJobLooked}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(MakeDirectory(folder_));
    // The motion's file under the first drawn name. In the second row it exists before the job
    // starts.
    const std::filesystem::path taken = folder_ / "aAaAaAaAaAaAaAa.mp4";
    const bool takeAfterTheStill = row.taken == Taken::kAfterTheStillGotIt;
    if (!takeAfterTheStill) {
      ASSERT_TRUE(qt::WriteWholeFile(taken.string(), "not ours"));
    }
    std::mutex takeMutex;
    bool tookIt = false;
    // After a file is published, the hook creates the .mp4 the first time a file with the first
    // drawn name appears, which is the still. The mutex and tookIt keep that to once even if the
    // hook runs on several threads.
    linux_files::SetAfterPublishForTesting([&](const std::filesystem::path& path) {
      std::lock_guard<std::mutex> lock(takeMutex);
      if (!takeAfterTheStill || tookIt || path.stem() != "aAaAaAaAaAaAaAa") return;
      tookIt = true;
      ASSERT_TRUE(qt::WriteWholeFile(taken.string(), "not ours"));
    });
    // Draws in order: a for the first pair, b when the pair is named anew, and c for the second
    // item. Expecting exactly these files proves the pair moved from a to b.
    std::vector<std::string> names = {"aAaAaAaAaAaAaAa", "bBbBbBbBbBbBbBb", "cCcCcCcCcCcCcCc"};
    std::atomic<size_t> drawn = 0;
    RecordingWindow window(page);
    const DownloadSummary summary =
        DownloadImages(window, {.runDirectory = runDirectory_.Path(),
                                .drawName = [&] { return apptest::FromUtf8(names.at(drawn++)); },
                                .parallelDownloads = 1});
    // Cleared right after the run so that no later row or test sees the hook.
    linux_files::SetAfterPublishForTesting({});

    EXPECT_EQ(tookIt, takeAfterTheStill);
    EXPECT_EQ(summary.saved, 2);
    EXPECT_EQ(summary.failed, 0);
    EXPECT_EQ(summary.motionsFailed, 0);
    EXPECT_EQ(ReasonName(summary.reason), "none");
    EXPECT_EQ(window.StatusLog().back(), "1:下载完毕");
    EXPECT_EQ(FileContents(folder_), (std::map<std::string, std::string>{
                                         {"aAaAaAaAaAaAaAa.mp4", "not ours"},
                                         {"bBbBbBbBbBbBbBb.jpg", PictureBytes(70000, 1)},
                                         {"bBbBbBbBbBbBbBb.mp4", PictureBytes(50000, 4)},
                                         {"cCcCcCcCcCcCcCc.jpg", PictureBytes(1, 2)},
                                     }));
    std::vector<std::string> listed;
    // summary.files lists the final names in item order, so the still's first name, a.jpg, must
    // not appear.
    for (const std::filesystem::path& path : summary.files) {
      listed.push_back(path.filename().string());
    }
    EXPECT_EQ(listed, (std::vector<std::string>{"bBbBbBbBbBbBbBb.jpg", "bBbBbBbBbBbBbBb.mp4",
                                                "cCcCcCcCcCcCcCc.jpg"}));
  }
}

// Download threads that cannot start (a system out of threads) leave their share to the threads
// there are, at least the job's own: every item is saved, in the note's order, and the process
// goes on.
TEST_F(DownloadJobTest, ThreadsThatCannotStartLeaveTheWorkToTheJobsOwn) {
  // Four stills with /p/a twice, so two files must hold the same bytes under different names.
  ASSERT_TRUE(nginx->server().WriteFile(
      "four.html", StatePage({{"/p/a", ""}, {"/p/b", ""}, {"/p/c", ""}, {"/p/a", ""}})));
  const std::string page = nginx->server().HttpUrl("/four.html");
  const struct {
    const char* label;
    int threadsThatStart;
  } rows[] = {{"no thread starts", 0}, {"the second does not start", 1}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(MakeDirectory(folder_));
    std::atomic<int> asked = 0;
    std::atomic<int> drawn = 0;
    RecordingWindow window(page);
    const DownloadSummary summary = DownloadImages(
        window,
        {.runDirectory = runDirectory_.Path(),
         // Names in drawing order, so that the note's order shows in them.
         .drawName =
             [&] { return apptest::FromUtf8(std::string(15, static_cast<char>('a' + drawn++))); },
         .parallelDownloads = 3,
         .startThread =
             [&](std::function<void()> work) {
               // With parallelDownloads at 3, up to two threads are asked for. Thread starting
               // stops at the first throw, so row 0 asks once and row 1 asks twice, giving
               // threadsThatStart + 1.
               if (asked++ >= row.threadsThatStart) {
                 throw std::system_error(
                     std::make_error_code(std::errc::resource_unavailable_try_again));
               }
               return std::thread(std::move(work));
             }});
    EXPECT_EQ(asked.load(), row.threadsThatStart + 1);
    EXPECT_EQ(summary.saved, 4);
    EXPECT_EQ(ReasonName(summary.reason), "none");
    EXPECT_EQ(window.StatusLog().back(), "1:下载完毕");
    // Letters a to d match /p/a, /p/b, /p/c and /p/a, so names were drawn in the note's order even
    // with fewer threads than requested.
    EXPECT_EQ(FileContents(folder_), (std::map<std::string, std::string>{
                                         {"aaaaaaaaaaaaaaa.jpg", PictureBytes(70000, 1)},
                                         {"bbbbbbbbbbbbbbb.jpg", PictureBytes(1, 2)},
                                         {"ccccccccccccccc.jpg", PictureBytes(300000, 3)},
                                         {"ddddddddddddddd.jpg", PictureBytes(70000, 1)},
                                     }));
  }
}

// What part 1 shows for a page that cannot be read, from the typed page alone.
TEST(PageFailureStatusTest, TellsEachFailureInTheStatusBarsWords) {
  struct Row {
    ::quorvane::NotePage page;  // not apptest::NotePage, the page maker
    const char* expected;
  };
  // A default page and a status of 200 without a failure both give an empty text. A 407 given as a
  // proxy failure shows its number. A fetch step gives its numbered message, and a failure with
  // neither step nor status gives the bare text. The three reasons with their own words ignore the
  // status.
  const Row rows[] = {
      {{}, ""},
      {{.statusCode = 200}, ""},
      {{.failure = JobReason::kHttpStatus, .statusCode = 404}, "获取失败：404"},
      {{.failure = JobReason::kHttpStatus, .statusCode = 500}, "获取失败：500"},
      {{.failure = JobReason::kHttpStatus, .statusCode = 301}, "获取失败：301"},
      {{.failure = JobReason::kProxy, .statusCode = 407}, "获取失败：407"},
      {{.failure = JobReason::kBadAddress, .fetchStep = WebFailure::kBadAddress},
       "701 解析URL地址失败!"},
      {{.failure = JobReason::kTimeout, .fetchStep = WebFailure::kNoResponse}, "712 服务器未响应!"},
      {{.failure = JobReason::kNetwork, .fetchStep = WebFailure::kSend}, "711 发送请求失败!"},
      {{.failure = JobReason::kProxy, .fetchStep = WebFailure::kSession},
       "702 创建WinHttp会话失败!"},
      // A page whose body broke off is no page, whatever its status said.
      {{.failure = JobReason::kTimeout, .fetchStep = WebFailure::kBodyBroken, .statusCode = 200},
       "713 读取数据失败!"},
      {{.failure = JobReason::kNetwork}, "获取失败"},
      {{.failure = JobReason::kNoteMissing, .statusCode = 404}, "笔记不存在或不可见"},
      {{.failure = JobReason::kVerification, .statusCode = 461}, "需要验证，请稍后再试"},
      {{.failure = JobReason::kBadShortLink, .statusCode = 302}, "短链接无效"},
  };
  for (const Row& row : rows) {
    // Reason name and status together tell the rows apart.
    SCOPED_TRACE(std::string(ReasonName(row.page.failure)) + " " +
                 std::to_string(row.page.statusCode));
    // Utf8 turns the Text back into UTF-8 so it can be compared with the literals.
    EXPECT_EQ(apptest::Utf8(PageFailureStatus(row.page)), row.expected);
  }
}

}  // namespace
}  // namespace quorvane
