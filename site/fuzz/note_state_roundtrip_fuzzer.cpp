// A note state built from the input the way the site writes one (every "/" in strings as
// "\u002F", bare `undefined` values, other notes in the feed) and read back: the reader must
// give exactly the note's pictures. Input: switches, then one field per picture address.
//   bit 0: `undefined` members beside the note's own
//   bit 1: the note named by currentNoteId (else by the page address's id)
//   bit 2: every second picture a live photo, its motion from the next fields
//   bit 3: the note map written as a Map: new Map([[id, entry]])
//   bit 4: control characters inside strings written raw, not escaped
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz_input.h"
#include "quorvane/site/note_state.h"

namespace {

using Json = nlohmann::json;
using quorvane::fuzzing::Check;

constexpr const char* kNoteId = "6757a1c2000000000203f4e5";
constexpr size_t kMostPictures = 16;

// The string as JSON text can hold it (invalid UTF-8 replaced), as the reader will see it.
std::string Canonical(std::string_view field) {
  return Json::parse(Json(std::string(field)).dump(-1, ' ', false, Json::error_handler_t::replace))
      .get<std::string>();
}

void AddUnique(std::vector<std::string>& list, const std::string& address) {
  if (!address.empty() && std::find(list.begin(), list.end(), address) == list.end()) {
    list.push_back(address);
  }
}

// The JSON text with each escaped control character inside strings (\n, \t, \u0001, …)
// written as its raw byte, as some states hold them.
std::string WithRawControls(const std::string& text) {
  std::string out;
  bool inString = false;
  for (size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (!inString) {
      inString = c == '"';
      out += c;
      continue;
    }
    if (c == '"') {
      inString = false;
      out += c;
      continue;
    }
    if (c != '\\' || at + 1 == text.size()) {
      out += c;
      continue;
    }
    const char next = text[at + 1];
    static constexpr std::string_view kShort = "btnfr";
    static constexpr std::string_view kBytes = "\b\t\n\f\r";
    if (kShort.find(next) != std::string_view::npos) {
      out += kBytes[kShort.find(next)];
      ++at;
    } else if (next == 'u' && text.compare(at + 2, 2, "00") == 0 && at + 5 < text.size() &&
               (text[at + 4] == '0' || text[at + 4] == '1')) {
      out += static_cast<char>(std::stoi(text.substr(at + 4, 2), nullptr, 16));
      at += 5;
    } else {
      out += c;
      out += next;
      ++at;
    }
  }
  return out;
}

// An object's JSON text with a bare `undefined` member put first.
std::string WithUndefined(const Json& object, bool on) {
  const std::string text = object.dump();
  if (!on || text == "{}") return text;
  return "{\"later\":undefined," + text.substr(1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const bool undefinedValues = input.Switch(0);
  const bool byCurrentId = input.Switch(1);
  const bool livePhotos = input.Switch(2);
  const bool mapValue = input.Switch(3);
  const bool rawControls = input.Switch(4);

  Json imageList = Json::array();
  std::vector<std::vector<std::string>> expectedDisplay;
  std::vector<std::vector<std::string>> expectedMotion;
  std::vector<bool> expectedLive;
  size_t field = 0;
  while (field < input.FieldCount() && expectedDisplay.size() < kMostPictures) {
    const std::string address = Canonical(input.Field(field++));
    const std::string preview = address.empty() ? std::string() : address + "?pre";
    Json image = {{"urlDefault", address},
                  {"urlPre", preview},
                  {"infoList",
                   {{{"imageScene", "WB_PRV"}, {"url", preview}},
                    {{"imageScene", "WB_DFT"}, {"url", address + "!dft"}}}},
                  {"width", 1080},
                  {"height", 1440}};
    std::vector<std::string> display;
    AddUnique(display, address);
    AddUnique(display, address + "!dft");
    AddUnique(display, preview);
    std::vector<std::string> motion;
    const bool live = livePhotos && expectedDisplay.size() % 2 == 1;
    image["livePhoto"] = live;
    if (live) {
      const std::string master = Canonical(input.Field(field++));
      const std::string backup = Canonical(input.Field(field++));
      image["stream"] = {{"h264", {{{"masterUrl", master}, {"backupUrls", {backup, master}}}}}};
      AddUnique(motion, master);
      AddUnique(motion, backup);
    }
    imageList.push_back(image);
    expectedDisplay.push_back(display);
    expectedMotion.push_back(motion);
    expectedLive.push_back(live);
  }

  const Json note = {
      {"noteId", kNoteId}, {"type", "normal"}, {"title", "t"}, {"imageList", imageList}};
  // Another note's pictures in the feed, which never count.
  const Json feed = {{"feeds", {{{"noteCard", {{"imageList", {{{"urlDefault", "//decoy/x"}}}}}}}}}};
  const std::string entry = "{\"note\":" + WithUndefined(note, undefinedValues) + "}";
  const std::string map = mapValue ? "new Map([[\"" + std::string(kNoteId) + "\"," + entry + "]])"
                                   : "{\"" + std::string(kNoteId) + "\":" + entry + "}";
  std::string state =
      "{\"note\":{" + (byCurrentId ? "\"currentNoteId\":\"" + std::string(kNoteId) + "\"," : "") +
      "\"noteDetailMap\":" + map + "},\"feed\":" + WithUndefined(feed, undefinedValues) + "}";
  if (rawControls) state = WithRawControls(state);
  // The site writes every "/" inside strings as \u002F; JSON text has "/" nowhere else.
  std::string escaped;
  for (const char c : state) escaped += c == '/' ? std::string("\\u002F") : std::string(1, c);
  const std::string page =
      "<html><head><script>window.__INITIAL_STATE__=" + escaped + "</script></head></html>";

  const quorvane::NoteState read = quorvane::ReadNoteState(page, byCurrentId ? "" : kNoteId);
  Check(read.outcome == quorvane::StateOutcome::kNote, "the built note is found");
  Check(read.noteId == kNoteId && read.type == "normal", "the note's id and type");
  Check(read.pictures.size() == expectedDisplay.size(), "as many pictures as were built");
  for (size_t i = 0; i < read.pictures.size(); ++i) {
    Check(read.pictures[i].displayAddresses == expectedDisplay[i], "a picture's addresses");
    Check(read.pictures[i].motionAddresses == expectedMotion[i], "a live photo's motion");
    Check(read.pictures[i].livePhoto == expectedLive[i], "a live photo stays one");
  }
  return 0;
}
