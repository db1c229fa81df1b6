// Which of a video note's files to fetch first. The page offers the original (older notes'
// originVideoKey) and streams in up to four codecs at several sizes; the best one plays
// everywhere and is the biggest picture.
#pragma once

#include <string>
#include <vector>

#include "quorvane/site/note_state.h"

namespace quorvane {

enum class StreamPreference {
  // The highest height first; at equal height h264, then h265, av1, h266 (what plays
  // everywhere first); then the highest videoBitrate. Streams equal in all three keep the
  // page's order.
  kBestFirst,
  // Every h264 stream before any other whenever the note has one; each group in the
  // kBestFirst order (the user's players may know no other codec).
  kH264First,
};

// The streams in the order to try them.
std::vector<VideoStream> OrderedStreams(const std::vector<VideoStream>& streams,
                                        StreamPreference preference);

// Each stream of OrderedStreams: its masterUrl, then its backupUrls; empty ones and repeats
// left out.
std::vector<std::string> StreamAddressesInOrder(const std::vector<VideoStream>& streams,
                                                StreamPreference preference);

// The addresses to try for a video note, in order: the original from video.originVideoKey
// (OriginalVideoAddress) when it gives one, then StreamAddressesInOrder(video.streams, …);
// repeats left out. Empty when the note names no video file.
std::vector<std::string> VideoAddressesToTry(const NoteVideo& video, StreamPreference preference);

}  // namespace quorvane
