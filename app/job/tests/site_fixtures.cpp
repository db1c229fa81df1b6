#include "site_fixtures.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "quorvane/testing/fault_server.h"
#include "quorvane/testing/raw_server.h"

namespace quorvane::apptest {
namespace {

namespace qt = quorvane::testing;

std::string Filler(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 7u;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 23);
  }
  return bytes;
}

std::string WithHead(std::string_view head, size_t size, uint32_t seed) {
  std::string bytes(head);
  bytes += Filler(size > head.size() ? size - head.size() : 0, seed);
  return bytes;
}

std::string ReadPage(const char* name) {
  std::ifstream file(std::string(QUORVANE_NOTE_PAGES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

constexpr const char* kPictureHost = "sns-webpic-qc.xhscdn.com";
constexpr const char* kTime = "/202612121200/";

std::string Token(int picture) {
  switch (picture) {
    case 1:
      return "notes_pre_post/1040g3k831pic0000001g5o0aaaaaaaaaaaaaaa1";
    case 2:
      return "note_pre_post_uhdr/1040g3r831pic0000002g5o0aaaaaaaaaaaaaaa2";
    default:
      return "notes_pre_post/1040g3k831pic0000003g5o0aaaaaaaaaaaaaaa3";
  }
}

std::string Signature(int picture) {
  switch (picture) {
    case 1:
      return "0f1e2d3c4b5a69788796a5b4c3d2e1f0";
    case 2:
      return "2f1e2d3c4b5a69788796a5b4c3d2e1f0";
    default:
      return "4f1e2d3c4b5a69788796a5b4c3d2e1f0";
  }
}

// Notes behind the site's answers (each id a page of its own or a redirect).
constexpr const char* kLoginNoteId = "111111111111111111111111";
constexpr const char* kHiddenNoteId = "222222222222222222222222";       // 300031, /404/sec_
constexpr const char* kLoginErrorNoteId = "333333333333333333333333";   // 300031, login error
constexpr const char* kIpBlockedNoteId = "444444444444444444444444";    // 300012
constexpr const char* kTooFrequentNoteId = "555555555555555555555555";  // 300013
constexpr const char* kAccountNoteId = "666666666666666666666666";      // 300011
constexpr const char* kStaleTokenNoteId = "777777777777777777777777";   // 300017
constexpr const char* kStatus471NoteId = "888888888888888888888888";    // 471, Verifytype
constexpr const char* kGenericPageNoteId = "999999999999999999999999";  // the generic page
constexpr const char* kNotViewableNoteId = "6790c3e4000000000305b5c7";  // the page's text
constexpr const char* kFailureNoteId = "6790c3e4000000000304b4c6";      // state "fail"
constexpr const char* kNotFoundNoteId = "121212121212121212121212";     // "undefined" entry
constexpr const char* kStateCodeNoteId = "131313131313131313131313";    // state 300013
constexpr const char* kPlaceholderNoteId = "6790f617000000001e07e7f9";  // placeholders

// The expiring backup's time, and so its validator as nginx makes it ("<mtime>-<size>" in hex).
constexpr int64_t kExpiringBackupTime = 1798560000;

std::string ExpiringFileName() { return "expiring/01e0000000000000000000000000000ff05_258.mp4"; }

// A redirect of the site to its error page with one of its codes.
std::string ErrorRedirect(const char* noteId, const char* code) {
  return std::string("location = /explore/") + noteId +
         " { return 302 https://www.xiaohongshu.com/404/sec_Ab3dEf0?error_code=" + code +
         "&redirectPath=https%3A%2F%2Fwww.xiaohongshu.com%2Fexplore%2F" + noteId + "; }\n";
}

// Servers of our own behind the site's hosts: the expiring master's body that breaks off with a
// validator, and a short link that never answers.
struct BehindTheSite {
  qt::RawServer expiringMaster;
  qt::FaultServer silence;
};
BehindTheSite& Behind() {
  static BehindTheSite servers;
  return servers;
}

}  // namespace

std::string NoteAddress(std::string_view host, std::string_view noteId) {
  return "https://" + std::string(host) + "/explore/" + std::string(noteId) +
         "?xsec_token=ABz0synthetic0token0for0tests0only0000000000=&xsec_source=pc_feed";
}

std::string ShareText(std::string_view address) {
  return "【周末的猫 - 小桔子 | 小红书 - 你的生活兴趣社区】 😆 AbCdEfGhIjK 😆 " +
         std::string(address) + "，复制本条信息，打开【小红书】App查看精彩内容！";
}

std::string JpegBytes(size_t size, uint32_t seed) {
  return WithHead(std::string_view("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11), size, seed);
}
std::string HeicBytes(size_t size, uint32_t seed) {
  return WithHead(std::string_view("\x00\x00\x00\x18"
                                   "ftypheic\x00\x00\x00\x00mif1heic",
                                   24),
                  size, seed);
}
std::string WebpBytes(size_t size, uint32_t seed) {
  return WithHead(std::string_view("RIFF\x10\x00\x00\x00WEBPVP8 ", 16), size, seed);
}
std::string Mp4Bytes(size_t size, uint32_t seed) {
  return WithHead(std::string_view("\x00\x00\x00\x1C"
                                   "ftypisom\x00\x00\x02\x00isomiso2mp41",
                                   28),
                  size, seed);
}

std::vector<std::string> ShortLinksOnCn() {
  return {"http://xhslink.cn/a/7AbCdEfGh", "https://xhslink.cn/m/7AbCdEfGh",
          "http://xhslink.cn/o/7AbCdEfGh", "https://xhslink.cn/7AbCdEfGh"};
}

const ServedNotes2026& Notes2026Files() {
  static const ServedNotes2026 files;
  return files;
}

std::string ExpiringMasterFile() { return "sns-video-bd.xhscdn.com/" + ExpiringFileName(); }
std::string ExpiringBackupFile() { return "sns-bak-v1.xhscdn.com/" + ExpiringFileName(); }

std::vector<ServedAnswer> ServedSiteAnswers() {
  const auto note = [](const char* noteId) { return NoteAddress("www.xiaohongshu.com", noteId); };
  return {
      {"a redirect to the login", note(kLoginNoteId), "需要登录(请设置 Cookie)", "login_required"},
      {"a short link to a note that needs the login", "http://xhslink.cn/m/loginNote01",
       "需要登录(请设置 Cookie)", "login_required"},
      {"300031 on the way to /404/sec_", note(kHiddenNoteId), "笔记暂时无法浏览",
       "note_not_viewable"},
      {"300031 on the way to the login's error page", note(kLoginErrorNoteId), "笔记暂时无法浏览",
       "note_not_viewable"},
      {"a short link to 300031", "https://xhslink.cn/m/hiddenNote1", "笔记暂时无法浏览",
       "note_not_viewable"},
      {"the page says 当前笔记暂时无法浏览", note(kNotViewableNoteId), "笔记暂时无法浏览",
       "note_not_viewable"},
      {"a failure state", note(kFailureNoteId), "笔记不存在或不可见", "note_missing"},
      {"an \"undefined\" note", note(kNotFoundNoteId), "笔记不存在或不可见", "note_missing"},
      {"300012", note(kIpBlockedNoteId), "IP 被限制，请稍后再试", "ip_blocked"},
      {"300013", note(kTooFrequentNoteId), "访问太频繁，请稍后再试", "too_frequent"},
      {"300013 in the page's state", note(kStateCodeNoteId), "访问太频繁，请稍后再试",
       "too_frequent"},
      {"300011", note(kAccountNoteId), "账号异常", "account_abnormal"},
      {"300017: a stale token", note(kStaleTokenNoteId), "链接已失效，请重新复制", "link_expired"},
      {"471 with Verifytype", note(kStatus471NoteId), "需要验证，请稍后再试", "verification"},
      {"a note of placeholders", note(kPlaceholderNoteId), "需要验证，请稍后再试", "verification"},
      {"the generic page", note(kGenericPageNoteId), "需要验证，请稍后再试", "verification"},
  };
}

const ServedPictureNote& PictureNoteFiles() {
  static const ServedPictureNote files;
  return files;
}

std::string PictureOriginalFile(int picture) { return "ci.xiaohongshu.com/" + Token(picture); }
std::string PictureDisplayFile(int picture) {
  return std::string(kPictureHost) + kTime + Signature(picture) + "/" + Token(picture) +
         "!nd_dft_wlteh_webp_3";
}
std::string MotionMasterFile() {
  return "sns-video-alos.xhscdn.com/stream/1/10/19/01e000000000000000000000000000aa02_19.mp4";
}
std::string MotionBackupFile() {
  return "sns-bak-v8.xhscdn.com/stream/1/10/19/01e000000000000000000000000000aa02_19.mp4";
}
std::string VideoOriginFile() {
  return "sns-video-bd.xhscdn.com/pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5";
}
std::string VideoH264MasterFile() {
  return "sns-video-bd.xhscdn.com/stream/79/110/258/01e0000000000000000000000000000bb01_258.mp4";
}
std::string VideoH264BackupFile() {
  return "sns-bak-v1.xhscdn.com/stream/79/110/258/01e0000000000000000000000000000bb01_258.mp4";
}
std::string VideoH265MasterFile() {
  return "sns-video-bd.xhscdn.com/stream/79/110/259/01e0000000000000000000000000000bb01_259.mp4";
}

std::string VideoNotePageWithStream(const std::string& address, std::string_view noteId,
                                    const std::vector<std::string>& backups) {
  std::string page = ReadPage("video-note.html");
  const auto replace = [&page](const std::string& from, const std::string& to) {
    const size_t at = page.find(from);
    if (at != std::string::npos) page.replace(at, from.size(), to);
  };
  replace("\"originVideoKey\":\"pre_post\\u002F1040g2t031video000001g5o0aaaaaaaaaaaaaaa5\"",
          "\"originVideoKey\":\"\"");
  const size_t h264 = page.find("\"h264\":[");
  const size_t av1 = page.find("\"av1\":[]");
  std::string backupList;
  for (const std::string& backup : backups) {
    backupList += (backupList.empty() ? "\"" : ",\"") + backup + "\"";
  }
  page.replace(h264, av1 - h264,
               "\"h264\":[{\"masterUrl\":\"" + address + "\",\"backupUrls\":[" + backupList +
                   "]}],\"h265\":[],\"h266\":[],");
  for (size_t at = page.find(kVideoNoteId); at != std::string::npos; at = page.find(kVideoNoteId)) {
    page.replace(at, std::string_view(kVideoNoteId).size(), noteId);
  }
  return page;
}

void ServeFile(qt::NginxServer& server, const std::string& path, const std::string& bytes) {
  server.WriteFile(path, bytes);
}

void RemoveFile(qt::NginxServer& server, const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(server.DocumentRoot() + "/" + path, ignored);
}

namespace {

// The late-2026 notes' pages and files, and the pages of the site's answers.
void ServeNotes2026(qt::NginxServer& server) {
  const ServedNotes2026& files = Notes2026Files();
  const std::string explore = "www.xiaohongshu.com/explore/";
  server.WriteFile(explore + kPicture2026NoteId, ReadPage("picture-note-2026.html"));
  server.WriteFile(explore + kVideo2026NoteId, ReadPage("video-note-2026.html"));
  server.WriteFile(std::string("www.xiaohongshu.com/discovery/item/") + kMobileNoteId,
                   ReadPage("mobile-note.html"));
  server.WriteFile(std::string("www.rednote.com/explore/") + kRednoteNoteId,
                   ReadPage("rednote-note.html"));
  server.WriteFile(explore + kFailureNoteId, ReadPage("failure-note.html"));
  server.WriteFile(explore + kNotFoundNoteId, ReadPage("not-found-note.html"));
  server.WriteFile(explore + kPlaceholderNoteId, ReadPage("placeholder-note.html"));
  server.WriteFile(explore + kGenericPageNoteId, ReadPage("generic-page.html"));
  server.WriteFile(explore + kNotViewableNoteId, ReadPage("not-viewable-note.html"));
  std::string stateCode = ReadPage("failure-note.html");
  const std::string failed = "\"state\":\"fail\",\"errorCode\":-510001";
  stateCode.replace(stateCode.find(failed), failed.size(),
                    "\"state\":\"fail\",\"errorCode\":300013");
  server.WriteFile(explore + kStateCodeNoteId, stateCode);
  // Placeholders, so that a request for one would be served and seen.
  for (const char* name : {"0a1b2c3d4e5f10000000000000000000000000.png",
                           "0a1b2c3d4e5f20000000000000000000000000.png"}) {
    server.WriteFile(std::string("picasso-static.xiaohongshu.com/fe-platform/") + name,
                     WebpBytes(2000, 73));
  }

  // The picture note: the second picture's original (notes_uhdr/) is refused.
  const std::string qc = "sns-webpic-qc.xhscdn.com/202612301200/";
  ServeFile(server, "ci.xiaohongshu.com/spectrum/1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1",
            files.pictureOriginal1);
  ServeFile(server,
            qc + "9a1e2d3c4b5a69788796a5b4c3d2e1f0/notes_uhdr/"
                 "1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2!nd_dft_wlteh_webp_3",
            files.pictureDisplay2);
  ServeFile(server,
            "sns-video-hw.xhscdn.com/stream/1/110/259/01e0000000000000000000000000000cc02_259.mp4",
            files.pictureMotion2);
  ServeFile(server, "ci.xiaohongshu.com/1040g2sg31bare0000003g5o0aaaaaaaaaaaaaaa3",
            files.pictureOriginal3);
  // The video note's best stream (h266 at 2160) and its best h264 (1080, 2 Mbit/s).
  const std::string hw = "sns-video-hw.xhscdn.com/stream/79/110/";
  ServeFile(server, hw + "559/01e0000000000000000000000000000dd03_559_2160_2500000.mp4",
            files.videoBest);
  ServeFile(server, hw + "259/01e0000000000000000000000000000dd03_259_1080_2000000.mp4",
            files.videoBestH264);
  // The mobile page's note.
  ServeFile(server, "ci.xiaohongshu.com/notes_pre_post/1040g3k831h5pic000001g5o0aaaaaaaaaaaaaaa7",
            files.mobileOriginal1);
  ServeFile(server, "ci.xiaohongshu.com/spectrum/1040g3k831h5pic000002g5o0aaaaaaaaaaaaaaa8",
            files.mobileOriginal2);
  ServeFile(server,
            "sns-video-hw.xhscdn.com/stream/1/110/259/01e0000000000000000000000000000ee04_259.mp4",
            files.mobileMotion2);
  // The rednote note: the second picture's original is refused.
  ServeFile(server, "ci.xiaohongshu.com/spectrum/1040g3k031red00000001g5o0aaaaaaaaaaaaaaa1",
            files.rednoteOriginal1);
  ServeFile(server,
            "sns-web-i10.rednotecdn.com/202612301200/c1e2d3c4b5a69788796a5b4c3d2e1f00/spectrum/"
            "1040g3k031red00000001g5o0aaaaaaaaaaaaaaa1!nd_dft_wlteh_webp_3",
            WebpBytes(30000, 74));
  ServeFile(server,
            "i10.rednotecdn.com/202612301200/d1e2d3c4b5a69788796a5b4c3d2e1f00/"
            "1040g2sg31red00000002g5o0aaaaaaaaaaaaaaa2!nd_dft_wlteh_webp_3",
            files.rednoteDisplay2);
}

// The expiring video's page and backup; returns the validator nginx gives the backup, which the
// master's first answer carries too (the two are the same file).
std::string ServeExpiringVideo(qt::NginxServer& server) {
  const std::string& bytes = Notes2026Files().expiringVideo;
  const std::string query = "?sign=0123456789abcdef0123456789abcdef&t=6a24b010";
  server.WriteFile(
      std::string("www.xiaohongshu.com/explore/") + kExpiringVideoNoteId,
      VideoNotePageWithStream("http://" + ExpiringMasterFile() + query, kExpiringVideoNoteId,
                              {"http://" + ExpiringBackupFile()}));
  ServeFile(server, ExpiringBackupFile(), bytes);
  const std::string backup = server.DocumentRoot() + "/" + ExpiringBackupFile();
  const timespec times[2] = {{kExpiringBackupTime, 0}, {kExpiringBackupTime, 0}};
  ::utimensat(AT_FDCWD, backup.c_str(), times, 0);
  char etag[64];
  std::snprintf(etag, sizeof etag, "\"%" PRIx64 "-%zx\"",
                static_cast<uint64_t>(kExpiringBackupTime), bytes.size());
  return etag;
}

// Starts the servers behind the site; returns the silent server's port.
int StartBehindTheSite(const std::string& expiringEtag) {
  BehindTheSite& behind = Behind();
  const std::string& bytes = Notes2026Files().expiringVideo;
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: video/mp4\r\nContent-Length: " +
                           std::to_string(bytes.size()) +
                           "\r\nAccept-Ranges: bytes\r\nETag: " + expiringEtag +
                           "\r\nConnection: close\r\n\r\n";
  behind.expiringMaster.SetBehaviour(qt::RawServer::Act::BreakMidBody,
                                     head + bytes.substr(0, kExpiringMasterCut));
  behind.silence.SetStallLimit(std::chrono::seconds(10));
  std::string error;
  if (!behind.expiringMaster.IsRunning() && !behind.expiringMaster.Start(&error)) {
    ADD_FAILURE() << "the expiring master's server: " << error;
  }
  if (behind.silence.Port() == 0 && !behind.silence.Start(&error)) {
    ADD_FAILURE() << "the silent server: " << error;
  }
  return behind.silence.Port();
}

}  // namespace

qt::SiteConfig ServeSite(qt::NginxServer& server) {
  const ServedPictureNote& files = PictureNoteFiles();
  const std::string picturePage = ReadPage("picture-note.html");
  const std::string videoPage = ReadPage("video-note.html");
  const std::string missingPage = ReadPage("missing-note.html");
  for (const char* host : {"www.xiaohongshu.com", "www.rednote.com"}) {
    const std::string explore = std::string(host) + "/explore/";
    server.WriteFile(explore + kPictureNoteId, picturePage);
    server.WriteFile(explore + kVideoNoteId, videoPage);
    server.WriteFile(explore + kMissingNoteId, missingPage);
    server.WriteFile(std::string(host) + "/discovery/item/" + kPictureNoteId, picturePage);
    server.WriteFile(std::string(host) + "/user/profile/5f0000000000000001c0ffee/" + kPictureNoteId,
                     picturePage);
  }
  // A page whose state holds the feed and no note of its own.
  std::string feedOnly = picturePage;
  const std::string mapStart = "\"noteDetailMap\":{";
  const size_t start = feedOnly.find(mapStart);
  const size_t end = feedOnly.find(",\"serverRequestInfo\"");
  feedOnly.replace(start, end - start, "\"noteDetailMap\":{}");
  server.WriteFile(std::string("www.xiaohongshu.com/explore/") + kFeedOnlyNoteId, feedOnly);
  server.WriteFile("www.xiaohongshu.com/index.html", "<html><title>小红书</title></html>");

  ServeFile(server, PictureOriginalFile(1), files.original1);
  ServeFile(server, PictureOriginalFile(2), files.original2);
  ServeFile(server, PictureDisplayFile(1), WebpBytes(30000, 21));
  ServeFile(server, PictureDisplayFile(2), WebpBytes(30000, 22));
  ServeFile(server, PictureDisplayFile(3), files.display3);
  ServeFile(server, MotionMasterFile(), files.motion2);
  ServeFile(server, MotionBackupFile(), Mp4Bytes(1000, 23));
  ServeFile(server, VideoOriginFile(), Mp4Bytes(300000, 31));
  ServeFile(server, VideoH264MasterFile(), Mp4Bytes(200000, 32));
  ServeFile(server, VideoH264BackupFile(), Mp4Bytes(200000, 33));
  ServeFile(server, VideoH265MasterFile(), Mp4Bytes(100000, 34));

  ServeNotes2026(server);
  const std::string expiringEtag = ServeExpiringVideo(server);
  const int silencePort = StartBehindTheSite(expiringEtag);

  qt::SiteConfig site;
  site.hosts = {"www.xiaohongshu.com", "www.rednote.com", "xhslink.com", "ci.xiaohongshu.com",
                "sns-webpic-qc.xhscdn.com", "sns-video-alos.xhscdn.com", "sns-bak-v8.xhscdn.com",
                "sns-video-bd.xhscdn.com", "sns-bak-v1.xhscdn.com", "i10.rednotecdn.com",
                "xhslink.cn", "sns-video-hw.xhscdn.com", "sns-bak-v6.xhscdn.com",
                "sns-web-i10.rednotecdn.com",
                // Never asked: the placeholders of a blocked fetch.
                "picasso-static.xiaohongshu.com"};
  // What tells the browser's lines and a resumed file's validator in the log.
  site.extraLoggedHeaders = {"sec-ch-ua", "sec-ch-ua-mobile", "sec-ch-ua-platform", "if-range"};
  // Big files that arrive over a second or two; the expiring master: its first answer is our
  // server's, which breaks off, and every later one (a range) is refused as a signed address
  // whose time ran out.
  site.hostDirectives["sns-video-bd.xhscdn.com"] =
      "location /paced/ { limit_rate 4m; }\n"
      "location /expiring/ { if ($http_range) { return 403; } proxy_buffering off; "
      "proxy_pass http://127.0.0.1:" +
      std::to_string(Behind().expiringMaster.Port()) + "; }\n";
  site.hostDirectives["xhslink.cn"] =
      "location ~ ^/(a/|m/|o/)?7AbCdEfGh$ { return 302 " +
      NoteAddress("www.xiaohongshu.com", kPictureNoteId) +
      "; }\n"
      "location = /a/mobileNote1 { return 302 https://www.xiaohongshu.com/discovery/item/" +
      std::string(kMobileNoteId) +
      "?app_platform=android&ignoreEngage=true&xsec_source=app_share&type=normal&"
      "xsec_token=ABz4synthetic0token0for0tests0only0000000000=; }\n"
      // Closed without an answer (nginx's 444).
      "location = /m/noAnswer01 { return 444; }\n"
      "location = /m/silent0001 { proxy_read_timeout 60s; proxy_pass http://127.0.0.1:" +
      std::to_string(silencePort) +
      "/stall-head; }\n"
      "location = /m/loginNote01 { return 302 " +
      NoteAddress("www.xiaohongshu.com", kLoginNoteId) +
      "; }\n"
      "location = /m/hiddenNote1 { return 302 "
      "https://www.xiaohongshu.com/404/sec_Ab3dEf0?error_code=300031; }\n";
  site.hostDirectives["xhslink.com"] =
      std::string("location = /m/7AbCdEfGh { return 302 ") +
      NoteAddress("www.xiaohongshu.com", kPictureNoteId) +
      "; }\n"
      "location = /m/deadLink1 { return 302 https://www.xiaohongshu.com/; }\n";
  site.hostDirectives["www.xiaohongshu.com"] =
      std::string("location = /explore/") + kCaptchaNoteId +
      " { return 302 /website-login/captcha?redirectPath=%2Fexplore&verifyType=101&verifyBiz=461; "
      "}\n"
      "location = /explore/" +
      kStatus461NoteId +
      " { return 461; }\n"
      "location = /explore/" +
      kHomeRedirectNoteId + " { return 302 https://www.xiaohongshu.com/explore; }\n" +
      "location = /explore/" + kLoginNoteId +
      " { return 302 /login?redirectPath=https%3A%2F%2Fwww.xiaohongshu.com%2Fexplore%2F" +
      kLoginNoteId + "; }\n" + ErrorRedirect(kHiddenNoteId, "300031") + "location = /explore/" +
      kLoginErrorNoteId + " { return 302 /website-login/error?error_code=300031; }\n" +
      ErrorRedirect(kIpBlockedNoteId, "300012") + ErrorRedirect(kTooFrequentNoteId, "300013") +
      ErrorRedirect(kAccountNoteId, "300011") + ErrorRedirect(kStaleTokenNoteId, "300017") +
      "location = /explore/" + kStatus471NoteId +
      " { add_header Verifytype 102 always; add_header Verifyuuid 0f1e2d3c always; return 471; "
      "}\n";
  return site;
}

}  // namespace quorvane::apptest
