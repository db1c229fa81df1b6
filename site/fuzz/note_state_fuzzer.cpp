// The state reader on any page, and what is built on it: the video chooser and the classifier of
// the site's answers. Input: switches, then the page (field 0) and the note id its address gave
// (field 1).
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "quorvane/site/note_state.h"
#include "quorvane/site/site_signal.h"
#include "quorvane/site/video_choice.h"

namespace {

using quorvane::fuzzing::Check;

// The contents of the string literals of a JSON-like text, in order: a '"' opens and closes
// one, a backslash inside takes the next byte with it.
std::vector<std::string_view> StringLiterals(std::string_view text) {
  // Scans left to right and collects the body of each literal. An unclosed literal runs to the end
  // of text. An escape as the last byte can push at past the size, so the cut is clamped with
  // std::min. For a"b\"c"d the single literal is b\"c.
  std::vector<std::string_view> literals;
  for (size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '"') continue;
    // The pre-increment skips the opening quote. The inner loop leaves at on the closing quote,
    // and the for loop's ++at steps past it so it is not read as a new opening quote.
    const size_t start = ++at;
    while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
    literals.push_back(text.substr(start, std::min(at, text.size()) - start));
  }
  return literals;
}

// Whether out is text with some occurrences of "undefined" made "null".
bool OnlyUndefinedReplaced(std::string_view text, std::string_view out) {
  // t walks text and o walks out in step. Equal bytes advance both by one, and each replacement
  // advances them by 9 and 4. Example: "x:undefined" against "x:null" takes two equal steps, then
  // one replacement, and both end together.
  size_t t = 0;
  size_t o = 0;
  while (t < text.size() || o < out.size()) {
    // When text has undefined and out has null at this spot, the equal-byte branch is refused so
    // the replacement is taken. Text undefined against out undefined still matches byte by byte.
    if (t < text.size() && o < out.size() && text[t] == out[o] &&
        !(text.substr(t, 9) == "undefined" && out.substr(o, 4) == "null")) {
      ++t, ++o;
    } else if (text.substr(t, 9) == "undefined" && out.substr(o, 4) == "null") {
      t += 9, o += 4;
    } else {
      // Any other mismatch fails, and so does one side running out before the other.
      return false;
    }
  }
  return true;
}

// Only byte shapes are checked. The lead byte's high bits give the length: 0xxxxxxx is 1, 110xxxxx
// is 2, 1110xxxx is 3, and 11110xxx is 4. Each following byte must then be 10xxxxxx.
bool IsValidUtf8(std::string_view text) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const size_t length = lead < 0x80         ? 1
                          : (lead >> 5) == 6  ? 2
                          : (lead >> 4) == 14 ? 3
                          : (lead >> 3) == 30 ? 4
                                              : 0;
    // A stray continuation byte, or a lead of 0xF8 and above, gives length 0. A sequence cut off
    // by the end of the text also fails.
    if (length == 0 || at + length > text.size()) return false;
    for (size_t i = 1; i < length; ++i) {
      if ((static_cast<unsigned char>(text[at + i]) >> 6) != 2) return false;
    }
    at += length;
  }
  return true;
}

// Every address must be non-empty, UTF-8 and different from each earlier one. The pairwise
// comparison is quadratic in the list's length.
void CheckAddressList(const std::vector<std::string>& addresses) {
  for (size_t i = 0; i < addresses.size(); ++i) {
    Check(!addresses[i].empty(), "no empty address");
    Check(IsValidUtf8(addresses[i]), "addresses are UTF-8");
    for (size_t j = 0; j < i; ++j) Check(addresses[i] != addresses[j], "no repeated address");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const std::string_view page = input.Field(0);

  // An empty view means no state script was found. A found one must point into the page's own
  // bytes.
  const std::string_view script = quorvane::FindStateScript(page);
  if (!script.empty()) {
    Check(
        script.data() >= page.data() && script.data() + script.size() <= page.data() + page.size(),
        "the script is a piece of the page");
  }
  // The rewrite only turns bare words into null: strings stay byte for byte.
  const std::string_view text = input.Switch(0) ? page : script;
  const std::string rewritten = quorvane::RewriteUndefined(text);
  if (text.find("undefined") == std::string_view::npos) {
    Check(rewritten == text, "a text without undefined stays as it is");
  }
  // The two checks together confine the rewrite to bare undefined words outside string literals.
  Check(OnlyUndefinedReplaced(text, rewritten), "only undefined becomes null");
  Check(StringLiterals(text) == StringLiterals(rewritten), "no byte inside a string changes");

  // The JSON the reader parses: strings keep their number and lose their raw control bytes.
  const std::string json = quorvane::StateTextAsJson(text);
  const std::vector<std::string_view> literals = StringLiterals(json);
  Check(literals.size() == StringLiterals(text).size(), "as many strings as before");
  for (const std::string_view literal : literals) {
    for (const char c : literal) {
      Check(static_cast<unsigned char>(c) >= 0x20, "no raw control byte inside a string");
    }
  }
  // Text containing "new" may hold a Map that this conversion reshapes. So equality with the plain
  // rewrite is only required without it, and only when no literal holds a raw control byte.
  if (text.find("new") == std::string_view::npos) {
    bool control = false;
    for (const std::string_view literal : StringLiterals(text)) {
      for (const char c : literal) control = control || static_cast<unsigned char>(c) < 0x20;
    }
    if (!control) Check(json == rewritten, "without Maps and control bytes, the same rewrite");
  }

  // ReadNoteState locates the script itself, so an empty script found above must give kNoState.
  const quorvane::NoteState state = quorvane::ReadNoteState(page, input.Field(1));
  if (script.empty()) Check(state.outcome == quorvane::StateOutcome::kNoState, "no script");
  Check((state.outcome == quorvane::StateOutcome::kNoteMissing) ==
            (state.missingReason != quorvane::MissingReason::kNone),
        "a missing note, and only one, says why");

  // answer points at state, which lives until the function returns, so the pointer stays valid
  // through ClassifySiteAnswer.
  quorvane::SiteAnswer answer;
  answer.page = page;
  answer.state = &state;
  const quorvane::SiteSignal signal = quorvane::ClassifySiteAnswer(answer);
  // Any outcome other than a found note must carry no pictures, video or words, and the run stops
  // here.
  if (state.outcome != quorvane::StateOutcome::kNote) {
    Check(state.pictures.empty() && !state.hasVideo, "only a found note has pictures");
    Check(!state.words.title && !state.words.authorNickname && state.words.tags.empty(),
          "only a found note has words");
    if (state.outcome == quorvane::StateOutcome::kNoteMissing) {
      Check(signal != quorvane::SiteSignal::kNone, "a missing note is one of the site's answers");
    }
    return 0;
  }
  Check(!state.noteId.empty(), "a found note has an id");
  // placeholder becomes true if any display address of any picture is a placeholder. The signal
  // must then be kVerification, and otherwise kNone.
  bool placeholder = false;
  for (const quorvane::NotePicture& picture : state.pictures) {
    CheckAddressList(picture.displayAddresses);
    CheckAddressList(picture.motionAddresses);
    if (!picture.livePhoto) Check(picture.motionAddresses.empty(), "a still has no motion");
    for (const std::string& address : picture.displayAddresses) {
      placeholder = placeholder || quorvane::IsPlaceholderPicture(address);
    }
  }
  Check(signal == (placeholder ? quorvane::SiteSignal::kVerification : quorvane::SiteSignal::kNone),
        "a found note is in the way only with placeholders");

  CheckAddressList(state.video.streamAddresses);
  // Both preferences must give the same set of addresses. best is copied before sorting so its
  // order is kept for the master lookup below.
  const std::vector<std::string> best =
      quorvane::VideoAddressesToTry(state.video, quorvane::StreamPreference::kBestFirst);
  std::vector<std::string> h264First =
      quorvane::VideoAddressesToTry(state.video, quorvane::StreamPreference::kH264First);
  CheckAddressList(best);
  CheckAddressList(h264First);
  // hasVideo must match a non-empty try list. The one exception is a video with an origin key and
  // no streams, where either side may differ.
  Check((state.hasVideo == !best.empty()) ||
            (!state.video.originVideoKey.empty() && state.video.streams.empty()),
        "a video names something to fetch unless only its key is refused");
  std::vector<std::string> sortedBest = best;
  std::sort(sortedBest.begin(), sortedBest.end());
  std::sort(h264First.begin(), h264First.end());
  Check(sortedBest == h264First, "a preference changes only the order");
  // Each stream must name a master or a backup. Every master that is set must appear in the
  // best-first list.
  for (const quorvane::VideoStream& stream : state.video.streams) {
    Check(!stream.masterUrl.empty() || !stream.backupUrls.empty(), "a stream names an address");
    if (!stream.masterUrl.empty()) {
      Check(std::find(best.begin(), best.end(), stream.masterUrl) != best.end(),
            "every master is tried");
    }
  }
  return 0;
}
