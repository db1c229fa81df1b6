// The things a note shows, as the job fetches them: each picture (a live photo with its
// motion) or the video, with the addresses to try in order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "quorvane/site/note_state.h"

namespace quorvane {

struct NoteItem {
  // Addresses to try in order; the first `originals` must give a picture to count.
  std::vector<std::string> addresses;
  size_t originals = 0;
  // The extension when the bytes tell no known type.
  std::string unknownExtension = ".jpg";
  // A live photo's motion, in the order to try; empty for a still.
  std::vector<std::string> motionAddresses;
};

// A video note: its video alone (its original first, then its streams; the cover is not saved
// separately). Otherwise each picture: its original (when the display address has one) first,
// then its display addresses, and a live photo's motion addresses.
std::vector<NoteItem> ItemsOf(const NoteState& note);

}  // namespace quorvane
