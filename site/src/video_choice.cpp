/*
 * Orders a video note's streams and flattens them into the addresses to download, best first.
 * OrderedStreams sorts a copy by preference group, height, codec rank and bitrate. AddStreams
 * walks that order and adds each master before its backups. AddOnce drops empty addresses and
 * repeats, and VideoAddressesToTry shares one seen-set between the original address and all
 * streams, so each address appears once, at its first position.
 */
#include "quorvane/site/video_choice.h"

#include <algorithm>
#include <unordered_set>

#include "quorvane/site/original_picture.h"

namespace quorvane {
namespace {

// Lower ranks come first.
int CodecRank(VideoCodec codec) {
  // Any codec value outside the four listed ones ranks last.
  switch (codec) {
    case VideoCodec::kH264:
      return 0;
    case VideoCodec::kH265:
      return 1;
    case VideoCodec::kAv1:
      return 2;
    case VideoCodec::kH266:
      return 3;
  }
  return 4;
}

void AddOnce(std::vector<std::string>& list, std::unordered_set<std::string>& seen,
             const std::string& address) {
  // insert returns false as its second member for a repeat, so a later duplicate is dropped and
  // the first position is kept.
  if (!address.empty() && seen.insert(address).second) list.push_back(address);
}

void AddStreams(std::vector<std::string>& list, std::unordered_set<std::string>& seen,
                const std::vector<VideoStream>& streams, StreamPreference preference) {
  for (const VideoStream& stream : OrderedStreams(streams, preference)) {
    AddOnce(list, seen, stream.masterUrl);
    for (const std::string& backup : stream.backupUrls) AddOnce(list, seen, backup);
  }
}

}  // namespace

std::vector<VideoStream> OrderedStreams(const std::vector<VideoStream>& streams,
                                        StreamPreference preference) {
  std::vector<VideoStream> ordered = streams;
  // Without any H.264 stream, the preference changes nothing and the plain best-first order
  // applies.
  const bool h264First = preference == StreamPreference::kH264First &&
                         std::any_of(streams.begin(), streams.end(), [](const VideoStream& s) {
                           return s.codec == VideoCodec::kH264;
                         });
  const auto group = [h264First](const VideoStream& s) {
    return h264First && s.codec != VideoCodec::kH264 ? 1 : 0;
  };
  const auto before = [&group](const VideoStream& a, const VideoStream& b) {
    if (group(a) != group(b)) return group(a) < group(b);
    // Example: a 2160-high stream comes before a 1080-high one whatever the codecs. At equal
    // height, H.264 comes before H.265, and between equals the higher video bitrate wins.
    if (a.height != b.height) return a.height > b.height;
    if (a.codec != b.codec) return CodecRank(a.codec) < CodecRank(b.codec);
    return a.videoBitrate > b.videoBitrate;
  };
  // stable_sort keeps the page's order for streams that are equal on every key.
  std::stable_sort(ordered.begin(), ordered.end(), before);
  return ordered;
}

std::vector<std::string> StreamAddressesInOrder(const std::vector<VideoStream>& streams,
                                                StreamPreference preference) {
  std::vector<std::string> addresses;
  std::unordered_set<std::string> seen;
  AddStreams(addresses, seen, streams, preference);
  return addresses;
}

std::vector<std::string> VideoAddressesToTry(const NoteVideo& video, StreamPreference preference) {
  std::vector<std::string> addresses;
  std::unordered_set<std::string> seen;
  // The original goes first. If OriginalVideoAddress returns empty, AddOnce drops it and the list
  // holds only streams.
  AddOnce(addresses, seen, OriginalVideoAddress(video.originVideoKey));
  AddStreams(addresses, seen, video.streams, preference);
  return addresses;
}

}  // namespace quorvane
