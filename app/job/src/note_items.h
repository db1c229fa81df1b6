// The things a note shows, as the job fetches them: each picture (a live photo with its
// motion) or the video, with the files to try in order.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "quorvane/job/note_names.h"
#include "quorvane/site/note_state.h"
#include "quorvane/site/video_choice.h"

namespace quorvane {

// One file to fetch, as its copies: addresses of the same bytes, in the order to try them (a
// stream's master, then its backups). A transfer that breaks at one copy goes on at the next.
using FileCopies = std::vector<std::string>;

struct NoteItem {
  // The files to try in order; the first `originals` must give a picture to count.
  std::vector<FileCopies> files;
  size_t originals = 0;
  // The extension when the bytes tell no known type.
  std::string unknownExtension = ".jpg";
  // A live photo's motion: one file, its addresses as copies; empty for a still.
  FileCopies motion;
  // What the item is, for its name's {type}: a picture, a live photo (with a motion) or the
  // video.
  ItemKind kind = ItemKind::kPicture;
};

// A video note: its video alone (VideoFilesToTry with the preference: the original first, then
// each stream as its master and backups; the cover is not saved separately). Otherwise each
// picture: its original (OriginalPictureAddress of the first display address that has one, the
// folder before the token kept) first, then its display addresses one file each, and a live
// photo's motion. Every address on the site's media hosts is its https form (HttpsMediaAddress);
// addresses that are no http(s) address and the site's placeholder pictures are left out.
std::vector<NoteItem> ItemsOf(const NoteState& note, StreamPreference preference);

}  // namespace quorvane
