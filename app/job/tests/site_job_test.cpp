// The download job against today's site, served from loopback under the site's own host names
// over TLS: share texts and short links, the page state, originals and their fallbacks, live
// photos, videos, and the site's refusals.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/testing/test_servers.h"
#include "site_fixtures.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;
using apptest::FileContents;
using apptest::RecordingWindow;

// First, so that the host names are mapped before any other thread starts.
qt::SiteEnvironment* const site = qt::AddEnvironment(new qt::SiteEnvironment(apptest::ServeSite));

class SiteJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(runDirectory_.Path().empty());
    ASSERT_TRUE(MakeDirectory(folder_));
    site->server().TakeReceivedRequests(0, std::chrono::milliseconds(50));
  }

  DownloadSummary Run(RecordingWindow& window) {
    return DownloadImages(window, {.runDirectory = runDirectory_.Path()});
  }
  DownloadSummary Run(const std::string& pasted) {
    RecordingWindow window(pasted);
    const DownloadSummary summary = Run(window);
    const std::vector<std::string> log = window.StatusLog();
    lastStatus_ = log.empty() ? "" : log.back();
    return summary;
  }

  // Extension -> bytes of each saved file; fails when two files share an extension.
  std::map<std::string, std::string> SavedByExtension() {
    std::map<std::string, std::string> byExtension;
    for (const auto& [name, bytes] : FileContents(folder_)) {
      const std::string extension = std::filesystem::path(name).extension().string();
      EXPECT_EQ(byExtension.count(extension), 0u) << name;
      byExtension[extension] = bytes;
    }
    return byExtension;
  }

  // The requests nginx saw, "host target" each, in order.
  std::vector<std::string> Requests(size_t expected) {
    std::vector<std::string> seen;
    for (const auto& request : site->server().TakeReceivedRequests(expected)) {
      seen.push_back(request.Header("host") + request.target);
    }
    return seen;
  }

  qt::TempDirectory runDirectory_{"quorvane-site"};
  const std::filesystem::path folder_ = ImageFolder(runDirectory_.Path());
  std::string lastStatus_;
};

// The three pictures of the served note, saved as the note shows them.
void ExpectPictureNoteSaved(const DownloadSummary& summary,
                            const std::map<std::string, std::string>& saved) {
  const apptest::ServedPictureNote& files = apptest::PictureNoteFiles();
  EXPECT_EQ(summary.found, 3);
  EXPECT_EQ(summary.saved, 3);
  EXPECT_EQ(summary.failed, 0);
  EXPECT_EQ(summary.noteId, apptest::kPictureNoteId);
  EXPECT_EQ(summary.noteType, "normal");
  const std::map<std::string, std::string> expected = {
      {".jpg", files.original1},
      {".heic", files.original2},
      {".mp4", files.motion2},
      {".webp", files.display3},
  };
  EXPECT_EQ(saved.size(), expected.size());
  for (const auto& [extension, bytes] : expected) {
    SCOPED_TRACE(extension);
    ASSERT_EQ(saved.count(extension), 1u);
    EXPECT_TRUE(saved.at(extension) == bytes);
  }
}

// Every form a user pastes leads to the same note and its three pictures.
TEST_F(SiteJobTest, EveryPastedFormSavesTheNotesPictures) {
  const std::string note = apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId);
  const struct {
    const char* label;
    std::string pasted;
  } rows[] = {
      {"share text with a short link", apptest::ShareText(apptest::kShortLink)},
      {"note address with spaces and line breaks", "  " + note + " \r\n"},
      {"note address without scheme", note.substr(8)},
      {"rednote.com", apptest::NoteAddress("www.rednote.com", apptest::kPictureNoteId)},
      {"discovery item",
       "https://www.xiaohongshu.com/discovery/item/" + std::string(apptest::kPictureNoteId)},
      {"profile path", "https://www.xiaohongshu.com/user/profile/5f0000000000000001c0ffee/" +
                           std::string(apptest::kPictureNoteId) + "?xsec_token=A"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(MakeDirectory(folder_));
    const DownloadSummary summary = Run(row.pasted);
    ExpectPictureNoteSaved(summary, SavedByExtension());
    EXPECT_EQ(lastStatus_, "1:下载完毕");
    // The still and the motion of the live photo share one name.
    std::vector<std::string> stems;
    for (const auto& [name, bytes] : FileContents(folder_)) {
      const std::filesystem::path path(name);
      if (path.extension() == ".heic" || path.extension() == ".mp4") {
        stems.push_back(path.stem().string());
      }
    }
    ASSERT_EQ(stems.size(), 2u);
    EXPECT_EQ(stems[0], stems[1]);
    // Linked into the folder in the note's order, so sorting by time shows that order.
    std::vector<std::string> order;
    int64_t previous = 0;
    for (const std::filesystem::path& file : summary.files) {
      order.push_back(file.extension().string());
      struct stat status {};
      ASSERT_EQ(::stat(file.c_str(), &status), 0);
      const int64_t changed = status.st_ctim.tv_sec * 1000000000LL + status.st_ctim.tv_nsec;
      EXPECT_LE(previous, changed) << file;
      previous = changed;
    }
    EXPECT_EQ(order, (std::vector<std::string>{".jpg", ".heic", ".mp4", ".webp"}));
  }
}

// What the site sees: a browser's page request, then the originals with the page as Referer
// over one kept-open connection per host, the refused original followed by its display address.
TEST_F(SiteJobTest, AsksLikeABrowserAndFallsBackFromARefusedOriginal) {
  const DownloadSummary summary = Run(apptest::ShareText(apptest::kShortLink));
  ASSERT_EQ(summary.saved, 3);
  EXPECT_EQ(summary.address, apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId));

  const auto requests = site->server().TakeReceivedRequests(7);
  ASSERT_GE(requests.size(), 7u);
  EXPECT_EQ(requests[0].Header("host"), "xhslink.com");
  EXPECT_EQ(requests[0].scheme, "http");
  EXPECT_EQ(requests[1].Header("host"), "www.xiaohongshu.com");
  EXPECT_EQ(requests[1].scheme, "https");
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(requests[i].Header("user-agent").find("Chrome/"), std::string::npos);
    EXPECT_EQ(requests[i].Header("accept-language").substr(0, 5), "zh-CN");
  }
  std::vector<std::string> media;
  for (size_t i = 2; i < requests.size(); ++i) {
    const auto& request = requests[i];
    EXPECT_EQ(request.protocol, "HTTP/1.1");
    EXPECT_EQ(request.Header("referer"), "https://www.xiaohongshu.com/");
    EXPECT_NE(request.Header("user-agent").find("Chrome/"), std::string::npos);
    media.push_back(request.Header("host") + request.target + " " + std::to_string(request.status));
  }
  std::sort(media.begin(), media.end());
  std::vector<std::string> expected = {
      "/" + apptest::PictureOriginalFile(1) + " 200",
      "/" + apptest::PictureOriginalFile(2) + " 200",
      "/" + apptest::PictureOriginalFile(3) + " 404",
      "/" + apptest::PictureDisplayFile(3) + " 200",
      "/" + apptest::MotionMasterFile() + "?sign=0123456789abcdef0123456789abcdef&t=6a24b010 200",
  };
  for (std::string& line : expected) {
    // "host/path" as the log has it: the host, then the target.
    const size_t slash = line.find('/', 1);
    line = line.substr(1, slash - 1) + line.substr(slash);
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(media, expected);
}

// The site's answers that hold no note end in a status that says why, and save nothing.
TEST_F(SiteJobTest, TheSitesRefusalsSayWhy) {
  const struct {
    const char* label;
    std::string pasted;
    const char* status;
    JobReason reason;
  } rows[] = {
      {"deleted or private note",
       apptest::NoteAddress("www.xiaohongshu.com", apptest::kMissingNoteId), "1:笔记不存在或不可见",
       JobReason::kNoteMissing},
      {"note sent to the home page",
       apptest::NoteAddress("www.xiaohongshu.com", apptest::kHomeRedirectNoteId),
       "1:笔记不存在或不可见", JobReason::kNoteMissing},
      {"captcha redirect", apptest::NoteAddress("www.xiaohongshu.com", apptest::kCaptchaNoteId),
       "1:需要验证，请稍后再试", JobReason::kVerification},
      {"status 461", apptest::NoteAddress("www.xiaohongshu.com", apptest::kStatus461NoteId),
       "1:需要验证，请稍后再试", JobReason::kVerification},
      {"short link to the home page", apptest::ShareText(apptest::kDeadShortLink), "1:短链接无效",
       JobReason::kBadShortLink},
      {"short link that is not there", "https://xhslink.com/o/nothingHere", "1:短链接无效",
       JobReason::kBadShortLink},
      {"feed only, no note of its own",
       apptest::NoteAddress("www.xiaohongshu.com", apptest::kFeedOnlyNoteId),
       "1:笔记不存在或不可见", JobReason::kNoteMissing},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const DownloadSummary summary = Run(row.pasted);
    EXPECT_EQ(lastStatus_, row.status);
    EXPECT_EQ(ReasonName(summary.reason), ReasonName(row.reason));
    EXPECT_EQ(summary.saved, 0);
    EXPECT_TRUE(FileContents(folder_).empty());
  }
}

// A video note: the original video first, then the streams (h264 before h265, each master
// before its backups); the cover is not saved.
TEST_F(SiteJobTest, VideoNoteSavesItsVideoFromTheFirstAddressThatServes) {
  auto& server = site->server();
  const std::string origin = apptest::VideoOriginFile();
  const std::string h264 = apptest::VideoH264MasterFile();
  const std::string backup = apptest::VideoH264BackupFile();
  const std::string h265 = apptest::VideoH265MasterFile();
  const struct {
    const char* label;
    std::vector<std::string> removed;
    std::string served;
  } rows[] = {
      {"original", {}, origin},
      {"h264 master", {origin}, h264},
      {"h264 backup", {origin, h264}, backup},
      {"h265 master", {origin, h264, backup}, h265},
  };
  const std::string note = apptest::NoteAddress("www.xiaohongshu.com", apptest::kVideoNoteId);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    std::filesystem::remove_all(folder_);
    ASSERT_TRUE(MakeDirectory(folder_));
    std::map<std::string, std::string> kept;
    for (const std::string& file : {origin, h264, backup, h265}) {
      std::ifstream in(server.DocumentRoot() + "/" + file, std::ios::binary);
      kept[file] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    for (const std::string& file : row.removed) apptest::RemoveFile(server, file);

    const DownloadSummary summary = Run(note);
    EXPECT_EQ(summary.noteType, "video");
    EXPECT_EQ(summary.found, 1);
    EXPECT_EQ(summary.saved, 1);
    const auto saved = SavedByExtension();
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved.count(".mp4"), 1u);
    EXPECT_TRUE(saved.at(".mp4") == kept[row.served]);
    EXPECT_EQ(lastStatus_, "1:下载完毕");

    for (const auto& [file, bytes] : kept) apptest::ServeFile(server, file, bytes);
  }
}

// A live photo whose motion cannot be had keeps its still; the status counts the motion.
TEST_F(SiteJobTest, LivePhotoWithoutMotionKeepsItsStill) {
  auto& server = site->server();
  apptest::RemoveFile(server, apptest::MotionMasterFile());
  apptest::RemoveFile(server, apptest::MotionBackupFile());
  const DownloadSummary summary =
      Run(apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId));
  apptest::ServeFile(server, apptest::MotionMasterFile(), apptest::PictureNoteFiles().motion2);
  apptest::ServeFile(server, apptest::MotionBackupFile(), apptest::Mp4Bytes(1000, 23));

  EXPECT_EQ(summary.saved, 3);
  EXPECT_EQ(summary.failed, 0);
  EXPECT_EQ(summary.motionsFailed, 1);
  const auto saved = SavedByExtension();
  EXPECT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved.count(".mp4"), 0u);
  EXPECT_EQ(saved.count(".heic"), 1u);
  EXPECT_EQ(lastStatus_, "1:下载完毕，实况失败 1");
  EXPECT_EQ(ReasonName(summary.reason), "motions_failed");
}

// A picture that no address serves counts as failed; the others are saved.
TEST_F(SiteJobTest, APictureNoAddressServesCountsAsFailed) {
  auto& server = site->server();
  const std::string display3 = apptest::PictureNoteFiles().display3;
  apptest::RemoveFile(server, apptest::PictureDisplayFile(3));
  const DownloadSummary summary =
      Run(apptest::NoteAddress("www.xiaohongshu.com", apptest::kPictureNoteId));
  apptest::ServeFile(server, apptest::PictureDisplayFile(3), display3);

  EXPECT_EQ(summary.saved, 2);
  EXPECT_EQ(summary.failed, 1);
  EXPECT_EQ(lastStatus_, "1:成功 2，失败 1");
  EXPECT_EQ(SavedByExtension().size(), 3u);  // jpg, heic and the motion
}

// A file over 4 MiB shows its share received, a few times a second at most.
TEST_F(SiteJobTest, ABigFileShowsItsShareReceived) {
  auto& server = site->server();
  ASSERT_TRUE(
      server.WriteFile("sns-video-bd.xhscdn.com/paced/video.mp4", apptest::Mp4Bytes(6 << 20, 51)));
  ASSERT_TRUE(server.WriteFile(
      std::string("www.xiaohongshu.com/explore/") + apptest::kPacedVideoNoteId,
      apptest::VideoNotePageWithStream("https://sns-video-bd.xhscdn.com/paced/video.mp4",
                                       apptest::kPacedVideoNoteId)));
  RecordingWindow window(apptest::NoteAddress("www.xiaohongshu.com", apptest::kPacedVideoNoteId));
  const auto start = std::chrono::steady_clock::now();
  const DownloadSummary summary = Run(window);
  const auto seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(summary.saved, 1);

  std::vector<int> shares;
  for (const std::string& line : window.StatusLog()) {
    const std::string prefix = "1:下载中 1/1 ";
    if (line.rfind(prefix, 0) == 0 && line.back() == '%') {
      shares.push_back(std::stoi(line.substr(prefix.size())));
    }
  }
  ASSERT_FALSE(shares.empty());
  EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
  EXPECT_LE(shares.back(), 100);
  EXPECT_LE(static_cast<double>(shares.size()), seconds * 10 + 1);
  EXPECT_EQ(window.StatusLog().back(), "1:下载完毕");
}

}  // namespace
}  // namespace quorvane
