/*
 * Turns a note's state into the items to fetch. A video note yields one item: the original video
 * first, when one can be derived, then each stream address not already listed. Any other note
 * yields one item per picture: the first original derivable from a display address, then the
 * display addresses not yet listed, then its motion addresses.
 */
#include "note_items.h"

#include <algorithm>

#include "quorvane/site/original_picture.h"

namespace quorvane {
namespace {

void AddUnlessListed(std::vector<std::string>& addresses, const std::string& address) {
  if (std::find(addresses.begin(), addresses.end(), address) == addresses.end()) {
    addresses.push_back(address);
  }
}

}  // namespace

std::vector<NoteItem> ItemsOf(const NoteState& note) {
  std::vector<NoteItem> items;
  // A note flagged as having a video whose type is not "video" falls through to its pictures.
  if (note.hasVideo && note.type == "video") {
    NoteItem item;
    const std::string original = OriginalVideoAddress(note.video.originVideoKey);
    if (!original.empty()) item.addresses.push_back(original);
    for (const std::string& address : note.video.streamAddresses) {
      AddUnlessListed(item.addresses, address);
    }
    item.unknownExtension = ".mp4";
    items.push_back(std::move(item));
    return items;
  }
  for (const NotePicture& picture : note.pictures) {
    NoteItem item;
    for (const std::string& display : picture.displayAddresses) {
      const std::string original = OriginalPictureAddress(display);
      if (!original.empty()) {
        item.addresses.push_back(original);
        // Only the first display address that gives an original is used, so `originals` is 0 or 1.
        item.originals = 1;
        break;
      }
    }
    for (const std::string& display : picture.displayAddresses) {
      AddUnlessListed(item.addresses, display);
    }
    item.motionAddresses = picture.motionAddresses;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace quorvane
