#include "quorvane/site/video_choice.h"

#include <algorithm>
#include <unordered_set>

#include "quorvane/site/original_picture.h"

namespace quorvane {
namespace {

// Lower ranks come first.
int CodecRank(VideoCodec codec) {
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

// Adds a file of the given copies, without the empty ones and those seen before; a file left
// without any is not added.
void AddFile(std::vector<std::vector<std::string>>& files, std::unordered_set<std::string>& seen,
             const std::vector<std::string>& copies) {
  std::vector<std::string> kept;
  for (const std::string& address : copies) {
    if (!address.empty() && seen.insert(address).second) kept.push_back(address);
  }
  if (!kept.empty()) files.push_back(std::move(kept));
}

// Each stream in the order to try, as its master and then its backups.
void AddStreamFiles(std::vector<std::vector<std::string>>& files,
                    std::unordered_set<std::string>& seen, const std::vector<VideoStream>& streams,
                    StreamPreference preference) {
  for (const VideoStream& stream : OrderedStreams(streams, preference)) {
    std::vector<std::string> copies = {stream.masterUrl};
    copies.insert(copies.end(), stream.backupUrls.begin(), stream.backupUrls.end());
    AddFile(files, seen, copies);
  }
}

std::vector<std::string> Flattened(const std::vector<std::vector<std::string>>& files) {
  std::vector<std::string> addresses;
  for (const std::vector<std::string>& copies : files) {
    addresses.insert(addresses.end(), copies.begin(), copies.end());
  }
  return addresses;
}

}  // namespace

std::vector<VideoStream> OrderedStreams(const std::vector<VideoStream>& streams,
                                        StreamPreference preference) {
  std::vector<VideoStream> ordered = streams;
  const bool h264First = preference == StreamPreference::kH264First &&
                         std::any_of(streams.begin(), streams.end(), [](const VideoStream& s) {
                           return s.codec == VideoCodec::kH264;
                         });
  const auto group = [h264First](const VideoStream& s) {
    return h264First && s.codec != VideoCodec::kH264 ? 1 : 0;
  };
  const auto before = [&group](const VideoStream& a, const VideoStream& b) {
    if (group(a) != group(b)) return group(a) < group(b);
    if (a.height != b.height) return a.height > b.height;
    if (a.codec != b.codec) return CodecRank(a.codec) < CodecRank(b.codec);
    return a.videoBitrate > b.videoBitrate;
  };
  std::stable_sort(ordered.begin(), ordered.end(), before);
  return ordered;
}

std::vector<std::string> StreamAddressesInOrder(const std::vector<VideoStream>& streams,
                                                StreamPreference preference) {
  std::vector<std::vector<std::string>> files;
  std::unordered_set<std::string> seen;
  AddStreamFiles(files, seen, streams, preference);
  return Flattened(files);
}

std::vector<std::vector<std::string>> VideoFilesToTry(const NoteVideo& video,
                                                      StreamPreference preference) {
  std::vector<std::vector<std::string>> files;
  std::unordered_set<std::string> seen;
  AddFile(files, seen, {OriginalVideoAddress(video.originVideoKey)});
  AddStreamFiles(files, seen, video.streams, preference);
  return files;
}

std::vector<std::string> VideoAddressesToTry(const NoteVideo& video, StreamPreference preference) {
  return Flattened(VideoFilesToTry(video, preference));
}

}  // namespace quorvane
