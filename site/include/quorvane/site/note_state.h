// The note a page's state script describes. A note page holds one script
// `window.__INITIAL_STATE__={…}`: JSON except for bare `undefined` values outside strings,
// `new Map([[key, value], …])` values, and raw control characters inside strings.
//
// Desktop pages: the note is note.noteDetailMap[<id>].note (the map an object, or a Map: an
// array of [key, value] pairs), <id> being note.currentNoteId when the page names one (then no
// other note counts), else the id the page's address gave, else the map's only key. The id
// "undefined" is never a note's: a failure page holds {"undefined": {note: {}}}.
// Mobile pages (where a short link may land): the note is noteData.data.noteData, its id its
// noteId member or else the address's; noteData.routeQuery.xsec_token is the link's token.
// Nothing outside that note counts (the feed's pictures never do). All strings in and out are
// UTF-8; the JSON escapes ("\u002F") are decoded.
#pragma once

#include <cstdint>
#include <optional>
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

// The state text as JSON, what ReadNoteState parses: RewriteUndefined's rewrite, and also
//   - outside strings, each `new Map(<value>)` (a whole word "new", white space allowed around
//     "Map" and inside the parentheses) becomes <value>, the array of [key, value] pairs the map
//     was made from; `new Map()` becomes [];
//   - inside strings, each raw control byte (0x00-0x1F) becomes its escape "\u00XX"; after a
//     backslash, the backslash goes too (a script reads "\<TAB>" as the TAB).
// Any other byte is copied unchanged, so broken JSON stays broken.
std::string StateTextAsJson(std::string_view stateText);

struct NotePicture {
  // The addresses the page gives to show it, in the order to try: urlDefault, the url of the
  // first infoList entry of imageScene WB_DFT, then of H5_DTL (the mobile page's), urlPre, url,
  // then the first H5_PRV; only non-empty strings, repeats left out.
  std::vector<std::string> displayAddresses;
  // livePhoto true; or, when the member is absent (the mobile page), a motion found.
  bool livePhoto = false;
  // A live photo's motion: stream.h264[] each masterUrl then its backupUrls, in order, empty
  // ones and repeats left out; empty for a still.
  std::vector<std::string> motionAddresses;
};

enum class VideoCodec { kH264, kH265, kAv1, kH266 };

// One entry of video.media.stream.{h264,h265,av1,h266}[]. Numbers the page leaves out (or gives
// as anything but a number) are 0; fractions are cut.
struct VideoStream {
  VideoCodec codec = VideoCodec::kH264;
  std::int64_t width = 0;
  std::int64_t height = 0;
  std::int64_t videoBitrate = 0;
  std::int64_t size = 0;                // bytes
  std::string masterUrl;                // signed, expiring (t=); may be empty
  std::vector<std::string> backupUrls;  // unsigned; empty ones and repeats left out
};

struct NoteVideo {
  std::string originVideoKey;  // video.consumer.originVideoKey, may be empty (new notes)
  // Every stream with an address: h264[], h265[], av1[], h266[], each in page order.
  std::vector<VideoStream> streams;
  // Kept for existing callers: the streams' addresses best first, as VideoAddressesToTry
  // (video_choice.h) gives them with StreamPreference::kBestFirst, without the original.
  std::vector<std::string> streamAddresses;
};

// A count as the site shows it: a string ("1.2万", "3456") or a number.
struct NoteCount {
  std::string shown;                  // the site's text; a number written in decimal
  std::optional<std::int64_t> exact;  // a number, or a string of ASCII digits only
};

// The note's words for saving beside its media. A member is absent (nullopt, an empty list)
// when the page lacks it or gives an empty string or a value of another type; never made up.
struct NoteWords {
  std::optional<std::string> title;
  std::optional<std::string> description;        // desc: the note's text with its topics
  std::vector<std::string> tags;                 // tagList[].name, in order
  std::optional<std::string> authorNickname;     // user.nickname, else user.nickName
  std::optional<std::string> authorUserId;       // user.userId
  std::optional<std::int64_t> publishTimeMs;     // time: ms since 1970-01-01 UTC
  std::optional<std::int64_t> lastUpdateTimeMs;  // lastUpdateTime, the same unit
  std::optional<std::string> ipLocation;
  // interactInfo.likedCount, collectedCount, commentCount, shareCount
  std::optional<NoteCount> likes;
  std::optional<NoteCount> collects;
  std::optional<NoteCount> comments;
  std::optional<NoteCount> shares;
};

enum class StateOutcome {
  kNoState,      // no state script, or one that does not parse as JSON
  kNoteMissing,  // the state holds no note for this page (missingReason says how)
  kNote,         // the note was found
};

enum class MissingReason {
  kNone,         // not missing (kNote, kNoState)
  kSiteFailure,  // serverRequestInfo.state "fail", or an errorCode the site names
                 // (SiteSignalOfErrorCode in site_signal.h)
  kEmptyNote,    // the chosen entry's note is empty or no object, or the only entry is
                 // "undefined": what the site's failure pages hold
  kNotInState,   // no note store, no entry for the id, or no single entry to take
};

enum class StateShape { kDesktop, kMobile };

struct NoteState {
  StateOutcome outcome = StateOutcome::kNoState;
  MissingReason missingReason = MissingReason::kNone;
  StateShape shape = StateShape::kDesktop;  // where the note (or the failure) was read
  std::string noteId;
  std::string type;  // "normal", "video", or whatever the page says
  NoteWords words;
  std::vector<NotePicture> pictures;  // imageList in order (a video's cover among them)
  bool hasVideo = false;              // the note has a "video" object with a key or a stream
  NoteVideo video;
  // serverRequestInfo.errorCode when it is a whole number (0 included), and .state; kept
  // whatever the outcome.
  std::optional<std::int64_t> siteErrorCode;
  std::string requestState;
  // The note's xsecToken (desktop) or noteData.routeQuery.xsec_token (mobile); may be empty.
  std::string xsecToken;
};

// Reads the state of a page (its raw bytes, UTF-8). addressNoteId: the id the page's address
// gave (may be empty). Never throws. Broken JSON (invalid UTF-8 and numbers out of range
// included) and nesting deeper than 512 levels give kNoState; members of unexpected types are
// skipped, as are imageList entries that are no object. A desktop note store that names a
// failure decides (kNoteMissing) even when a mobile note is there too. Time is linear in the
// page's size.
NoteState ReadNoteState(std::string_view page, std::string_view addressNoteId);

}  // namespace quorvane
