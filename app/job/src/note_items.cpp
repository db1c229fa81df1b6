#include "note_items.h"

#include <algorithm>

#include "quorvane/site/media_host.h"
#include "quorvane/site/original_picture.h"
#include "quorvane/site/pasted_address.h"
#include "quorvane/site/site_signal.h"

namespace quorvane {
namespace {

// The addresses to fetch of the given ones: their https form on the media hosts, in order,
// without those never fetched and repeats (of each other or of `before`).
FileCopies Fetchable(const std::vector<std::string>& addresses,
                     const std::vector<FileCopies>& before = {}) {
  FileCopies kept;
  const auto listed = [&](const std::string& address) {
    return std::find(kept.begin(), kept.end(), address) != kept.end() ||
           std::any_of(before.begin(), before.end(), [&](const FileCopies& copies) {
             return std::find(copies.begin(), copies.end(), address) != copies.end();
           });
  };
  for (const std::string& address : addresses) {
    // Only the web's own schemes: a "file:" or "javascript:" address is never fetched.
    if (HostOfAddress(address).empty() || IsPlaceholderPicture(address)) continue;
    std::string fetched = HttpsMediaAddress(address);
    if (!listed(fetched)) kept.push_back(std::move(fetched));
  }
  return kept;
}

void AddFile(std::vector<FileCopies>& files, const std::vector<std::string>& copies) {
  FileCopies kept = Fetchable(copies, files);
  if (!kept.empty()) files.push_back(std::move(kept));
}

}  // namespace

std::vector<NoteItem> ItemsOf(const NoteState& note, StreamPreference preference) {
  std::vector<NoteItem> items;
  if (note.hasVideo && note.type == "video") {
    NoteItem item;
    for (const FileCopies& copies : VideoFilesToTry(note.video, preference)) {
      AddFile(item.files, copies);
    }
    item.unknownExtension = ".mp4";
    item.kind = ItemKind::kVideo;
    items.push_back(std::move(item));
    return items;
  }
  for (const NotePicture& picture : note.pictures) {
    NoteItem item;
    for (const std::string& display : picture.displayAddresses) {
      if (IsPlaceholderPicture(display)) continue;
      const std::string original = OriginalPictureAddress(display);
      if (!original.empty()) {
        AddFile(item.files, {original});
        item.originals = item.files.size();
        break;
      }
    }
    for (const std::string& display : picture.displayAddresses) AddFile(item.files, {display});
    item.motion = Fetchable(picture.motionAddresses);
    if (!item.motion.empty()) item.kind = ItemKind::kLivePhoto;
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace quorvane
