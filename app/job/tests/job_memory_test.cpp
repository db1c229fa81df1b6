// How much memory a job takes while it saves a 500 MiB video: the video streams to disk, so the
// process's peak stays far below the file's size. Run outside the sanitizers, whose own
// bookkeeping would swamp the figure; not timed.
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "job_fixtures.h"
#include "quorvane/job/download_job.h"
#include "quorvane/job/image_files.h"
#include "quorvane/testing/test_servers.h"
#include "site_fixtures.h"

namespace quorvane {
namespace {

namespace qt = quorvane::testing;

constexpr const char* kBigVideoNoteId = "ffffffffffffffffffffffff";
constexpr const char* kBigVideoFile = "sns-video-bd.xhscdn.com/big/video.mp4";
constexpr int64_t kMiB = int64_t{1} << 20;
constexpr int64_t kVideoSize = 500 * kMiB;

// The video written piece by piece, never whole in this process's memory.
std::string Chunk(int64_t index) {
  std::string chunk =
      apptest::PictureBytes(static_cast<size_t>(kMiB), static_cast<uint32_t>(index));
  if (index == 0) chunk.replace(0, 28, apptest::Mp4Bytes(28, 0));
  return chunk;
}

qt::SiteEnvironment* const site =
    qt::AddEnvironment(new qt::SiteEnvironment([](qt::NginxServer& server) {
      qt::SiteConfig config = apptest::ServeSite(server);
      server.WriteFile(std::string("www.xiaohongshu.com/explore/") + kBigVideoNoteId,
                       apptest::VideoNotePageWithStream(std::string("https://") + kBigVideoFile,
                                                        kBigVideoNoteId));
      const std::filesystem::path path = server.DocumentRoot() + "/" + kBigVideoFile;
      std::filesystem::create_directories(path.parent_path());
      std::ofstream video(path, std::ios::binary);
      for (int64_t i = 0; i < kVideoSize / kMiB; ++i) video << Chunk(i);
      return config;
    }));

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

TEST(JobMemory, A500MiBVideoStreamsToDiskWithinFortyMiB) {
  qt::TempDirectory runDirectory("quorvane-memory");
  const std::filesystem::path folder = ImageFolder(runDirectory.Path());
  ASSERT_TRUE(MakeDirectory(folder));
  const long before = PeakResidentKiB();

  apptest::RecordingWindow window(apptest::NoteAddress("www.xiaohongshu.com", kBigVideoNoteId));
  const DownloadSummary summary = DownloadImages(window, {.runDirectory = runDirectory.Path()});
  const long peak = PeakResidentKiB();
  ASSERT_EQ(summary.saved, 1) << apptest::Utf8(summary.status);

  EXPECT_LT(peak, 40 * 1024) << "peak " << peak / 1024 << " MiB (before the job " << before / 1024
                             << " MiB)";
  // Byte-exact, compared piece by piece.
  ASSERT_EQ(summary.files.size(), 1u);
  std::ifstream saved(summary.files[0], std::ios::binary);
  std::string piece(static_cast<size_t>(kMiB), '\0');
  for (int64_t i = 0; i < kVideoSize / kMiB; ++i) {
    saved.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    ASSERT_TRUE(piece == Chunk(i)) << "MiB " << i;
  }
  EXPECT_EQ(saved.peek(), std::char_traits<char>::eof());
}

}  // namespace
}  // namespace quorvane
