#include "quorvane/site/note_state.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quorvane/site/original_picture.h"

namespace quorvane {
namespace {

using Strings = std::vector<std::string>;

std::string ReadFixture(const char* name) {
  std::ifstream file(std::string(QUORVANE_NOTE_PAGES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string Page(const std::string& state) {
  return "<html><head><title>t</title></head><body><script>window.__INITIAL_STATE__=" + state +
         "</script><script src=\"x.js\"></script></body></html>";
}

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

// A state with one map entry per id, each note's title being its id.
std::string MapState(const std::string& currentNoteId, const Strings& ids,
                     const std::string& requestState = "success") {
  std::string map;
  for (const std::string& id : ids) {
    if (!map.empty()) map += ",";
    map += "\"" + id + "\":{\"note\":{\"noteId\":\"" + id + "\",\"title\":\"" + id +
           "\",\"imageList\":[]}}";
  }
  std::string state = R"({"note":{"noteDetailMap":{)" + map +
                      R"(},"serverRequestInfo":{"state":")" + requestState + "\"}";
  if (!currentNoteId.empty()) state += ",\"currentNoteId\":\"" + currentNoteId + "\"";
  return state + "}}";
}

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
           R"({"note":{"noteDetailMap":{"a":{"note":{}},"b":{"note":{}}},"currentNoteId":undefined}})"),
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
    if (state.outcome == StateOutcome::kNote && row.page.find("\"title\"") != std::string::npos) {
      EXPECT_EQ(state.title, row.noteId);
    }
  }
}

TEST(ReadNoteStateTest, PictureNoteFixture) {
  const std::string page = ReadFixture("picture-note.html");
  ASSERT_FALSE(page.empty());
  const NoteState state = ReadNoteState(page, "");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  EXPECT_EQ(state.noteId, kPictureNoteId);
  EXPECT_EQ(state.type, "normal");
  EXPECT_EQ(state.title, "周末的猫 🐱");
  EXPECT_FALSE(state.hasVideo);
  ASSERT_EQ(state.pictures.size(), 3u);  // the feed's cover is no picture of this note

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
}

TEST(ReadNoteStateTest, VideoNoteFixture) {
  const std::string page = ReadFixture("video-note.html");
  ASSERT_FALSE(page.empty());
  const NoteState state = ReadNoteState(page, "6757b2d3000000001e01a2b3");
  ASSERT_EQ(state.outcome, StateOutcome::kNote);
  EXPECT_EQ(state.noteId, "6757b2d3000000001e01a2b3");
  EXPECT_EQ(state.type, "video");
  EXPECT_EQ(state.title, "十秒的海");
  ASSERT_EQ(state.pictures.size(), 1u);  // the cover
  EXPECT_FALSE(state.pictures[0].livePhoto);
  EXPECT_TRUE(state.hasVideo);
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
  EXPECT_EQ(state.video.streamAddresses, streams);
}

TEST(ReadNoteStateTest, MissingNoteFixture) {
  const std::string page = ReadFixture("missing-note.html");
  ASSERT_FALSE(page.empty());
  const NoteState state = ReadNoteState(page, "6757c3e4000000000303b4c5");
  EXPECT_EQ(state.outcome, StateOutcome::kNoteMissing);
  EXPECT_TRUE(state.noteId.empty());
  EXPECT_TRUE(state.pictures.empty());
}

std::string OneNote(const std::string& note) {
  return Page(R"({"note":{"currentNoteId":"a","noteDetailMap":{"a":{"note":)" + note + "}}}}");
}

TEST(ReadNoteStateTest, PictureAndVideoMembers) {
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
      // Video: the key, then h264 and h265 streams.
      {"video",
       R"({"video":{"consumer":{"originVideoKey":"k"},"media":{"stream":{"h265":[{"masterUrl":"c"}],)"
       R"("h264":[{"masterUrl":"a","backupUrls":["b","c"]}],"av1":[{"masterUrl":"z"}]}}}})",
       {},
       {},
       {"a", "b", "c"},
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
    ASSERT_EQ(state.pictures.size(), row.display.size());
    for (size_t i = 0; i < row.display.size(); ++i) {
      EXPECT_EQ(state.pictures[i].displayAddresses, row.display[i]);
      EXPECT_EQ(state.pictures[i].motionAddresses, row.motion[i]);
      EXPECT_EQ(state.pictures[i].livePhoto, !row.motion[i].empty());
    }
    EXPECT_EQ(state.video.streamAddresses, row.streams);
    EXPECT_EQ(state.video.originVideoKey, row.videoKey);
    EXPECT_EQ(state.hasVideo, !row.streams.empty() || !row.videoKey.empty());
  }
}

// Hostile states: each is read in bounded time and memory without a crash.
TEST(ReadNoteStateTest, HostileStates) {
  const size_t kDeep = 100000;
  const std::string deepArrays = std::string(kDeep, '[') + std::string(kDeep, ']');
  const std::string deepObjects = [&] {
    std::string text;
    for (size_t i = 0; i < kDeep; ++i) text += "{\"a\":";
    text += "1";
    return text + std::string(kDeep, '}');
  }();
  std::string manyPictures = "{\"imageList\":[";
  for (int i = 0; i < 10000; ++i) {
    if (i > 0) manyPictures += ",";
    manyPictures += "{\"urlDefault\":\"http:\\u002F\\u002Fh\\u002Ft\\u002F" + std::to_string(i) +
                    "\",\"livePhoto\":undefined}";
  }
  manyPictures += "]}";
  std::string bigFeed = R"({"feed":{"feeds":[)";
  while (bigFeed.size() < (16u << 20))
    bigFeed += R"({"a":"0123456789abcdef0123456789","b":undefined},)";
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
      {"nul bytes", Page(std::string("{\"a\":\"\0\"}", 9)), StateOutcome::kNoState, 0},
      {"only the start", "window.__INITIAL_STATE__=", StateOutcome::kNoState, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const NoteState state = ReadNoteState(row.page, "a");
    EXPECT_STREQ(OutcomeName(state.outcome), OutcomeName(row.outcome));
    EXPECT_EQ(state.pictures.size(), row.pictures);
  }
  const NoteState many = ReadNoteState(OneNote(manyPictures), "");
  ASSERT_EQ(many.pictures.size(), 10000u);
  EXPECT_EQ(many.pictures[9999].displayAddresses, Strings{"http://h/t/9999"});
  const NoteState backups = ReadNoteState(OneNote(repeatedBackups), "");
  EXPECT_EQ(backups.video.streamAddresses, (Strings{"m", "b", "z"}));
}

// Every prefix of a real page is read without a crash: cut downloads are common.
TEST(ReadNoteStateTest, EveryCutOfThePictureNote) {
  const std::string page = ReadFixture("picture-note.html");
  const size_t start = page.find("window.__INITIAL_STATE__=");
  const size_t end = page.find("</script>", start);
  ASSERT_NE(end, std::string::npos);
  for (size_t cut = start; cut < end; ++cut) {
    const NoteState state = ReadNoteState(std::string_view(page).substr(0, cut), "");
    ASSERT_NE(state.outcome, StateOutcome::kNote) << cut;
  }
}

}  // namespace
}  // namespace quorvane
