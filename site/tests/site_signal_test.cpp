/*
 * Tests how a site's answer is sorted into a SiteSignal: the mapping of numeric error codes, the
 * name of each signal, the test for placeholder picture addresses, and ClassifySiteAnswer over one
 * table of status, header lines, address, redirect location and page text. The pages come partly
 * from fixture files and partly from Page(), which wraps a title, a state object and body text
 * into minimal HTML. Each table row is classified twice, once with no state given and once with a
 * NoteState read beforehand by ReadNoteState, and both results must match the row's signal.
 */
#include "quorvane/site/site_signal.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "quorvane/site/pasted_address.h"

namespace quorvane {
namespace {

// Reads the named fixture, whole and in binary, from the directory the QUORVANE_NOTE_PAGES macro
// names. A file that cannot be opened gives an empty string, which the ASSERT in
// ClassifySiteAnswer catches.
std::string ReadFixture(const std::string& name) {
  std::ifstream file(std::string(QUORVANE_NOTE_PAGES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// A note address whose path carries the note id and whose query carries a token; most rows use it
// as the address asked for.
constexpr const char* kNote =
    "https://www.xiaohongshu.com/explore/"
    "6757a1c2000000000203f4e5?xsec_token=AB&xsec_source=pc_feed";
// The site's root, not a note page, so a 404 there is expected to mean nothing.
constexpr const char* kSite = "https://www.xiaohongshu.com";

// A page with a title and a state.
std::string Page(const std::string& title, const std::string& state, const std::string& body = "") {
  // The state goes into a script as window.__INITIAL_STATE__, after the optional body text, so a
  // row can put text outside the state.
  return "<html><head><title>" + title + "</title></head><body>" + body +
         "<script>window.__INITIAL_STATE__=" + state + "</script></body></html>";
}

// A state whose currentNoteId names an entry in noteDetailMap holding a normal note with one
// picture off the placeholder host. Rows use it as a present note, which outweighs a generic title
// and the not-viewable text.
const std::string kFullNote =
    R"({"note":{"currentNoteId":"a","noteDetailMap":{"a":{"note":{"type":"normal","imageList":[)"
    R"({"urlDefault":"http:\u002F\u002Fsns-webpic-qc.xhscdn.com\u002Ft\u002Fs\u002Ftok!nd"}]}}}}})";

// Only the listed codes map to a signal. Neighbouring codes (300010), a flipped sign (-300031,
// 510001), 0 and INT64_MIN all give kNone, while both -510000 and -510001 mean the note is
// missing.
TEST(SiteSignalTest, SiteSignalOfErrorCode) {
  const struct {
    std::int64_t code;
    SiteSignal signal;
  } rows[] = {
      {300011, SiteSignal::kAccountAbnormal},
      {300012, SiteSignal::kIpBlocked},
      {300013, SiteSignal::kTooFrequent},
      {300017, SiteSignal::kLinkExpired},
      {300031, SiteSignal::kNoteNotViewable},
      {-510000, SiteSignal::kNoteMissing},
      {-510001, SiteSignal::kNoteMissing},
      {0, SiteSignal::kNone},
      {300010, SiteSignal::kNone},
      {510001, SiteSignal::kNone},
      {-300031, SiteSignal::kNone},
      {INT64_MIN, SiteSignal::kNone},
  };
  for (const auto& row : rows) {
    // EXPECT does not stop the loop, so the trace tells which row's code failed.
    SCOPED_TRACE(row.code);
    EXPECT_EQ(SiteSignalOfErrorCode(row.code), row.signal);
  }
}

TEST(SiteSignalTest, EachSignalHasItsOwnName) {
  // all and names are parallel by index, so a new enumerator goes into both at the same position.
  const SiteSignal all[] = {
      SiteSignal::kNone,
      SiteSignal::kLoginRequired,
      SiteSignal::kNoteNotViewable,
      SiteSignal::kNoteMissing,
      SiteSignal::kIpBlocked,
      SiteSignal::kTooFrequent,
      SiteSignal::kAccountAbnormal,
      SiteSignal::kLinkExpired,
      SiteSignal::kVerification,
  };
  const char* names[] = {"none",        "login_required", "note_not_viewable", "note_missing",
                         "ip_blocked",  "too_frequent",   "account_abnormal",  "link_expired",
                         "verification"};
  for (size_t i = 0; i < std::size(all); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(SiteSignalName(all[i]), names[i]);
  }
}

// The rows expect true only for the static picture host, in any letter case, with or without a
// scheme, and a path starting with the fe-platform segment. A look-alike host with a longer
// suffix, a longer first segment, that host inside another host's path, another host with the same
// path, or an empty string all give false.
TEST(SiteSignalTest, IsPlaceholderPicture) {
  const struct {
    const char* address;
    bool placeholder;
  } rows[] = {
      {"https://picasso-static.xiaohongshu.com/fe-platform/0a1b2c3d.png", true},
      {"http://PICASSO-STATIC.xiaohongshu.com/fe-platform/a/b.png?x=1", true},
      {"//picasso-static.xiaohongshu.com/fe-platform/a.png", true},
      {"https://picasso-static.xiaohongshu.com/other/a.png", false},
      {"https://picasso-static.xiaohongshu.com/fe-platformx/a.png", false},
      {"https://picasso-static.xiaohongshu.com.evil.example/fe-platform/a.png", false},
      {"https://sns-webpic-qc.xhscdn.com/fe-platform/a.png", false},
      {"https://sns-webpic-qc.xhscdn.com/a/b/picasso-static.xiaohongshu.com/fe-platform/", false},
      {"", false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.address);
    EXPECT_EQ(IsPlaceholderPicture(row.address), row.placeholder);
  }
}

// The one table of the site's answers, one row per way each is given.
TEST(SiteSignalTest, ClassifySiteAnswer) {
  // Each fixture is a saved page of one kind: a picture note, a failure, a not-found page,
  // placeholder pictures, the generic page, a mobile note and an older missing-note page.
  const std::string picture2026 = ReadFixture("picture-note-2026.html");
  const std::string failure = ReadFixture("failure-note.html");
  const std::string notFound = ReadFixture("not-found-note.html");
  const std::string placeholder = ReadFixture("placeholder-note.html");
  const std::string generic = ReadFixture("generic-page.html");
  const std::string mobile = ReadFixture("mobile-note.html");
  const std::string missing = ReadFixture("missing-note.html");
  // Stops here when any fixture is missing, instead of letting many rows fail with misleading
  // signals.
  ASSERT_FALSE(picture2026.empty() || failure.empty() || notFound.empty() || placeholder.empty() ||
               generic.empty() || mobile.empty() || missing.empty());
  const std::string note2026 =
      "https://www.xiaohongshu.com/explore/6790a1c2000000001a03f4e6?xsec_token=AB";
  // A state with an empty noteDetailMap and a successful serverRequestInfo, left open at
  // errorCode. stateWithCode("300013") appends the code and the three closing braces.
  const std::string stateStart =
      R"({"note":{"noteDetailMap":{},"serverRequestInfo":{"state":"success","errorCode":)";
  const auto stateWithCode = [&stateStart](const std::string& code) {
    return stateStart + code + "}}}";
  };
  const std::string notViewable = "当前笔记暂时无法浏览";
  const std::string genericTitle = "小红书 - 你的生活兴趣社区";

  const struct {
    const char* name;
    // 461 and 471 give kVerification even beside a full note page. A 404 gives kNoteMissing only
    // when the address is a note page, and a row with status 0 and every string empty gives kNone.
    int status;
    // Raw header lines, separated by CRLF or alone. Verifytype or verifyuuid in any case counts,
    // but an empty value and a prefixed name such as X-Verifytype do not.
    std::string headers;
    std::string address;
    // The rows expect an error_code here to be read only when the location stays on the site, and
    // only from its own query key, not from inside another value. The first such key decides, and
    // the location wins over the address: a location with 300013 and an address with 300012 give
    // kTooFrequent.
    std::string location;
    // For a redirect the body is not read as a page, so the generic title and the not-viewable
    // text beside a 302 still give kNone.
    std::string page;
    SiteSignal signal;
  } rows[] = {
      // Nothing in the way.
      {"a note", 200, "", note2026, "", picture2026, SiteSignal::kNone},
      {"the mobile note", 200, "",
       "https://www.xiaohongshu.com/discovery/item/6790d4f5000000001c05c5d7", "", mobile,
       SiteSignal::kNone},
      {"a page that is no site page", 200, "", "http://127.0.0.1/page.html", "",
       "<html>hello</html>", SiteSignal::kNone},
      {"nothing at all", 0, "", "", "", "", SiteSignal::kNone},
      {"a redirect to a note", 302, "", "http://xhslink.com/m/7AbCdEfGh", kNote, "",
       SiteSignal::kNone},
      {"a server error", 500, "", kNote, "", "", SiteSignal::kNone},
      {"a redirect's body is no page", 302, "", kNote, "https://www.xiaohongshu.com/",
       Page(genericTitle, "{}", notViewable), SiteSignal::kNone},

      // Verification: 461/471, the headers, the captcha page, placeholders, the generic page.
      {"461", 461, "", kNote, "", "", SiteSignal::kVerification},
      {"471 with a note's page", 471, "", note2026, "", picture2026, SiteSignal::kVerification},
      {"Verifytype header", 200,
       "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nVerifytype: 102\r\n", kNote, "", picture2026,
       SiteSignal::kVerification},
      {"verifyuuid header, any case", 302, "verifyuuid:abc", kNote, "", "",
       SiteSignal::kVerification},
      {"Verifytype header without a value", 200, "Verifytype: \r\nX-Verifytype: 1", note2026, "",
       picture2026, SiteSignal::kNone},
      {"captcha redirect", 302, "", kNote,
       "/website-login/captcha?redirectPath=%2Fexplore&verifyType=101&verifyBiz=461", "",
       SiteSignal::kVerification},
      {"on the captcha page", 200, "", "https://www.rednote.com/website-login/captcha?x=1", "",
       "<html></html>", SiteSignal::kVerification},
      {"placeholder pictures", 200, "",
       "https://www.xiaohongshu.com/explore/6790f617000000001e07e7f9?xsec_token=AB", "",
       placeholder, SiteSignal::kVerification},
      {"generic page without the note", 200, "", note2026, "", generic, SiteSignal::kVerification},
      {"generic title, no state", 200, "", kNote, "", "<title> " + genericTitle + " </title>",
       SiteSignal::kVerification},
      {"generic title beside the note", 200, "", kNote, "", Page(genericTitle, kFullNote),
       SiteSignal::kNone},
      {"a title holding the generic one", 200, "", kNote, "",
       Page("周末的猫 - " + genericTitle, "{}"), SiteSignal::kNoteMissing},

      // Login.
      {"login redirect", 302, "", kNote,
       "https://www.xiaohongshu.com/login?redirectPath=https%3A%2F%2Fwww.xiaohongshu.com%2Fexplore",
       "", SiteSignal::kLoginRequired},
      {"login redirect, relative", 302, "", kNote, "/login?redirectPath=%2Fexplore%2Fx", "",
       SiteSignal::kLoginRequired},
      {"on the login page", 200, "", "https://www.rednote.com/login?redirectPath=x", "",
       "<html></html>", SiteSignal::kLoginRequired},
      {"a login page elsewhere", 302, "", "http://127.0.0.1/a", "http://127.0.0.1/login", "",
       SiteSignal::kNone},
      {"/loginx is no login", 302, "", kNote, "/loginx", "", SiteSignal::kNone},

      // The codes in a redirect.
      {"300031 in a /404 redirect", 302, "", kNote,
       "https://www.xiaohongshu.com/404/sec_AbCd?error_code=300031&error_msg=x", "",
       SiteSignal::kNoteNotViewable},
      {"300031 in a website-login/error redirect", 302, "", kNote,
       "/website-login/error?redirectPath=x&error_code=300031", "", SiteSignal::kNoteNotViewable},
      {"300012", 302, "", kNote, "/website-login/error?error_code=300012", "",
       SiteSignal::kIpBlocked},
      {"300013", 302, "", kNote, "/404/sec_x?error_code=300013", "", SiteSignal::kTooFrequent},
      {"300011", 302, "", kNote, "/website-login/error?error_code=300011", "",
       SiteSignal::kAccountAbnormal},
      {"300017", 302, "", kNote, "/404/sec_x?error_code=300017", "", SiteSignal::kLinkExpired},
      {"a code on the page landed on", 200, "",
       "https://www.xiaohongshu.com/404/sec_x?error_code=300017", "", "<html></html>",
       SiteSignal::kLinkExpired},
      {"the first error_code decides", 302, "", kNote,
       "/404/sec_x?error_code=300012&error_code=300013", "", SiteSignal::kIpBlocked},
      {"a code the site does not name in /404", 302, "", kNote, "/404/sec_x?error_code=399999", "",
       SiteSignal::kNoteMissing},
      {"/404 without a code", 302, "", kNote, "/404/sec_x", "", SiteSignal::kNoteMissing},
      {"/website-login/error without a code", 302, "", kNote, "/website-login/error", "",
       SiteSignal::kNoteMissing},
      {"a code elsewhere on the site", 302, "", kNote, "/explore?error_code=300012", "",
       SiteSignal::kIpBlocked},
      {"a code that is no number", 302, "", kNote, "/404/sec_x?error_code=30001x", "",
       SiteSignal::kNoteMissing},
      {"a code off the site", 302, "", kNote, "https://example.com/404?error_code=300012", "",
       SiteSignal::kNone},
      {"a code in a query's value", 302, "", kNote,
       "/explore/6757a1c2000000000203f4e5?redirect=error_code%3D300012", "", SiteSignal::kNone},
      {"the redirect before the page's own address", 302, "",
       "https://www.xiaohongshu.com/404/sec_x?error_code=300012",
       "/website-login/error?error_code=300013", "", SiteSignal::kTooFrequent},

      // The state's codes and failures.
      {"failure page", 200, "", "https://www.xiaohongshu.com/explore/6790c3e4000000000304b4c6", "",
       failure, SiteSignal::kNoteMissing},
      {"the older missing page", 200, "", kNote, "", missing, SiteSignal::kNoteMissing},
      {"not-found page", 200, "", kNote, "", notFound, SiteSignal::kNoteMissing},
      {"not-found page under the generic title", 200, "", kNote, "",
       Page(genericTitle,
            R"({"note":{"noteDetailMap":{"undefined":{"note":{}}},"currentNoteId":undefined}})"),
       SiteSignal::kNoteMissing},
      {"state code 300013", 200, "", kNote, "", Page("小红书", stateWithCode("300013")),
       SiteSignal::kTooFrequent},
      {"state code 300031", 200, "", kNote, "", Page("小红书", stateWithCode("300031")),
       SiteSignal::kNoteNotViewable},
      {"state code -510000", 200, "", kNote, "", Page("小红书", stateWithCode("-510000")),
       SiteSignal::kNoteMissing},
      {"state code the site does not name", 200, "", kNote, "", Page("小红书", stateWithCode("1")),
       SiteSignal::kNoteMissing},

      // The page text the site is known by, only where the note is not.
      {"not viewable text", 200, "", kNote, "",
       Page("小红书", "{}", "<div>" + notViewable + "</div>"), SiteSignal::kNoteNotViewable},
      {"not viewable text without a state", 200, "", kNote, "", "<p>" + notViewable + "</p>",
       SiteSignal::kNoteNotViewable},
      {"not viewable text inside a note", 200, "", kNote, "", Page("t", kFullNote, notViewable),
       SiteSignal::kNone},

      // 404 on a note's page.
      {"404 on a note page", 404, "", kNote, "", "<html>not found</html>",
       SiteSignal::kNoteMissing},
      {"404 elsewhere", 404, "", kSite, "", "<html>not found</html>", SiteSignal::kNone},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    // Comparing by SiteSignalName makes a failure print readable names instead of enum numbers.
    SiteAnswer answer;
    answer.httpStatus = row.status;
    answer.headerLines = row.headers;
    answer.address = row.address;
    answer.location = row.location;
    answer.page = row.page;
    EXPECT_EQ(SiteSignalName(ClassifySiteAnswer(answer)), SiteSignalName(row.signal));
    // The job's own reading of the state gives the same answer.
    const NoteState state = ReadNoteState(row.page, NoteIdOfAddress(row.address));
    // state lives only for this iteration, as answer does, so the pointer never outlives what it
    // points to.
    answer.state = &state;
    EXPECT_EQ(SiteSignalName(ClassifySiteAnswer(answer)), SiteSignalName(row.signal));
  }
}

}  // namespace
}  // namespace quorvane
