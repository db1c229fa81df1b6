// The items of a note as the job fetches them: originals of every folder before the display
// addresses, each address on the site's media hosts in its https form, a video's streams as
// files of their master and backups in the order the preference asks, a live photo's clip with
// its own picture, and never a placeholder.
#include "note_items.h"

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quorvane/site/note_state.h"

namespace quorvane {
namespace {

using Files = std::vector<FileCopies>;

// Reads a saved page from the QUORVANE_NOTE_PAGES folder as raw bytes and parses it with an empty
// second argument. A missing file gives an empty string to parse.
NoteState PageState(const char* name) {
  std::ifstream file(std::string(QUORVANE_NOTE_PAGES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return ReadNoteState(bytes.str(), "");
}

// A picture counts as a live photo only when it is given motion addresses.
NotePicture Picture(std::vector<std::string> display, std::vector<std::string> motion = {}) {
  NotePicture picture;
  picture.displayAddresses = std::move(display);
  picture.livePhoto = !motion.empty();
  picture.motionAddresses = std::move(motion);
  return picture;
}

// A hand-built note of type "normal" for rows that need no saved page.
NoteState PictureNote(std::vector<NotePicture> pictures) {
  NoteState note;
  note.outcome = StateOutcome::kNote;
  note.type = "normal";
  note.pictures = std::move(pictures);
  return note;
}

// Shared prefixes of the expected addresses, which keeps the long rows readable.
const std::string kQc = "https://sns-webpic-qc.xhscdn.com/202612301200/";
const std::string kCi = "https://ci.xiaohongshu.com/";

TEST(NoteItemsTest, PicturesTryTheirOriginalOfAnyFolderThenTheirDisplayOverHttps) {
  const struct {
    const char* label;
    NoteState note;
    // Each FileCopies is one file, listed as the addresses to try for it in order. originals is
    // how many of an item's first files are originals: 1 where a ci.xiaohongshu.com address leads,
    // 0 where none does.
    std::vector<Files> files;  // per item
    std::vector<size_t> originals;
    // The live clip's addresses for each item, empty when the picture has none or none survive.
    std::vector<FileCopies> motions;
  } rows[] = {
      {"late-2026 page: spectrum/, notes_uhdr/ with a live clip, a bare token",
       PageState("picture-note-2026.html"),
       {{{kCi + "spectrum/1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1"},
         {kQc + "8a1e2d3c4b5a69788796a5b4c3d2e1f0/spectrum/"
                "1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1!nd_dft_wlteh_webp_3"},
         {kQc + "8b1e2d3c4b5a69788796a5b4c3d2e1f0/spectrum/"
                "1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1!nd_prv_wlteh_webp_3"}},
        {{kCi + "notes_uhdr/1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2"},
         {kQc + "9a1e2d3c4b5a69788796a5b4c3d2e1f0/notes_uhdr/"
                "1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2!nd_dft_wlteh_webp_3"},
         {kQc + "9b1e2d3c4b5a69788796a5b4c3d2e1f0/notes_uhdr/"
                "1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2!nd_prv_wlteh_webp_3"}},
        {{kCi + "1040g2sg31bare0000003g5o0aaaaaaaaaaaaaaa3"},
         {kQc + "aa1e2d3c4b5a69788796a5b4c3d2e1f0/"
                "1040g2sg31bare0000003g5o0aaaaaaaaaaaaaaa3!nd_dft_wlteh_webp_3"},
         {kQc + "ab1e2d3c4b5a69788796a5b4c3d2e1f0/"
                "1040g2sg31bare0000003g5o0aaaaaaaaaaaaaaa3!nd_prv_wlteh_webp_3"}}},
       {1, 1, 1},
       {{},
        {"https://sns-video-hw.xhscdn.com/stream/1/110/259/"
         "01e0000000000000000000000000000cc02_259.mp4?sign=fedcba9876543210fedcba9876543210&"
         "t=6a5e0000",
         "https://sns-bak-v6.xhscdn.com/stream/1/110/259/"
         "01e0000000000000000000000000000cc02_259.mp4",
         "https://sns-bak-v1.xhscdn.com/stream/1/110/259/"
         "01e0000000000000000000000000000cc02_259.mp4"},
        {}}},
      {"rednote's hosts: the originals on ci.xiaohongshu.com, the displays over https",
       PageState("rednote-note.html"),
       {{{kCi + "spectrum/1040g3k031red00000001g5o0aaaaaaaaaaaaaaa1"},
         {"https://sns-web-i10.rednotecdn.com/202612301200/c1e2d3c4b5a69788796a5b4c3d2e1f00/"
          "spectrum/1040g3k031red00000001g5o0aaaaaaaaaaaaaaa1!nd_dft_wlteh_webp_3"},
         {"https://sns-web-i10.rednotecdn.com/202612301200/c2e2d3c4b5a69788796a5b4c3d2e1f00/"
          "spectrum/1040g3k031red00000001g5o0aaaaaaaaaaaaaaa1!nd_prv_wlteh_webp_3"}},
        {{kCi + "1040g2sg31red00000002g5o0aaaaaaaaaaaaaaa2"},
         {"https://i10.rednotecdn.com/202612301200/d1e2d3c4b5a69788796a5b4c3d2e1f00/"
          "1040g2sg31red00000002g5o0aaaaaaaaaaaaaaa2!nd_dft_wlteh_webp_3?src=A"},
         {"https://i10.rednotecdn.com/202612301200/d2e2d3c4b5a69788796a5b4c3d2e1f00/"
          "1040g2sg31red00000002g5o0aaaaaaaaaaaaaaa2!nd_prv_wlteh_webp_3?src=A"}}},
       {1, 1},
       {{}, {}}},
      {"the mobile page's pictures and live clip",
       PageState("mobile-note.html"),
       {{{kCi + "notes_pre_post/1040g3k831h5pic000001g5o0aaaaaaaaaaaaaaa7"},
         {kQc + "e0e1e2e3e4e5e6e7e8e9eaebecedeed/notes_pre_post/"
                "1040g3k831h5pic000001g5o0aaaaaaaaaaaaaaa7!h5_1080jpg"},
         {kQc + "e0e1e2e3e4e5e6e7e8e9eaebecedeep/notes_pre_post/"
                "1040g3k831h5pic000001g5o0aaaaaaaaaaaaaaa7!h5_150jpg"}},
        {{kCi + "spectrum/1040g3k831h5pic000002g5o0aaaaaaaaaaaaaaa8"},
         {kQc + "f0f1f2f3f4f5f6f7f8f9fafbfcfdfed/spectrum/"
                "1040g3k831h5pic000002g5o0aaaaaaaaaaaaaaa8!h5_1080jpg"},
         {kQc + "f0f1f2f3f4f5f6f7f8f9fafbfcfdfep/spectrum/"
                "1040g3k831h5pic000002g5o0aaaaaaaaaaaaaaa8!h5_150jpg"}}},
       {1, 1},
       {{},
        {"https://sns-video-hw.xhscdn.com/stream/1/110/259/"
         "01e0000000000000000000000000000ee04_259.mp4?sign=00112233445566778899aabbccddeeff&"
         "t=6a5e0000",
         "https://sns-bak-v6.xhscdn.com/stream/1/110/259/"
         "01e0000000000000000000000000000ee04_259.mp4"}}},
      {"a display without an original; the plain port dropped; other hosts as they are",
       PictureNote(
           {Picture({"HTTP://sns-webpic-qc.xhscdn.com:80/a!s", "http://127.0.0.1:8080/c.jpg",
                     "https://sns-webpic-qc.xhscdn.com/a!s"})}),
       {{{"https://sns-webpic-qc.xhscdn.com/a!s"}, {"http://127.0.0.1:8080/c.jpg"}}},
       {0},
       {{}}},
      {"a note of placeholders: nothing to fetch",
       PageState("placeholder-note.html"),
       {{}, {}},
       {0, 0},
       {{}, {}}},
      {"placeholders and addresses of no web scheme are never fetched",
       PictureNote({Picture({"file:///etc/passwd", "javascript:alert(1)",
                             "http://picasso-static.xiaohongshu.com/fe-platform/x.png",
                             kQc + "0f/notes_pre_post/1040g3k8a!nd_dft"},
                            {"file:///tmp/clip.mp4"})}),
       {{{kCi + "notes_pre_post/1040g3k8a"}, {kQc + "0f/notes_pre_post/1040g3k8a!nd_dft"}}},
       {1},
       {{}}},
  };
  // Every picture row must come out the same under both preferences, since the stream order only
  // affects videos.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    for (const StreamPreference preference :
         {StreamPreference::kBestFirst, StreamPreference::kH264First}) {
      const std::vector<NoteItem> items = ItemsOf(row.note, preference);
      // One item per picture that yields something. The placeholder page still gives two items,
      // each with no files.
      ASSERT_EQ(items.size(), row.files.size());
      for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].files, row.files[i]);
        EXPECT_EQ(items[i].originals, row.originals[i]);
        EXPECT_EQ(items[i].motion, row.motions[i]);
        // Picture items fall back to ".jpg" when an address shows no extension.
        EXPECT_EQ(items[i].unknownExtension, ".jpg");
      }
    }
  }
}

// A video note is its video alone: the original when the page names one, then each stream as
// one file of its master and backups, best first or h264 first; over https.
TEST(NoteItemsTest, AVideoIsItsStreamsInTheOrderThePreferenceAsks) {
  const std::string hw = "https://sns-video-hw.xhscdn.com/stream/79/110/";
  // Only the master address keeps its signed query. The backups are the same path on other hosts,
  // without it.
  const std::string query = "?sign=0123456789abcdef0123456789abcdef&t=6a5e0000";
  // One stream as one file: the hw master first, then bak-v1 and bak-v6.
  const auto stream = [&](const std::string& id, const std::string& shape) {
    const std::string path =
        id + "/01e0000000000000000000000000000dd03_" + id + "_" + shape + ".mp4";
    return FileCopies{hw + path + query, "https://sns-bak-v1.xhscdn.com/stream/79/110/" + path,
                      "https://sns-bak-v6.xhscdn.com/stream/79/110/" + path};
  };
  // The variables are named by label so that the expected orders below can be read by eye.
  const FileCopies h266 = stream("559", "2160_2500000"), h265Tall = stream("360", "1440_1800000"),
                   h264Best = stream("259", "1080_2000000"), h264 = stream("258", "1080_1800000"),
                   h265 = stream("359", "1080_1200000"), av1 = stream("459", "1080_900000"),
                   h264Small = stream("114", "720_1500000");
  const std::string bd = "https://sns-video-bd.xhscdn.com/stream/79/110/";
  // In the h264-first order, the three h264 streams move to the front in their best-first order,
  // and the rest follow, also in their best-first order.
  const struct {
    const char* label;
    const char* page;
    StreamPreference preference;
    Files files;
  } rows[] = {
      {"the best stream first",
       "video-note-2026.html",
       StreamPreference::kBestFirst,
       {h266, h265Tall, h264Best, h264, h265, av1, h264Small}},
      {"h264 first when asked",
       "video-note-2026.html",
       StreamPreference::kH264First,
       {h264Best, h264, h264Small, h266, h265Tall, h265, av1}},
      {"an older note's original first",
       "video-note.html",
       StreamPreference::kBestFirst,
       {{"https://sns-video-bd.xhscdn.com/pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5"},
        {bd + "258/01e0000000000000000000000000000bb01_258.mp4",
         "https://sns-bak-v1.xhscdn.com/stream/79/110/258/"
         "01e0000000000000000000000000000bb01_258.mp4"},
        {bd + "259/01e0000000000000000000000000000bb01_259.mp4"}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.label);
    const std::vector<NoteItem> items = ItemsOf(PageState(row.page), row.preference);
    // A video note is a single item whatever the number of streams. Even with the original in
    // front, originals stays 0, and unknownExtension is ".mp4".
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].files, row.files);
    EXPECT_EQ(items[0].originals, 0u);
    EXPECT_TRUE(items[0].motion.empty());
    EXPECT_EQ(items[0].unknownExtension, ".mp4");
  }
}

}  // namespace
}  // namespace quorvane
