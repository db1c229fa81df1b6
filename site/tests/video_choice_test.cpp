/*
 * Tests how a note's video streams are ranked and which download addresses are tried, in order.
 * The rows expect best-first order to sort by height descending, then by codec in the order H264,
 * H265, AV1, H266, then by bitrate descending, with full ties kept in input order. H264-first puts
 * every H264 stream ahead of the rest, each group in best-first order. The addresses start with
 * one built from originVideoKey, then give each stream's master and backups, with any repeat kept
 * only where first seen.
 */
#include "quorvane/site/video_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorvane {
namespace {

using Strings = std::vector<std::string>;

// A stream whose master is named by `name`, with one backup "<name>.bak".
VideoStream Stream(const std::string& name, VideoCodec codec, std::int64_t height,
                   std::int64_t bitrate) {
  // Width follows height at 16:9 (1080 gives 1920), and the single backup lets the address rows
  // check that backups come right after their master.
  VideoStream stream;
  stream.codec = codec;
  stream.height = height;
  stream.width = height * 16 / 9;
  stream.videoBitrate = bitrate;
  stream.masterUrl = name;
  stream.backupUrls = {name + ".bak"};
  return stream;
}

// Reduces a stream list to its masters so that expected orders can be written as names.
Strings Masters(const std::vector<VideoStream>& streams) {
  Strings names;
  for (const VideoStream& stream : streams) names.push_back(stream.masterUrl);
  return names;
}

constexpr auto kH264 = VideoCodec::kH264;
constexpr auto kH265 = VideoCodec::kH265;
constexpr auto kAv1 = VideoCodec::kAv1;
constexpr auto kH266 = VideoCodec::kH266;

// best holds the expected master order for kBestFirst and h264First the order for kH264First. In
// the extreme row, best-first ranks INT64_MAX over 0 over INT64_MIN, while H264-first puts the two
// H264 streams (zero, then min) before max.
TEST(OrderedStreamsTest, HeightThenCodecThenBitrate) {
  const struct {
    const char* name;
    std::vector<VideoStream> streams;
    Strings best;
    Strings h264First;
  } rows[] = {
      {"none", {}, {}, {}},
      {"height first, whatever the codec or bitrate",
       {Stream("a", kH264, 720, 9000000), Stream("b", kH266, 1080, 100)},
       {"b", "a"},
       {"a", "b"}},
      {"at equal height the codec, before the bitrate",
       {Stream("av1", kAv1, 1080, 3000000), Stream("h266", kH266, 1080, 4000000),
        Stream("h265", kH265, 1080, 2000000), Stream("h264", kH264, 1080, 1000000)},
       {"h264", "h265", "av1", "h266"},
       {"h264", "h265", "av1", "h266"}},
      {"same height and codec: the highest bitrate",
       {Stream("low", kH264, 1080, 1800000), Stream("high", kH264, 1080, 2000000),
        Stream("mid", kH264, 1080, 1900000)},
       {"high", "mid", "low"},
       {"high", "mid", "low"}},
      {"equal in all three: the page's order",
       {Stream("1", kH265, 1080, 5), Stream("2", kH265, 1080, 5), Stream("3", kH265, 1080, 5)},
       {"1", "2", "3"},
       {"1", "2", "3"}},
      {"h264 preferred only where there is one",
       {Stream("h265", kH265, 1440, 1), Stream("av1", kAv1, 2160, 1)},
       {"av1", "h265"},
       {"av1", "h265"}},
      {"h264 preferred: each group best first",
       {Stream("h264-720", kH264, 720, 1), Stream("h265-1080", kH265, 1080, 1),
        Stream("h266-2160", kH266, 2160, 1), Stream("h264-1080", kH264, 1080, 1),
        Stream("av1-1080", kAv1, 1080, 9)},
       {"h266-2160", "h264-1080", "h265-1080", "av1-1080", "h264-720"},
       {"h264-1080", "h264-720", "h266-2160", "h265-1080", "av1-1080"}},
      {"a height the page left out counts as 0",
       {Stream("unknown", kH264, 0, 9000000), Stream("small", kAv1, 360, 1)},
       {"small", "unknown"},
       {"unknown", "small"}},
      {"extreme numbers",
       {Stream("min", kH264, INT64_MIN, INT64_MIN), Stream("max", kH265, INT64_MAX, INT64_MAX),
        Stream("zero", kH264, 0, 0)},
       {"max", "zero", "min"},
       {"zero", "min", "max"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row is checked under both preferences from the same input.
    EXPECT_EQ(Masters(OrderedStreams(row.streams, StreamPreference::kBestFirst)), row.best);
    EXPECT_EQ(Masters(OrderedStreams(row.streams, StreamPreference::kH264First)), row.h264First);
  }
}

TEST(VideoAddressesToTryTest, OriginalThenEachStreamMasterThenBackups) {
  const auto video = [](const std::string& key, std::vector<VideoStream> streams) {
    NoteVideo note;
    note.originVideoKey = key;
    note.streams = std::move(streams);
    return note;
  };
  // A 720 stream whose backups repeat the 1080 stream's addresses. Since "a" at 1080 ranks first,
  // "a" and "a.bak" appear once from it, followed only by "b" and "b2".
  VideoStream shared = Stream("b", kH264, 720, 1);
  shared.backupUrls = {"a", "b2", "a.bak"};  // the better stream's addresses again
  // A stream with no master gives only its backups. At 1080 H265 it ranks first best-first, but
  // last when H264 comes first.
  VideoStream bare = Stream("", kH265, 1080, 1);
  bare.backupUrls = {"only-backup"};
  // The address the rows expect for originVideoKey "pre_post/1040g2t0key". A key with a space and
  // '?' gives no original address, and an original that a stream repeats appears once.
  const std::string original = "https://sns-video-bd.xhscdn.com/pre_post/1040g2t0key";
  const struct {
    const char* name;
    NoteVideo video;
    Strings best;
    Strings h264First;
    Strings streamsOnly;  // StreamAddressesInOrder, best first
  } rows[] = {
      {"nothing", video("", {}), {}, {}, {}},
      {"the original only", video("pre_post/1040g2t0key", {}), {original}, {original}, {}},
      {"an original key the rule refuses is left out",
       video("pre post?", {Stream("a", kH264, 720, 1)}),
       {"a", "a.bak"},
       {"a", "a.bak"},
       {"a", "a.bak"}},
      {"original, then the streams best first",
       video("pre_post/1040g2t0key", {Stream("a", kH264, 720, 1), Stream("c", kH265, 1080, 1)}),
       {original, "c", "c.bak", "a", "a.bak"},
       {original, "a", "a.bak", "c", "c.bak"},
       {"c", "c.bak", "a", "a.bak"}},
      {"repeats across streams once, where first seen",
       video("", {shared, Stream("a", kH264, 1080, 1)}),
       {"a", "a.bak", "b", "b2"},
       {"a", "a.bak", "b", "b2"},
       {"a", "a.bak", "b", "b2"}},
      {"a stream without a master gives its backups",
       video("", {bare, Stream("a", kH264, 720, 1)}),
       {"only-backup", "a", "a.bak"},
       {"a", "a.bak", "only-backup"},
       {"only-backup", "a", "a.bak"}},
      {"the original among the streams once",
       video("pre_post/1040g2t0key", {Stream(original, kH264, 720, 1)}),
       {original, original + ".bak"},
       {original, original + ".bak"},
       {original, original + ".bak"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(VideoAddressesToTry(row.video, StreamPreference::kBestFirst), row.best);
    EXPECT_EQ(VideoAddressesToTry(row.video, StreamPreference::kH264First), row.h264First);
    // StreamAddressesInOrder gives the same sequence as VideoAddressesToTry without the original
    // address.
    EXPECT_EQ(StreamAddressesInOrder(row.video.streams, StreamPreference::kBestFirst),
              row.streamsOnly);
  }
}

}  // namespace
}  // namespace quorvane
