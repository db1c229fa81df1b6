// The note a page's state script describes. A note page holds one script
// `window.__INITIAL_STATE__={…}`: JSON except for bare `undefined` values outside strings. The
// note is note.noteDetailMap[<id>].note, <id> being note.currentNoteId when the page names one
// (then no other note counts), else the id the page's address gave, else the map's only key.
// Nothing outside that note counts (the feed's pictures never do). All strings in and out are
// UTF-8; the JSON escapes ("\u002F") are decoded.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvane {

// The object text of the state script: what follows "window.__INITIAL_STATE__=" up to the next
// "</script>" (any letter case; the page's end when the page is cut before it), white space and
// a final ";" trimmed. Empty when the page has no such script.
std::string_view FindStateScript(std::string_view page);

// The same text with every bare `undefined` (outside strings, as a whole word) made `null`;
// `undefined` inside a string, escaped quotes included ("a\"undefined"), stays as it is.
// Any other byte is copied unchanged, so broken JSON stays broken.
std::string RewriteUndefined(std::string_view stateText);

struct NotePicture {
  // The addresses the page gives to show it, in the order to try: urlDefault, the url of the
  // first infoList entry whose imageScene is WB_DFT and whose url is a non-empty string, urlPre,
  // url; empty ones and repeats left out.
  std::vector<std::string> displayAddresses;
  bool livePhoto = false;
  // A live photo's motion: stream.h264[] each masterUrl then its backupUrls, in order, empty
  // ones and repeats left out; empty for a still.
  std::vector<std::string> motionAddresses;
};

struct NoteVideo {
  std::string originVideoKey;  // video.consumer.originVideoKey, may be empty
  // video.media.stream.h264[] then h265[], each masterUrl then its backupUrls.
  std::vector<std::string> streamAddresses;
};

enum class StateOutcome {
  kNoState,      // no state script, or one that does not parse as JSON
  kNoteMissing,  // the state names no note that noteDetailMap holds (deleted, private, no token),
                 // or note.serverRequestInfo.state is "fail"
  kNote,         // the note was found
};

struct NoteState {
  StateOutcome outcome = StateOutcome::kNoState;
  std::string noteId;
  std::string type;  // "normal", "video", or whatever the page says
  std::string title;
  std::vector<NotePicture> pictures;  // imageList in order (a video's cover among them)
  bool hasVideo = false;              // the note has a "video" object with a key or a stream
  NoteVideo video;
};

// Reads the state of a page (its raw bytes, UTF-8). addressNoteId: the id the page's address
// gave (may be empty). Never throws. Broken JSON (invalid UTF-8 and numbers out of range
// included) and nesting deeper than 512 levels give kNoState; members of unexpected types are
// skipped, as are imageList entries that are no object. Time is linear in the page's size.
NoteState ReadNoteState(std::string_view page, std::string_view addressNoteId);

}  // namespace quorvane
