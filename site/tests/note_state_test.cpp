/*
 * Tests how a note page's embedded state is read: finding the state script, turning its
 * JavaScript-only forms into JSON, and ReadNoteState's choice of the note, its pictures, streams,
 * words and failure reasons. Synthetic pages come from Page, which wraps a state text in the
 * script FindStateScript looks for, and from MapState and OneNote, which build note maps. Fixture
 * pages are read from the QUORVANE_NOTE_PAGES folder. The last tests require bounded handling of
 * hostile states and of every cut of a real page.
 */
#include "quorvane/site/note_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "quorvane/site/original_picture.h"
#include "quorvane/site/video_choice.h"

namespace quorvane {
namespace {

using Strings = std::vector<std::string>;

// Reads a fixture as raw bytes. A file that cannot be opened gives an empty string, which each
// fixture test rejects with ASSERT_FALSE before using it.
std::string ReadFixture(const char* name) {
  std::ifstream file(std::string(QUORVANE_NOTE_PAGES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A second script follows the state, so a reader that ran to the page's last </script> would take
// in bytes that are no JSON.
std::string Page(const std::string& state) {
  return "<html><head><title>t</title></head><body><script>window.__INITIAL_STATE__=" + state +
         "</script><script src=\"x.js\"></script></body></html>";
}

// Lets EXPECT_STREQ print readable names when outcomes differ. "?" marks a value outside the enum.
const char* OutcomeName(StateOutcome outcome) {
  switch (outcome) {
    case StateOutcome::kNoState:
      return "no state";
    case StateOutcome::kNoteMissing:
      return "note missing";
    case StateOutcome::kNote:
      return "note";
  }
  return "?";
}

// The note id the picture-note fixture names itself.
constexpr const char* kPictureNoteId = "6757a1c2000000000203f4e5";

TEST(FindStateScriptTest, TheObjectTextOfTheScript) {
  const struct {
    std::string page;
    std::string script;
  } rows[] = {
      {"<script>window.__INITIAL_STATE__={\"a\":1}</script>", "{\"a\":1}"},
      {"<script>window.__INITIAL_STATE__= \n{\"a\":1} ; \n</script>", "{\"a\":1}"},
      {"<script>window.__INITIAL_STATE__={}</SCRIPT>", "{}"},
      {"<script>window.__INITIAL_STATE__={\"a\":\"<\\u002Fb>\"}</script><script>x</script>",
       "{\"a\":\"<\\u002Fb>\"}"},
      // A page cut before the script's end: up to the end of the page.
      {"<script>window.__INITIAL_STATE__={\"a\":1", "{\"a\":1"},
      // No such script.
      {"<script>window.__SSR__=true</script>", ""},
      {"<script>window.__INITIAL_STATE__=</script>", ""},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.page);
    EXPECT_EQ(FindStateScript(row.page), row.script);
  }
}

// Only a bare, whole-word undefined outside strings becomes null. Escapes are followed, so "\\"
// closes a backslash pair and "\"" does not end the string. A byte that is no UTF-8, placed right
// against the word, counts as part of it, so "[\xFFundefined]" stays unchanged.
TEST(RewriteUndefinedTest, OnlyBareWordsOutsideStrings) {
  const struct {
    std::string state;
    std::string rewritten;
  } rows[] = {
      {R"({"a":undefined})", R"({"a":null})"},
      {R"({"a":undefined,"b":undefined})", R"({"a":null,"b":null})"},
      // Nested, at the end of arrays, at the very end.
      {R"({"a":{"b":[undefined,[1,undefined]]}})", R"({"a":{"b":[null,[1,null]]}})"},
      {"[ undefined ]", "[ null ]"},
      {"undefined", "null"},
      {"[1,undefined", "[1,null"},
      // Inside strings, escaped quotes and backslashes included.
      {R"({"a":"undefined"})", R"({"a":"undefined"})"},
      {R"({"undefined":1})", R"({"undefined":1})"},
      {R"({"a":"x\"undefined"})", R"({"a":"x\"undefined"})"},
      {R"({"a":"x\\","b":undefined})", R"({"a":"x\\","b":null})"},
      {R"({"a":"\\\"undefined\\"})", R"({"a":"\\\"undefined\\"})"},
      {R"({"a":"ok"}undefined)", R"({"a":"ok"}null)"},
      // Part of a longer word.
      {"[undefinedX,xundefined,undefined_,$undefined,undefined1,undefinedundefined]",
       "[undefinedX,xundefined,undefined_,$undefined,undefined1,undefinedundefined]"},
      {"[undefine,undefine]", "[undefine,undefine]"},
      // Broken input stays broken: an unclosed string, bytes that are no UTF-8.
      {R"({"a":"undefined)", R"({"a":"undefined)"},
      {R"({"a":"\)", R"({"a":"\)"},
      {"[\xFF undefined \xC3]", "[\xFF null \xC3]"},
      {"[\xFFundefined]", "[\xFFundefined]"},
      {"[\t\nundefined\r]", "[\t\nnull\r]"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    EXPECT_EQ(RewriteUndefined(row.state), row.rewritten);
  }
}

TEST(StateTextAsJsonTest, MapsControlBytesAndUndefined) {
  const struct {
    std::string state;
    std::string json;
  } rows[] = {
      // A Map is the array of pairs it was made from.
      {R"({"a":new Map([["k",1]])})", R"({"a":[["k",1]]})"},
      {R"({"a":new Map([["k",{"b":[1,2]}],[3,undefined]]),"c":1})",
       R"({"a":[["k",{"b":[1,2]}],[3,null]],"c":1})"},
      {"{\"a\":new\n Map\t( [] )}", "{\"a\": [] }"},
      {"[new Map(),new Map( \n ),new Map([])]", "[[], \n [],[]]"},
      {R"([new Map([["a",new Map([[1,new Map()]])]])])", R"([[["a",[[1,[]]]]]])"},
      {"new Map([[1,2]])", "[[1,2]]"},
      // Only the whole words, only outside strings.
      {R"j({"a":"new Map([1])","b":"x)"})j", R"j({"a":"new Map([1])","b":"x)"})j"},
      {"[renew Map([1]),newMap([1]),new Mapping([1]),new $Map([1]),new Map[1]]",
       "[renew Map([1]),newMap([1]),new Mapping([1]),new $Map([1]),new Map[1]]"},
      {"[new\xE3\x80\x80Map([1])]", "[new\xE3\x80\x80Map([1])]"},
      // A ")" no Map opened stays, as does a Map never closed: broken JSON stays broken.
      {"[1])", "[1])"},
      {R"({"a":new Map([1])))", R"({"a":[1]))"},
      {R"({"a":new Map([1]})", R"({"a":[1]})"},
      // Raw control bytes inside strings become escapes; outside them they stay.
      {"{\"a\":\"x\ty\"}", "{\"a\":\"x\\u0009y\"}"},
      {"{\"a\":\"1\n2\r\n3\"}", "{\"a\":\"1\\u000A2\\u000D\\u000A3\"}"},
      {std::string("{\"a\":\"\0\x01\x1F\x7F\"}", 12), "{\"a\":\"\\u0000\\u0001\\u001F\x7F\"}"},
      {"{\"a\\\tb\":\"\\\n\"}", "{\"a\\u0009b\":\"\\u000A\"}"},
      {"{\"a\":\"\\\\\t\"}", "{\"a\":\"\\\\\\u0009\"}"},
      {"[1,\n\t2]", "[1,\n\t2]"},
      {"[1,\x01 2]", "[1,\x01 2]"},
      {"{\"a\":\"x\t", "{\"a\":\"x\\u0009"},
      {"{\"a\":\"x\\", "{\"a\":\"x\\"},
      // What RewriteUndefined does, as before.
      {R"({"a":undefined,"b":"undefined"})", R"({"a":null,"b":"undefined"})"},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.state);
    EXPECT_EQ(StateTextAsJson(row.state), row.json);
  }
}

// A state with one map entry per id, each note's title being its id.
std::string MapState(const std::string& currentNoteId, const Strings& ids,
                     const std::string& requestState = "success") {
  // Each entry's note carries its id as both noteId and title and has an empty imageList.
  std::string map;
  for (const std::string& id : ids) {
    if (!map.empty()) map += ",";
    map += "\"" + id + "\":{\"note\":{\"noteId\":\"" + id + "\",\"title\":\"" + id +
           "\",\"imageList\":[]}}";
  }
  // requestState goes into serverRequestInfo.state, where "fail" marks the site's failure.
  std::string state = R"({"note":{"noteDetailMap":{)" + map +
                      R"(},"serverRequestInfo":{"state":")" + requestState + "\"}";
  // An empty currentNoteId leaves the member out, so the address id or a single entry must decide.
  if (!currentNoteId.empty()) state += ",\"currentNoteId\":\"" + currentNoteId + "\"";
  return state + "}}";
}

// The note is chosen by currentNoteId, then the address's id, then a map with a single key; a key
// written twice counts once. A broken, cut or trailing-text state, bad UTF-8 or an out-of-range
// number gives kNoState. A well-formed state without the note gives kNoteMissing.
TEST(ReadNoteStateTest, ChoosesTheNote) {
  const struct {
    const char* name;
    std::string page;
    std::string addressNoteId;
    StateOutcome outcome;
    std::string noteId;
  } rows[] = {
      // currentNoteId decides, whatever the address says.
      {"current", Page(MapState("b", {"a", "b", "c"})), "", StateOutcome::kNote, "b"},
      {"current over address", Page(MapState("b", {"a", "b"})), "a", StateOutcome::kNote, "b"},
      {"current not in map", Page(MapState("x", {"a"})), "a", StateOutcome::kNoteMissing, ""},
      {"current undefined",
       Page(
           R"({"note":{"noteDetailMap":{"a":{"note":{"type":"normal"}},"b":{"note":{"type":"normal"}}},)"
           R"("currentNoteId":undefined}})"),
       "b", StateOutcome::kNote, "b"},
      // Else the address's id.
      {"address", Page(MapState("", {"a", "b"})), "a", StateOutcome::kNote, "a"},
      {"address not in map", Page(MapState("", {"a"})), "b", StateOutcome::kNoteMissing, ""},
      // Else the map's only entry.
      {"only entry", Page(MapState("", {"a"})), "", StateOutcome::kNote, "a"},
      {"two entries", Page(MapState("", {"a", "b"})), "", StateOutcome::kNoteMissing, ""},
      {"same key twice", Page(MapState("", {"a", "a"})), "", StateOutcome::kNote, "a"},
      // Missing: empty map, the site's fail state, an entry without its note.
      {"empty map", Page(MapState("a", {})), "a", StateOutcome::kNoteMissing, ""},
      {"fail state", Page(MapState("a", {"a"}, "fail")), "a", StateOutcome::kNoteMissing, ""},
      {"entry without note", Page(R"({"note":{"noteDetailMap":{"a":{"comments":{}}}}})"), "a",
       StateOutcome::kNoteMissing, ""},
      {"note not an object", Page(R"({"note":{"noteDetailMap":{"a":{"note":[1]}}}})"), "a",
       StateOutcome::kNoteMissing, ""},
      {"no note member", Page(R"({"feed":{}})"), "a", StateOutcome::kNoteMissing, ""},
      {"state not an object", Page("[1,2]"), "a", StateOutcome::kNoteMissing, ""},
      // A note map elsewhere in the state is no note of this page.
      {"feed decoy",
       Page(R"({"feed":{"note":{"noteDetailMap":{"a":{"note":{}}},"currentNoteId":"a"}},)"
            R"("note":{"noteDetailMap":{}}})"),
       "a", StateOutcome::kNoteMissing, ""},
      {"decoy inside an array",
       Page(R"({"note":{"x":[{"noteDetailMap":{"a":{"note":{}}}}],"noteDetailMap":{}}})"), "a",
       StateOutcome::kNoteMissing, ""},
      // A repeated "note" member replaces the first, as a JSON reader's last-wins does.
      {"repeated note member",
       Page(R"({"note":{"noteDetailMap":{"a":{"note":{}}}},"note":{"noteDetailMap":{}}})"), "a",
       StateOutcome::kNoteMissing, ""},
      // No state: none, broken, cut.
      {"no script", "<html><body>hello</body></html>", "a", StateOutcome::kNoState, ""},
      {"broken json", Page(R"({"note":{"noteDetailMap":{"a":{"note":{}}},})"), "a",
       StateOutcome::kNoState, ""},
      {"cut", Page(MapState("a", {"a"})).substr(0, 120), "a", StateOutcome::kNoState, ""},
      {"trailing text", Page(MapState("a", {"a"}) + " x"), "a", StateOutcome::kNoState, ""},
      {"broken utf-8",
       Page(R"({"note":{"noteDetailMap":{"a":{"note":{"title":"x)"
            "\xC3\x28"
            R"("}}}}})"),
       "a", StateOutcome::kNoState, ""},
      {"number too big", Page(R"({"note":{"noteDetailMap":{"a":{"note":{"n":1e999}}}}})"), "a",
       StateOutcome::kNoState, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const NoteState state = ReadNoteState(row.page, row.addressNoteId);
    EXPECT_STREQ(OutcomeName(state.outcome), OutcomeName(row.outcome));
    EXPECT_EQ(state.noteId, row.noteId);
    // Only rows whose page has titles are checked; there MapState set each title to the note's id.
    if (state.outcome == StateOutcome::kNote && row.page.find("\"title\"") != std::string::npos) {
      EXPECT_EQ(state.words.title.value_or(""), row.noteId);
    }
  }
}

// Like OutcomeName, gives EXPECT_STREQ readable names for MissingReason values.
const char* ReasonName(MissingReason reason) {
  switch (reason) {
    case MissingReason::kNone:
      return "none";
    case MissingReason::kSiteFailure:
      return "site failure";
    case MissingReason::kEmptyNote:
      return "empty note";
    case MissingReason::kNotInState:
      return "not in state";
  }
  return "?";
}

// The note stores of both page shapes, the site's failures and the entries a failure page holds.
TEST(ReadNoteStateTest, ShapesAndFailures) {
  constexpr auto kNote = StateOutcome::kNote;
  constexpr auto kMissing = StateOutcome::kNoteMissing;
  constexpr auto kDesktop = StateShape::kDesktop;
  constexpr auto kMobile = StateShape::kMobile;
  const std::string full = R"({"type":"normal","title":"t"})";
  const std::string mobileNote = R"({"noteId":"m","type":"normal","title":"t"})";
  // Builds a serverRequestInfo member. The code is spliced in raw, so a row can give a number, a
  // float or a quoted string.
  const auto server = [](const std::string& state, const std::string& code) {
    return R"("serverRequestInfo":{"state":")" + state + R"(","errorCode":)" + code + "}";
  };
  // Builds the mobile store: the note under noteData.data.noteData and the xsec_token in
  // routeQuery. more adds members beside them, such as the mobile page's own serverRequestInfo.
  const auto mobile = [](const std::string& note, const std::string& more = "") {
    return R"("noteData":{"data":{"noteData":)" + note + R"(},"routeQuery":{"xsec_token":"T"})" +
           more + "}";
  };
  // In these rows, a pairs map takes entries whose first element is a string key and ignores
  // elements after the value. The id "undefined" never names a note, and reaching it gives
  // kEmptyNote. "fail" or a listed code wins over a full note, while an unlisted code is kept
  // without hiding the note. A whole float code reads as an integer and a quoted one is ignored.
  // The mobile store is used only when the desktop store holds neither a note nor a failure.
  const struct {
    const char* name;
    std::string state;
    std::string addressNoteId;
    StateOutcome outcome;
    MissingReason reason;
    StateShape shape;
    std::string noteId;
    std::optional<std::int64_t> errorCode;
  } rows[] = {
      // The map as a Map: an array of [key, value] pairs.
      {"pairs, current",
       R"({"note":{"noteDetailMap":[["a",{"note":)" + full + R"(}],["b",{"note":)" + full +
           R"(}]],"currentNoteId":"b"}})",
       "", kNote, MissingReason::kNone, kDesktop, "b", std::nullopt},
      {"pairs, only entry", R"({"note":{"noteDetailMap":[["a",{"note":)" + full + "}]]}}", "",
       kNote, MissingReason::kNone, kDesktop, "a", std::nullopt},
      {"pairs, more elements", R"({"note":{"noteDetailMap":[["a",{"note":)" + full + "},5]]}}", "a",
       kNote, MissingReason::kNone, kDesktop, "a", std::nullopt},
      {"pairs, key no string",
       R"({"note":{"noteDetailMap":[[1,{"note":)" + full + R"(}],[{"a":1},{"note":)" + full +
           "}]]}}",
       "1", kMissing, MissingReason::kNotInState, kDesktop, "", std::nullopt},
      {"pairs, entry first", R"({"note":{"noteDetailMap":[[{"note":)" + full + R"(},"a"]]}})", "a",
       kMissing, MissingReason::kNotInState, kDesktop, "", std::nullopt},
      {"pairs, not arrays", R"({"note":{"noteDetailMap":["a",{"note":)" + full + "}]}}", "a",
       kMissing, MissingReason::kNotInState, kDesktop, "", std::nullopt},
      // "undefined" is no note's id.
      {"only entry undefined",
       R"({"note":{"noteDetailMap":{"undefined":{"note":{}}},"currentNoteId":undefined,)"
       R"("noteIds":["undefined"]}})",
       "", kMissing, MissingReason::kEmptyNote, kDesktop, "", std::nullopt},
      {"only entry undefined, address id",
       R"({"note":{"noteDetailMap":{"undefined":{"note":{}}},"currentNoteId":undefined}})",
       "6757c3e4000000000303b4c5", kMissing, MissingReason::kEmptyNote, kDesktop, "", std::nullopt},
      {"undefined entry holding a note",
       R"({"note":{"noteDetailMap":{"undefined":{"note":)" + full + "}}}}", "", kMissing,
       MissingReason::kEmptyNote, kDesktop, "", std::nullopt},
      {"current the word undefined",
       R"({"note":{"noteDetailMap":{"undefined":{"note":{}},"a":{"note":)" + full +
           R"(}},"currentNoteId":"undefined"}})",
       "", kNote, MissingReason::kNone, kDesktop, "a", std::nullopt},
      // An empty note is a missing one.
      {"empty note",
       R"({"note":{"noteDetailMap":{"a":{"note":{}}},"currentNoteId":"a",)" +
           server("success", "0") + "}}",
       "", kMissing, MissingReason::kEmptyNote, kDesktop, "", 0},
      {"no entry for the id", R"({"note":{"noteDetailMap":{"a":{"note":)" + full + "}}}}", "b",
       kMissing, MissingReason::kNotInState, kDesktop, "", std::nullopt},
      // The site's own word: "fail", or a code it names, whatever the map holds.
      {"fail, -510001",
       R"({"note":{"noteDetailMap":{"a":{"note":{}}},"currentNoteId":"a",)" +
           server("fail", "-510001") + "}}",
       "a", kMissing, MissingReason::kSiteFailure, kDesktop, "", -510001},
      {"-510000 beside a full note",
       R"({"note":{"noteDetailMap":{"a":{"note":)" + full + R"(}},"currentNoteId":"a",)" +
           server("success", "-510000") + "}}",
       "a", kMissing, MissingReason::kSiteFailure, kDesktop, "", -510000},
      {"300031", R"({"note":{"noteDetailMap":{},)" + server("success", "300031") + "}}", "a",
       kMissing, MissingReason::kSiteFailure, kDesktop, "", 300031},
      {"a code the site does not name is kept",
       R"({"note":{"noteDetailMap":{"a":{"note":)" + full + "}}," + server("success", "12345") +
           "}}",
       "a", kNote, MissingReason::kNone, kDesktop, "a", 12345},
      {"code as a whole float",
       R"({"note":{"noteDetailMap":{},)" + server("success", "-510001.0") + "}}", "a", kMissing,
       MissingReason::kSiteFailure, kDesktop, "", -510001},
      {"code of another type",
       R"({"note":{"noteDetailMap":{"a":{"note":)" + full + R"(}},)" +
           server("success", "\"-510001\"") + "}}",
       "a", kNote, MissingReason::kNone, kDesktop, "a", std::nullopt},
      // The mobile page's note.
      {"mobile", "{" + mobile(mobileNote) + "}", "", kNote, MissingReason::kNone, kMobile, "m",
       std::nullopt},
      {"mobile, id from the address", "{" + mobile(full) + "}", "6790d4f5000000001c05c5d7", kNote,
       MissingReason::kNone, kMobile, "6790d4f5000000001c05c5d7", std::nullopt},
      {"mobile, no id at all", "{" + mobile(full) + "}", "", kMissing, MissingReason::kNotInState,
       kMobile, "", std::nullopt},
      {"mobile, empty note", "{" + mobile("{}") + "}", "m", kMissing, MissingReason::kEmptyNote,
       kMobile, "", std::nullopt},
      {"mobile, note undefined", "{" + mobile("undefined") + "}", "m", kMissing,
       MissingReason::kEmptyNote, kMobile, "", std::nullopt},
      {"mobile, its own failure", "{" + mobile(mobileNote, "," + server("fail", "-510001")) + "}",
       "m", kMissing, MissingReason::kSiteFailure, kMobile, "", -510001},
      {"mobile beside an empty desktop store",
       R"({"note":{"noteDetailMap":{}},)" + mobile(mobileNote) + "}", "", kNote,
       MissingReason::kNone, kMobile, "m", std::nullopt},
      {"desktop note first",
       R"({"note":{"noteDetailMap":{"a":{"note":)" + full + "}}}," + mobile(mobileNote) + "}", "a",
       kNote, MissingReason::kNone, kDesktop, "a", std::nullopt},
      {"desktop failure first",
       R"({"note":{"noteDetailMap":{},)" + server("fail", "-510001") + "}," + mobile(mobileNote) +
           "}",
       "", kMissing, MissingReason::kSiteFailure, kDesktop, "", -510001},
      {"mobile store elsewhere is no note",
       R"({"feed":{"noteData":{"data":{"noteData":)" + mobileNote + "}}}}", "m", kMissing,
       MissingReason::kNotInState, kDesktop, "", std::nullopt},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const NoteState state = ReadNoteState(Page(row.state), row.addressNoteId);
    EXPECT_STREQ(OutcomeName(state.outcome), OutcomeName(row.outcome));
    EXPECT_STREQ(ReasonName(state.missingReason), ReasonName(row.reason));
    EXPECT_EQ(state.shape, row.shape);
    EXPECT_EQ(state.noteId, row.noteId);
    EXPECT_EQ(state.siteErrorCode, row.errorCode);
    // Only a found note has words and a token. The token comes from routeQuery on the mobile shape
    // and stays empty on the desktop rows, and a missing note never carries pictures.
    if (state.outcome == StateOutcome::kNote) {
      EXPECT_EQ(state.words.title, "t");
      EXPECT_EQ(state.xsecToken, row.shape == kMobile ? "T" : "");
    } else {
      EXPECT_TRUE(state.pictures.empty());
    }
  }
}

TEST(ReadNoteStateTest, PictureNoteFixture) {
  const std::string page = ReadFixture("picture-note.html");
  ASSERT_FALSE(page.empty());
  // Read with no address id, so the page's own state names the note.
  const NoteState state = ReadNoteState(page, "");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  EXPECT_EQ(state.noteId, kPictureNoteId);
  EXPECT_EQ(state.type, "normal");
  EXPECT_EQ(state.words.title, "周末的猫 🐱");
  EXPECT_FALSE(state.hasVideo);
  ASSERT_EQ(state.pictures.size(), 3u);  // the feed's cover is no picture of this note

  // Display addresses stay on plain http as the page gives them, with the dft address before the
  // prv one.
  const std::string cdn = "http://sns-webpic-qc.xhscdn.com/202612121200/";
  const struct {
    Strings display;
    bool livePhoto;
    Strings motion;
    std::string original;
  } expected[] = {
      {{cdn + "0f1e2d3c4b5a69788796a5b4c3d2e1f0/notes_pre_post/"
              "1040g3k831pic0000001g5o0aaaaaaaaaaaaaaa1!nd_dft_wlteh_webp_3",
        cdn + "1f1e2d3c4b5a69788796a5b4c3d2e1f0/notes_pre_post/"
              "1040g3k831pic0000001g5o0aaaaaaaaaaaaaaa1!nd_prv_wlteh_webp_3"},
       false,
       {},
       "https://ci.xiaohongshu.com/notes_pre_post/1040g3k831pic0000001g5o0aaaaaaaaaaaaaaa1"},
      {{cdn + "2f1e2d3c4b5a69788796a5b4c3d2e1f0/note_pre_post_uhdr/"
              "1040g3r831pic0000002g5o0aaaaaaaaaaaaaaa2!nd_dft_wlteh_webp_3",
        cdn + "3f1e2d3c4b5a69788796a5b4c3d2e1f0/note_pre_post_uhdr/"
              "1040g3r831pic0000002g5o0aaaaaaaaaaaaaaa2!nd_prv_wlteh_webp_3"},
       true,
       {"http://sns-video-alos.xhscdn.com/stream/1/10/19/"
        "01e000000000000000000000000000aa02_19.mp4?sign=0123456789abcdef0123456789abcdef&t="
        "6a24b010",
        "http://sns-bak-v8.xhscdn.com/stream/1/10/19/01e000000000000000000000000000aa02_19.mp4"},
       "https://ci.xiaohongshu.com/note_pre_post_uhdr/1040g3r831pic0000002g5o0aaaaaaaaaaaaaaa2"},
      {{cdn + "4f1e2d3c4b5a69788796a5b4c3d2e1f0/notes_pre_post/"
              "1040g3k831pic0000003g5o0aaaaaaaaaaaaaaa3!nd_dft_wlteh_webp_3",
        cdn + "5f1e2d3c4b5a69788796a5b4c3d2e1f0/notes_pre_post/"
              "1040g3k831pic0000003g5o0aaaaaaaaaaaaaaa3!nd_prv_wlteh_webp_3"},
       false,
       {},
       "https://ci.xiaohongshu.com/notes_pre_post/1040g3k831pic0000003g5o0aaaaaaaaaaaaaaa3"},
  };
  // Each original is derived from the first display address alone. The leading hash folder and the
  // '!' suffix are dropped, leaving the token path under ci.xiaohongshu.com over https.
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const NotePicture& picture = state.pictures[i];
    EXPECT_EQ(picture.displayAddresses, expected[i].display);
    EXPECT_EQ(picture.livePhoto, expected[i].livePhoto);
    EXPECT_EQ(picture.motionAddresses, expected[i].motion);
    EXPECT_EQ(OriginalPictureAddress(picture.displayAddresses.front()), expected[i].original);
  }

  // The address's id does not override the page's own.
  EXPECT_EQ(ReadNoteState(page, "65aa0000000000000b00d0c1").noteId, kPictureNoteId);

  // A count keeps the page's shown text, and has an exact value only when that text is a plain
  // number, so the likes' shown text has none.
  const NoteWords& words = state.words;
  EXPECT_EQ(words.description,
            "路径 a/b、引号 \"x\"、</b> 和 undefined 这个词都只是文字 #猫[话题]#");
  EXPECT_EQ(words.tags, Strings{"猫"});
  EXPECT_EQ(words.authorNickname, "小桔子");
  EXPECT_EQ(words.authorUserId, "5f0000000000000001c0ffee");
  EXPECT_EQ(words.publishTimeMs, 1765540000000);
  EXPECT_EQ(words.lastUpdateTimeMs, 1765540000000);
  EXPECT_EQ(words.ipLocation, "上海");
  ASSERT_TRUE(words.likes && words.collects && words.comments && words.shares);
  EXPECT_EQ(words.likes->shown, "1.2万");
  EXPECT_EQ(words.likes->exact, std::nullopt);
  EXPECT_EQ(words.collects->exact, 3456);
  EXPECT_EQ(words.comments->exact, 78);
  EXPECT_EQ(words.shares->exact, 9);
  EXPECT_EQ(state.xsecToken, "ABz0synthetic0token0for0tests0only0000000000=");
  EXPECT_EQ(state.requestState, "success");
  EXPECT_EQ(state.siteErrorCode, 0);
}

TEST(ReadNoteStateTest, VideoNoteFixture) {
  const std::string page = ReadFixture("video-note.html");
  ASSERT_FALSE(page.empty());
  // Here the address id matches the page's note, and the reader keeps it.
  const NoteState state = ReadNoteState(page, "6757b2d3000000001e01a2b3");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  EXPECT_EQ(state.noteId, "6757b2d3000000001e01a2b3");
  EXPECT_EQ(state.type, "video");
  EXPECT_EQ(state.words.title, "十秒的海");
  ASSERT_EQ(state.pictures.size(), 1u);  // the cover
  EXPECT_FALSE(state.pictures[0].livePhoto);
  EXPECT_TRUE(state.hasVideo);
  // The original address puts the key under the sns-video-bd host over https.
  EXPECT_EQ(state.video.originVideoKey, "pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5");
  EXPECT_EQ(OriginalVideoAddress(state.video.originVideoKey),
            "https://sns-video-bd.xhscdn.com/pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5");
  const Strings streams = {
      "http://sns-video-bd.xhscdn.com/stream/79/110/258/"
      "01e0000000000000000000000000000bb01_258.mp4",
      "http://sns-bak-v1.xhscdn.com/stream/79/110/258/01e0000000000000000000000000000bb01_258.mp4",
      "http://sns-video-bd.xhscdn.com/stream/79/110/259/"
      "01e0000000000000000000000000000bb01_259.mp4",
  };
  // Stream 258's master comes before its backup, then stream 259 follows.
  EXPECT_EQ(state.video.streamAddresses, streams);
}

// A late-2026 picture note: folders spectrum/ and notes_uhdr/ and a bare token, the second
// picture live, a still's stream {}.
TEST(ReadNoteStateTest, PictureNote2026Fixture) {
  const std::string page = ReadFixture("picture-note-2026.html");
  ASSERT_FALSE(page.empty());
  const NoteState state = ReadNoteState(page, "6790a1c2000000001a03f4e6");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  EXPECT_EQ(state.shape, StateShape::kDesktop);
  EXPECT_EQ(state.noteId, "6790a1c2000000001a03f4e6");
  EXPECT_EQ(state.type, "normal");
  EXPECT_FALSE(state.hasVideo);
  ASSERT_EQ(state.pictures.size(), 3u);  // the feed's spectrum/ cover is another note's

  const std::string cdn = "http://sns-webpic-qc.xhscdn.com/202612301200/";
  // One stream path, shared by the live picture's master and both backups, which differ only in
  // host.
  const std::string stream = "/stream/1/110/259/01e0000000000000000000000000000cc02_259.mp4";
  const struct {
    std::string dft;
    std::string prv;
    Strings motion;
    std::string original;
  } expected[] = {
      {"8a1e2d3c4b5a69788796a5b4c3d2e1f0/spectrum/1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1",
       "8b1e2d3c4b5a69788796a5b4c3d2e1f0/spectrum/1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1",
       {},
       "https://ci.xiaohongshu.com/spectrum/1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1"},
      {"9a1e2d3c4b5a69788796a5b4c3d2e1f0/notes_uhdr/1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2",
       "9b1e2d3c4b5a69788796a5b4c3d2e1f0/notes_uhdr/1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2",
       {"http://sns-video-hw.xhscdn.com" + stream +
            "?sign=fedcba9876543210fedcba9876543210&t=6a5e0000",
        "http://sns-bak-v6.xhscdn.com" + stream, "http://sns-bak-v1.xhscdn.com" + stream},
       "https://ci.xiaohongshu.com/notes_uhdr/1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2"},
      {"aa1e2d3c4b5a69788796a5b4c3d2e1f0/1040g2sg31bare0000003g5o0aaaaaaaaaaaaaaa3",
       "ab1e2d3c4b5a69788796a5b4c3d2e1f0/1040g2sg31bare0000003g5o0aaaaaaaaaaaaaaa3",
       {},
       "https://ci.xiaohongshu.com/1040g2sg31bare0000003g5o0aaaaaaaaaaaaaaa3"},
  };
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    const NotePicture& picture = state.pictures[i];
    // Each picture shows its dft and then its prv address, each under its own hash folder. A bare
    // token with no folder still gives an original directly under the host.
    EXPECT_EQ(picture.displayAddresses, (Strings{cdn + expected[i].dft + "!nd_dft_wlteh_webp_3",
                                                 cdn + expected[i].prv + "!nd_prv_wlteh_webp_3"}));
    // A picture is live exactly when motion addresses are expected, so a still's empty stream {}
    // gives none.
    EXPECT_EQ(picture.livePhoto, !expected[i].motion.empty());
    EXPECT_EQ(picture.motionAddresses, expected[i].motion);
    EXPECT_EQ(OriginalPictureAddress(picture.displayAddresses.front()), expected[i].original);
  }

  const NoteWords& words = state.words;
  EXPECT_EQ(words.title, "雪后的湖 ❄️");
  EXPECT_EQ(words.description, "清晨六点的湖面 #冬天[话题]# #摄影[话题]#\n第二张是实况");
  EXPECT_EQ(words.tags, (Strings{"冬天", "摄影"}));
  EXPECT_EQ(words.authorNickname, "北方的鹿");
  EXPECT_EQ(words.authorUserId, "5f0000000000000002c0ffee");
  EXPECT_EQ(words.publishTimeMs, 1798560000000);
  EXPECT_EQ(words.lastUpdateTimeMs, 1798563600000);
  EXPECT_EQ(words.ipLocation, "吉林");
  ASSERT_TRUE(words.likes && words.collects && words.comments && words.shares);
  EXPECT_EQ(words.likes->shown, "1.2万");
  EXPECT_EQ(words.likes->exact, std::nullopt);
  EXPECT_EQ(words.collects->shown, "3456");
  EXPECT_EQ(words.collects->exact, 3456);
  EXPECT_EQ(words.comments->exact, 78);
  EXPECT_EQ(words.shares->shown, "9");  // a number on the page
  EXPECT_EQ(words.shares->exact, 9);
  EXPECT_EQ(state.xsecToken, "ABz2synthetic0token0for0tests0only0000000000=");
}

// A new video note: no originVideoKey; h264, h265, av1 and h266 streams of several heights and
// bitrates. The page's order is kept in `streams`; the addresses come best first.
TEST(ReadNoteStateTest, VideoNote2026Fixture) {
  const std::string page = ReadFixture("video-note-2026.html");
  ASSERT_FALSE(page.empty());
  const NoteState state = ReadNoteState(page, "");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  EXPECT_EQ(state.noteId, "6790b2d3000000001e02a2b4");
  EXPECT_EQ(state.type, "video");
  EXPECT_TRUE(state.hasVideo);
  // With no originVideoKey, VideoAddressesToTry below lists only stream addresses.
  EXPECT_TRUE(state.video.originVideoKey.empty());
  ASSERT_EQ(state.pictures.size(), 1u);  // the cover

  const struct {
    VideoCodec codec;
    int number;
    std::int64_t width, height, bitrate, size;
  } expected[] = {
      {VideoCodec::kH264, 258, 1920, 1080, 1800000, 2700000},
      {VideoCodec::kH264, 114, 1280, 720, 1500000, 2250000},
      {VideoCodec::kH264, 259, 1920, 1080, 2000000, 3000000},
      {VideoCodec::kH265, 359, 1920, 1080, 1200000, 1800000},
      {VideoCodec::kH265, 360, 2560, 1440, 1800000, 2700000},
      {VideoCodec::kAv1, 459, 1920, 1080, 900000, 1350000},
      {VideoCodec::kH266, 559, 3840, 2160, 2500000, 3750000},
  };
  // Rebuilds each stream's path from its number, height and bitrate, as the checks below expect
  // it.
  const auto path = [](int number, std::int64_t height, std::int64_t bitrate) {
    return "/stream/79/110/" + std::to_string(number) + "/01e0000000000000000000000000000dd03_" +
           std::to_string(number) + "_" + std::to_string(height) + "_" + std::to_string(bitrate) +
           ".mp4";
  };
  // streams keeps the page's order, while streamAddresses is sorted.
  ASSERT_EQ(state.video.streams.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const VideoStream& stream = state.video.streams[i];
    const auto& e = expected[i];
    EXPECT_EQ(stream.codec, e.codec);
    EXPECT_EQ(stream.width, e.width);
    EXPECT_EQ(stream.height, e.height);
    EXPECT_EQ(stream.videoBitrate, e.bitrate);  // not avgBitrate
    EXPECT_EQ(stream.size, e.size);
    const std::string p = path(e.number, e.height, e.bitrate);
    EXPECT_EQ(stream.masterUrl, "http://sns-video-hw.xhscdn.com" + p +
                                    "?sign=0123456789abcdef0123456789abcdef&t=6a5e0000");
    EXPECT_EQ(stream.backupUrls,
              (Strings{"http://sns-bak-v1.xhscdn.com" + p, "http://sns-bak-v6.xhscdn.com" + p}));
  }

  // Best first: 2160 h266, 1440 h265, at 1080 h264 (2 Mbit/s before 1.8) then h265 and av1,
  // then 720 h264. With h264 preferred: the three h264 first, then the others best first.
  const auto addresses = [&](std::initializer_list<size_t> order) {
    // Flattens the streams at the given indexes, master then backups, the same shape AddStreams
    // produces.
    Strings list;
    for (const size_t i : order) {
      list.push_back(state.video.streams[i].masterUrl);
      for (const std::string& backup : state.video.streams[i].backupUrls) list.push_back(backup);
    }
    return list;
  };
  // streamAddresses matches the best-first list, which VideoAddressesToTry also gives when there
  // is no original key.
  EXPECT_EQ(state.video.streamAddresses, addresses({6, 4, 2, 0, 3, 5, 1}));
  EXPECT_EQ(VideoAddressesToTry(state.video, StreamPreference::kBestFirst),
            addresses({6, 4, 2, 0, 3, 5, 1}));
  // Preferring H.264 moves indexes 2, 0 and 1 to the front, still by height then bitrate among
  // themselves. The rest keep their best-first order.
  EXPECT_EQ(VideoAddressesToTry(state.video, StreamPreference::kH264First),
            addresses({2, 0, 1, 6, 4, 3, 5}));

  const NoteWords& words = state.words;
  EXPECT_EQ(words.title, std::nullopt);  // "" on the page
  EXPECT_EQ(words.description, "晚潮");
  EXPECT_TRUE(words.tags.empty());
  EXPECT_EQ(words.authorNickname, "海边的人");
  EXPECT_EQ(words.ipLocation, std::nullopt);  // not on the page
  ASSERT_TRUE(words.likes && words.collects && words.comments && words.shares);
  EXPECT_EQ(words.likes->shown, "15");
  EXPECT_EQ(words.likes->exact, 15);
  EXPECT_EQ(words.comments->exact, 0);
  EXPECT_EQ(words.shares->exact, 1);  // a string of digits
}

// The old video note keeps its original first, then its streams best first.
TEST(ReadNoteStateTest, VideoNoteFixtureAddressesToTry) {
  // Both preferences below give the same list: the original first, then the streams.
  const NoteState state = ReadNoteState(ReadFixture("video-note.html"), "");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  const std::string host = "http://sns-video-bd.xhscdn.com/stream/79/110/";
  const Strings expected = {
      "https://sns-video-bd.xhscdn.com/pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5",
      host + "258/01e0000000000000000000000000000bb01_258.mp4",
      "http://sns-bak-v1.xhscdn.com/stream/79/110/258/01e0000000000000000000000000000bb01_258.mp4",
      host + "259/01e0000000000000000000000000000bb01_259.mp4",
  };
  for (const StreamPreference preference :
       {StreamPreference::kBestFirst, StreamPreference::kH264First}) {
    SCOPED_TRACE(static_cast<int>(preference));
    EXPECT_EQ(VideoAddressesToTry(state.video, preference), expected);
  }
  // Values missing from the page stay nullopt rather than taking a default.
  EXPECT_EQ(state.words.lastUpdateTimeMs, std::nullopt);
  EXPECT_EQ(state.words.likes, std::nullopt);  // no interactInfo
}

// The failure pages: the site's "fail" with -510001, and a not-found page whose only entry is
// "undefined".
TEST(ReadNoteStateTest, FailurePageFixtures) {
  // The failure fixtures are read with and without an address id, and the reason, code and request
  // state do not depend on it.
  const struct {
    const char* file;
    std::string addressNoteId;
    MissingReason reason;
    std::optional<std::int64_t> errorCode;
    std::string requestState;
  } rows[] = {
      {"failure-note.html", "6790c3e4000000000304b4c6", MissingReason::kSiteFailure, -510001,
       "fail"},
      {"failure-note.html", "", MissingReason::kSiteFailure, -510001, "fail"},
      {"missing-note.html", "6757c3e4000000000303b4c5", MissingReason::kSiteFailure, -510001,
       "fail"},
      {"not-found-note.html", "6790c3e4000000000304b4c6", MissingReason::kEmptyNote, 0, "success"},
      {"not-found-note.html", "", MissingReason::kEmptyNote, 0, "success"},
      {"generic-page.html", "6790c3e4000000000304b4c6", MissingReason::kNotInState, 0, "success"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.addressNoteId);
    const std::string page = ReadFixture(row.file);
    ASSERT_FALSE(page.empty());
    const NoteState state = ReadNoteState(page, row.addressNoteId);
    EXPECT_EQ(state.outcome, StateOutcome::kNoteMissing);
    EXPECT_STREQ(ReasonName(state.missingReason), ReasonName(row.reason));
    EXPECT_EQ(state.siteErrorCode, row.errorCode);
    EXPECT_EQ(state.requestState, row.requestState);
    // A missing note keeps no id, pictures or title, whatever the page held.
    EXPECT_TRUE(state.noteId.empty());
    EXPECT_TRUE(state.pictures.empty());
    EXPECT_EQ(state.words.title, std::nullopt);
  }
}

// The mobile page: pictures with url and H5 scenes, a live clip without a livePhoto member, the
// token in routeQuery, the author's nickName.
TEST(ReadNoteStateTest, MobileNoteFixture) {
  const std::string page = ReadFixture("mobile-note.html");
  ASSERT_FALSE(page.empty());
  // Read with no address id; the mobile store names its note itself.
  const NoteState state = ReadNoteState(page, "");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  EXPECT_EQ(state.shape, StateShape::kMobile);
  EXPECT_EQ(state.noteId, "6790d4f5000000001c05c5d7");
  EXPECT_EQ(state.type, "normal");
  EXPECT_EQ(state.xsecToken, "ABz4synthetic0token0for0tests0only0000000000=");
  EXPECT_FALSE(state.hasVideo);
  ASSERT_EQ(state.pictures.size(), 2u);
  const std::string cdn = "http://sns-webpic-qc.xhscdn.com/202612301200/";
  const std::string token1 = "notes_pre_post/1040g3k831h5pic000001g5o0aaaaaaaaaaaaaaa7";
  const std::string token2 = "spectrum/1040g3k831h5pic000002g5o0aaaaaaaaaaaaaaa8";
  // Each scene's address is kept whole, suffix included. Only the original address drops the hash
  // folder and the suffix.
  EXPECT_EQ(state.pictures[0].displayAddresses,
            (Strings{cdn + "e0e1e2e3e4e5e6e7e8e9eaebecedeed/" + token1 + "!h5_1080jpg",
                     cdn + "e0e1e2e3e4e5e6e7e8e9eaebecedeep/" + token1 + "!h5_150jpg"}));
  EXPECT_FALSE(state.pictures[0].livePhoto);
  EXPECT_TRUE(state.pictures[0].motionAddresses.empty());
  EXPECT_EQ(OriginalPictureAddress(state.pictures[1].displayAddresses.front()),
            "https://ci.xiaohongshu.com/" + token2);
  // The second picture has motion, and the mobile page gives no livePhoto member, so it counts as
  // live.
  EXPECT_TRUE(state.pictures[1].livePhoto);
  const std::string clip = "/stream/1/110/259/01e0000000000000000000000000000ee04_259.mp4";
  EXPECT_EQ(state.pictures[1].motionAddresses,
            (Strings{"http://sns-video-hw.xhscdn.com" + clip +
                         "?sign=00112233445566778899aabbccddeeff&t=6a5e0000",
                     "http://sns-bak-v6.xhscdn.com" + clip}));

  const NoteWords& words = state.words;
  EXPECT_EQ(words.title, "手机里的花");
  EXPECT_EQ(words.description, "路边的花 #春天[话题]#");
  EXPECT_EQ(words.tags, Strings{"春天"});
  EXPECT_EQ(words.authorNickname, "采花的人");
  EXPECT_EQ(words.authorUserId, "5f0000000000000004c0ffee");
  EXPECT_EQ(words.publishTimeMs, 1798580000000);
  EXPECT_EQ(words.ipLocation, "云南");
  ASSERT_TRUE(words.shares);
  EXPECT_EQ(words.shares->exact, 0);
}

// A state with Map values (the note map among them) and raw control characters in its strings.
TEST(ReadNoteStateTest, MapAndControlCharacterFixture) {
  const std::string page = ReadFixture("map-control-note.html");
  ASSERT_FALSE(page.empty());
  const NoteState state = ReadNoteState(page, "");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  EXPECT_EQ(state.noteId, "6790e506000000001d06d6e8");
  // Raw tab, newline, carriage return and other control bytes in the page's strings come back as
  // the same bytes after escaping and parsing.
  EXPECT_EQ(state.words.title, "tab\there");
  EXPECT_EQ(state.words.description, "第一行\n第二行\r\n\x01结束");
  EXPECT_EQ(state.words.authorNickname, "换行\x0b的人");
  ASSERT_EQ(state.pictures.size(), 1u);
  EXPECT_EQ(OriginalPictureAddress(state.pictures[0].displayAddresses.front()),
            "https://ci.xiaohongshu.com/notes_pre_post/1040g3k831mapctl00001g5o0aaaaaaaaaaaaaaa9");
  // The address's id finds the same entry of the Map.
  EXPECT_EQ(ReadNoteState(page, "6790e506000000001d06d6e8").outcome, StateOutcome::kNote);
}

TEST(ReadNoteStateTest, MissingNoteFixture) {
  const std::string page = ReadFixture("missing-note.html");
  ASSERT_FALSE(page.empty());
  const NoteState state = ReadNoteState(page, "6757c3e4000000000303b4c5");
  // Matches the FailurePageFixtures row for this file and id.
  EXPECT_EQ(state.outcome, StateOutcome::kNoteMissing);
  EXPECT_TRUE(state.noteId.empty());
  EXPECT_TRUE(state.pictures.empty());
}

// Wraps one note as both the current and the only entry "a" of a desktop map, so the row's note is
// the one chosen.
std::string OneNote(const std::string& note) {
  return Page(R"({"note":{"currentNoteId":"a","noteDetailMap":{"a":{"note":)" + note + "}}}}");
}

TEST(ReadNoteStateTest, PictureAndVideoMembers) {
  // Each row gives the expected display and motion addresses per picture, the stream addresses and
  // the original key. livePhoto and hasVideo are checked as derived from those.
  const struct {
    const char* name;
    std::string note;
    std::vector<Strings> display;
    std::vector<Strings> motion;
    Strings streams;
    std::string videoKey;
  } rows[] = {
      // Display addresses: urlDefault, WB_DFT, urlPre, url; empty ones and repeats left out.
      {"order",
       R"({"imageList":[{"url":"u","urlPre":"p","infoList":[{"imageScene":"WB_PRV","url":"v"},)"
       R"({"imageScene":"WB_DFT","url":"d"},{"imageScene":"WB_DFT","url":"d2"}],"urlDefault":"a"}]})",
       {{"a", "d", "p", "u"}},
       {{}},
       {},
       ""},
      {"empty and repeated",
       R"({"imageList":[{"urlDefault":"","infoList":[{"imageScene":"WB_DFT","url":"p"}],)"
       R"("urlPre":"p","url":""}]})",
       {{"p"}},
       {{}},
       {},
       ""},
      {"escapes decoded",
       R"({"imageList":[{"urlDefault":"http:\u002F\u002Fh\u002Fa\u0021b"}]})",
       {{"http://h/a!b"}},
       {{}},
       {},
       ""},
      // Members of other types are skipped; entries that are no object are no picture.
      {"wrong types",
       R"({"imageList":[{"urlDefault":5,"infoList":"x","urlPre":["p"],"url":null,"livePhoto":"true",)"
       R"("stream":{"h264":[{"masterUrl":"m"}]}},7,"s",null,{"infoList":[1,{"imageScene":"WB_DFT",)"
       R"("url":{"x":1}},{"imageScene":"WB_DFT","url":"d"}]}]})",
       {{}, {"d"}},
       {{}, {}},
       {},
       ""},
      {"imageList not an array", R"({"imageList":{"0":{"urlDefault":"a"}}})", {}, {}, {}, ""},
      // The mobile page's scenes: H5_DTL after WB_DFT, H5_PRV last.
      {"mobile scenes",
       R"({"imageList":[{"url":"u","infoList":[{"imageScene":"H5_PRV","url":"p"},)"
       R"({"imageScene":"H5_DTL","url":""},{"imageScene":"H5_DTL","url":"d"}]},)"
       R"({"urlDefault":"a","urlPre":"r","infoList":[{"imageScene":"H5_DTL","url":"d"},)"
       R"({"imageScene":"WB_DFT","url":"w"},{"imageScene":"H5_PRV","url":"p"}]}]})",
       {{"d", "u", "p"}, {"a", "w", "d", "r", "p"}},
       {{}, {}},
       {},
       ""},
      // Without a livePhoto member (the mobile page) a motion makes a live photo; a livePhoto
      // of another type or false makes a still.
      {"live without the member",
       R"({"imageList":[{"url":"a","stream":{"h264":[{"masterUrl":"m","backupUrls":["b"]}]}},)"
       R"({"url":"b","stream":{"h264":[]}},{"url":"c","stream":{}},)"
       R"({"url":"d","livePhoto":null,"stream":{"h264":[{"masterUrl":"m"}]}}]})",
       {{"a"}, {"b"}, {"c"}, {"d"}},
       {{"m", "b"}, {}, {}, {}},
       {},
       ""},
      // Motion only for a live photo: masters then their backups, repeats left out.
      {"live photo",
       R"({"imageList":[{"urlDefault":"a","livePhoto":true,"stream":{"h264":[)"
       R"({"masterUrl":"m1","backupUrls":["b1","m1",""]},{"masterUrl":"m2","backupUrls":[3,"b2"]}],)"
       R"("h265":[{"masterUrl":"h265"}]}},{"urlDefault":"b","livePhoto":false,)"
       R"("stream":{"h264":[{"masterUrl":"still"}]}}]})",
       {{"a"}, {"b"}},
       {{"m1", "b1", "m2", "b2"}, {}},
       {},
       ""},
      // Video: the key; the streams of every codec, at equal height h264 first; each master
      // before its backups, repeats left out.
      {"video",
       R"({"video":{"consumer":{"originVideoKey":"k"},"media":{"stream":{"h265":[{"masterUrl":"c"}],)"
       R"("h264":[{"masterUrl":"a","backupUrls":["b","c"]}],"av1":[{"masterUrl":"z"}]}}}})",
       {},
       {},
       {"a", "b", "c", "z"},
       "k"},
      {"video of wrong types",
       R"({"video":{"consumer":{"originVideoKey":1},"media":{"stream":{"h264":{"masterUrl":"a"}}}}})",
       {},
       {},
       {},
       ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const NoteState state = ReadNoteState(OneNote(row.note), "");
    ASSERT_EQ(state.outcome, StateOutcome::kNote);
    // imageList entries that are no object make no picture, so the count can fall below the
    // array's length.
    ASSERT_EQ(state.pictures.size(), row.display.size());
    for (size_t i = 0; i < row.display.size(); ++i) {
      EXPECT_EQ(state.pictures[i].displayAddresses, row.display[i]);
      EXPECT_EQ(state.pictures[i].motionAddresses, row.motion[i]);
      // livePhoto is expected exactly when motion addresses exist.
      EXPECT_EQ(state.pictures[i].livePhoto, !row.motion[i].empty());
    }
    EXPECT_EQ(state.video.streamAddresses, row.streams);
    EXPECT_EQ(state.video.originVideoKey, row.videoKey);
    // hasVideo holds when either stream addresses or an original key were read.
    EXPECT_EQ(state.hasVideo, !row.streams.empty() || !row.videoKey.empty());
  }
}

TEST(ReadNoteStateTest, NoteWords) {
  // Builds an expected count from its shown text and its exact value.
  const auto count = [](const char* shown, std::optional<std::int64_t> exact) {
    return std::optional<NoteCount>(NoteCount{shown, exact});
  };
  // Renders a count as shown|exact, with "-" for no exact value and "absent" for no count, so
  // optional counts compare and print as text.
  const auto countText = [](const std::optional<NoteCount>& c) {
    if (!c) return std::string("absent");
    return c->shown + "|" + (c->exact ? std::to_string(*c->exact) : std::string("-"));
  };
  // Expected NoteWords are aggregate-initialised in member order: title, description, tags,
  // nickname, user id, publish time, update time and location, then the four counts. Omitted
  // trailing members stay absent. In the numbers row, 3.0 shows as "3", a nineteen-digit text
  // keeps no exact value, and 1e30 gives no count.
  const struct {
    const char* name;
    std::string note;
    NoteWords words;
  } rows[] = {
      {"nothing", R"({"type":"normal"})", {}},
      {"every word",
       R"({"title":"标题","desc":"正文 #话题[话题]#","tagList":[{"name":"a"},{"name":"b"}],)"
       R"("user":{"nickname":"n","userId":"u"},"time":1798560000000,"lastUpdateTime":1798560000001,)"
       R"("ipLocation":"上海","interactInfo":{"likedCount":"1.2万","collectedCount":"10+",)"
       R"("commentCount":"0012","shareCount":7}})",
       {"标题",
        "正文 #话题[话题]#",
        {"a", "b"},
        "n",
        "u",
        1798560000000,
        1798560000001,
        "上海",
        count("1.2万", std::nullopt),
        count("10+", std::nullopt),
        count("0012", 12),
        count("7", 7)}},
      // Empty strings and values of other types are absent, never made up.
      {"empty and wrong types",
       R"({"title":"","desc":5,"tagList":[{"name":""},{"name":3},"x",{"id":"1"}],)"
       R"("user":{"nickname":"","userId":7},"time":"1798560000000","lastUpdateTime":1.5,)"
       R"("ipLocation":null,"interactInfo":{"likedCount":"","collectedCount":null,)"
       R"("commentCount":[1],"shareCount":2.5}})",
       {}},
      {"user not an object", R"({"user":"n","interactInfo":"x","tagList":{"name":"a"}})", {}},
      // The mobile page's nickName when nickname is not there.
      {"nickName",
       R"({"user":{"nickName":"m","userId":"u"}})",
       {std::nullopt, std::nullopt, {}, "m", "u"}},
      {"nickname first",
       R"({"user":{"nickName":"m","nickname":"d"}})",
       {std::nullopt, std::nullopt, {}, "d"}},
      {"empty nickname, nickName",
       R"({"user":{"nickname":"","nickName":"m"}})",
       {std::nullopt, std::nullopt, {}, "m"}},
      // Numbers: whole floats count; counts too long for exactness keep their text.
      {"numbers",
       R"({"time":1.7985600e12,"interactInfo":{"likedCount":3.0,"collectedCount":-1,)"
       R"("commentCount":"1234567890123456789","shareCount":1e30}})",
       {std::nullopt,
        std::nullopt,
        {},
        std::nullopt,
        std::nullopt,
        1798560000000,
        std::nullopt,
        std::nullopt,
        count("3", 3),
        count("-1", -1),
        count("1234567890123456789", std::nullopt),
        std::nullopt}},
      {"tags kept in order, repeats too",
       R"({"tagList":[{"name":"b"},{"name":"a"},{"name":"b"}]})",
       {std::nullopt, std::nullopt, {"b", "a", "b"}}},
  };
  // Each member is compared on its own, so a failure names the member that differs.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const NoteState state = ReadNoteState(OneNote(row.note), "");
    ASSERT_EQ(state.outcome, StateOutcome::kNote);
    const NoteWords& words = state.words;
    const NoteWords& expected = row.words;
    EXPECT_EQ(words.title, expected.title);
    EXPECT_EQ(words.description, expected.description);
    EXPECT_EQ(words.tags, expected.tags);
    EXPECT_EQ(words.authorNickname, expected.authorNickname);
    EXPECT_EQ(words.authorUserId, expected.authorUserId);
    EXPECT_EQ(words.publishTimeMs, expected.publishTimeMs);
    EXPECT_EQ(words.lastUpdateTimeMs, expected.lastUpdateTimeMs);
    EXPECT_EQ(words.ipLocation, expected.ipLocation);
    EXPECT_EQ(countText(words.likes), countText(expected.likes));
    EXPECT_EQ(countText(words.collects), countText(expected.collects));
    EXPECT_EQ(countText(words.comments), countText(expected.comments));
    EXPECT_EQ(countText(words.shares), countText(expected.shares));
  }
}

// Hostile states: each is read in bounded time and memory without a crash.
TEST(ReadNoteStateTest, HostileStates) {
  // 100,000 nesting levels. Every row with this depth expects kNoState rather than a crash.
  const size_t kDeep = 100000;
  // Balanced brackets, so only the depth can make the state fail.
  const std::string deepArrays = std::string(kDeep, '[') + std::string(kDeep, ']');
  const std::string deepObjects = [&] {
    std::string text;
    for (size_t i = 0; i < kDeep; ++i) text += "{\"a\":";
    text += "1";
    return text + std::string(kDeep, '}');
  }();
  // Ten thousand pictures, each with an escaped address and an undefined livePhoto. Both the count
  // and the last decoded address are checked below.
  std::string manyPictures = "{\"imageList\":[";
  for (int i = 0; i < 10000; ++i) {
    if (i > 0) manyPictures += ",";
    manyPictures += "{\"urlDefault\":\"http:\\u002F\\u002Fh\\u002Ft\\u002F" + std::to_string(i) +
                    "\",\"livePhoto\":undefined}";
  }
  manyPictures += "]}";
  std::string bigFeed = R"({"feed":{"feeds":[)";
  // Grows the feed past 16 << 20 = 16,777,216 bytes, each entry holding an undefined member to
  // rewrite.
  while (bigFeed.size() < (16u << 20))
    bigFeed += R"({"a":"0123456789abcdef0123456789","b":undefined},)";
  // 200,000 backups alternate "b" and the master's own "m", closed by "z". With the master "m",
  // repeats collapse to m, b, z.
  const std::string repeatedBackups = [] {
    std::string text = R"({"video":{"media":{"stream":{"h264":[{"masterUrl":"m","backupUrls":[)";
    for (int i = 0; i < 200000; ++i) text += i % 2 ? "\"m\"," : "\"b\",";
    return text + "\"z\"]}]}}}}";
  }();

  const struct {
    const char* name;
    std::string page;
    StateOutcome outcome;
    size_t pictures;
  } rows[] = {
      {"deep arrays as the state", Page(deepArrays), StateOutcome::kNoState, 0},
      {"deep objects in the feed",
       Page(R"({"feed":)" + deepObjects + R"(,"note":{"noteDetailMap":{}}})"),
       StateOutcome::kNoState, 0},
      {"deep arrays in the note", OneNote(R"({"x":)" + deepArrays + "}"), StateOutcome::kNoState,
       0},
      {"deep, cut", Page(std::string(kDeep, '[')), StateOutcome::kNoState, 0},
      {"10,000 pictures", OneNote(manyPictures), StateOutcome::kNote, 10000},
      {"16 MiB of feed",
       Page(bigFeed + R"({}]},"note":{"noteDetailMap":{"a":{"note":{"imageList":[{}]}}}}})"),
       StateOutcome::kNote, 1},
      {"16 MiB of broken feed", Page(bigFeed + "{"), StateOutcome::kNoState, 0},
      {"repeated backups", OneNote(repeatedBackups), StateOutcome::kNote, 0},
      // A raw control byte inside a string is read as its escape: the state parses.
      {"nul bytes", Page(std::string("{\"a\":\"\0\"}", 9)), StateOutcome::kNoteMissing, 0},
      {"only the start", "window.__INITIAL_STATE__=", StateOutcome::kNoState, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Every row is read with address id "a", the id OneNote's map uses.
    const NoteState state = ReadNoteState(row.page, "a");
    EXPECT_STREQ(OutcomeName(state.outcome), OutcomeName(row.outcome));
    EXPECT_EQ(state.pictures.size(), row.pictures);
  }
  const NoteState many = ReadNoteState(OneNote(manyPictures), "");
  ASSERT_EQ(many.pictures.size(), 10000u);
  EXPECT_EQ(many.pictures[9999].displayAddresses, Strings{"http://h/t/9999"});
  const NoteState backups = ReadNoteState(OneNote(repeatedBackups), "");
  // Duplicate removal keeps the first appearance of each address.
  EXPECT_EQ(backups.video.streamAddresses, (Strings{"m", "b", "z"}));
}

// Every prefix of a real page is read without a crash: cut downloads are common.
TEST(ReadNoteStateTest, EveryCutOfThePictureNote) {
  const std::string page = ReadFixture("picture-note.html");
  const size_t start = page.find("window.__INITIAL_STATE__=");
  const size_t end = page.find("</script>", start);
  ASSERT_NE(end, std::string::npos);
  // Every length from the start of the assignment up to, but not including, the script's end must
  // fall short of a note.
  for (size_t cut = start; cut < end; ++cut) {
    const NoteState state = ReadNoteState(std::string_view(page).substr(0, cut), "");
    // The cut length is streamed into the failure message, naming the length that failed.
    ASSERT_NE(state.outcome, StateOutcome::kNote) << cut;
  }
}

}  // namespace
}  // namespace quorvane
