/*
 * Builds the fake site the job tests download from. The file bodies are repeatable pseudo-random
 * bytes behind real file-format heads, the note pages are read from the QUORVANE_NOTE_PAGES
 * folder, and fixed host/path names give where each picture and video lives. ServeSite writes
 * every page and media file into the test server's document root as host/path. It returns a
 * SiteConfig listing the hosts and the per-host directives for redirects, a 461 status and
 * rate-limited paths. VideoNotePageWithStream, ServeFile and RemoveFile let a test change what is
 * served afterwards.
 */
#include "site_fixtures.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvane::apptest {
namespace {

namespace qt = quorvane::testing;

// The same size and seed always give the same bytes. Each byte is the low 8 bits of the state
// shifted right by 23, and size 0 gives an empty string.
std::string Filler(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  uint32_t state = seed * 2654435761u + 7u;
  for (char& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 23);
  }
  return bytes;
}

// Fills after the head so the total is size bytes: an 11-byte JPEG head with size 30000 gets 29989
// filler bytes. When size is no larger than the head, the result is the head alone and can be
// longer than size.
std::string WithHead(std::string_view head, size_t size, uint32_t seed) {
  std::string bytes(head);
  bytes += Filler(size > head.size() ? size - head.size() : 0, seed);
  return bytes;
}

// A file that cannot be opened yields an empty string, because nothing is copied from its buffer.
std::string ReadPage(const char* name) {
  std::ifstream file(std::string(QUORVANE_NOTE_PAGES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Host of every display picture path; its time segment follows it in PictureDisplayFile.
constexpr const char* kPictureHost = "sns-webpic-qc.xhscdn.com";
constexpr const char* kTime = "/202612121200/";

// Pictures 1 and 2 have their own tokens; any other number gets picture 3's. Both the original and
// the display path of a picture embed the same token.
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

// Chosen like Token: 1, 2, or anything else as 3.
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
  // Each head is given with an explicit length, so the embedded zero bytes are kept rather than
  // ending the string.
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

// One function-local static, built on the first call and shared by every later caller. ServeSite
// serves some of its members, so tests can compare downloaded bytes against them.
const ServedPictureNote& PictureNoteFiles() {
  static const ServedPictureNote files;
  return files;
}

std::string PictureOriginalFile(int picture) { return "ci.xiaohongshu.com/" + Token(picture); }
// Host, time segment, signature, token, then a fixed suffix, so a picture's display and original
// paths differ except in the token.
std::string PictureDisplayFile(int picture) {
  return std::string(kPictureHost) + kTime + Signature(picture) + "/" + Token(picture) +
         "!nd_dft_wlteh_webp_3";
}
// Master and backup paths share the stream path on different hosts; the same holds for the two
// H.264 video files below.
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

// The page must hold both "h264":[ and "av1":[] in that order: everything between them is replaced
// by one H.264 stream at address and empty h265 and h266 lists. The origin key is emptied, so only
// that stream remains to fetch.
std::string VideoNotePageWithStream(const std::string& address, std::string_view noteId) {
  std::string page = ReadPage("video-note.html");
  const auto replace = [&page](const std::string& from, const std::string& to) {
    const size_t at = page.find(from);
    if (at != std::string::npos) page.replace(at, from.size(), to);
  };
  replace("\"originVideoKey\":\"pre_post\\u002F1040g2t031video000001g5o0aaaaaaaaaaaaaaa5\"",
          "\"originVideoKey\":\"\"");
  const size_t h264 = page.find("\"h264\":[");
  const size_t av1 = page.find("\"av1\":[]");
  page.replace(
      h264, av1 - h264,
      "\"h264\":[{\"masterUrl\":\"" + address + "\",\"backupUrls\":[]}],\"h265\":[],\"h266\":[],");
  // Each pass searches from the start again, so every occurrence of the video note id is swapped,
  // not just the first.
  for (size_t at = page.find(kVideoNoteId); at != std::string::npos; at = page.find(kVideoNoteId)) {
    page.replace(at, std::string_view(kVideoNoteId).size(), noteId);
  }
  return page;
}

void ServeFile(qt::NginxServer& server, const std::string& path, const std::string& bytes) {
  server.WriteFile(path, bytes);
}

// Errors are ignored, so removing a file that was never served is allowed.
void RemoveFile(qt::NginxServer& server, const std::string& path) {
  std::error_code ignored;
  std::filesystem::remove(server.DocumentRoot() + "/" + path, ignored);
}

qt::SiteConfig ServeSite(qt::NginxServer& server) {
  const ServedPictureNote& files = PictureNoteFiles();
  const std::string picturePage = ReadPage("picture-note.html");
  const std::string videoPage = ReadPage("video-note.html");
  const std::string missingPage = ReadPage("missing-note.html");
  // Both hosts serve the same pages under explore, discovery/item and user/profile, so each
  // address form finds a note.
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
  // Requires both markers in the picture page: the whole detail map up to ,"serverRequestInfo"
  // becomes an empty map, leaving the rest of the page state as it was.
  const std::string mapStart = "\"noteDetailMap\":{";
  const size_t start = feedOnly.find(mapStart);
  const size_t end = feedOnly.find(",\"serverRequestInfo\"");
  feedOnly.replace(start, end - start, "\"noteDetailMap\":{}");
  server.WriteFile(std::string("www.xiaohongshu.com/explore/") + kFeedOnlyNoteId, feedOnly);
  server.WriteFile("www.xiaohongshu.com/index.html", "<html><title>小红书</title></html>");

  // Originals 1 and 2, display 3 and the motion master come from the shared PictureNoteFiles; the
  // rest are filler with distinct seeds and sizes, so each file's bytes can be told apart.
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

  qt::SiteConfig site;
  site.hosts = {"www.xiaohongshu.com",   "www.rednote.com",          "xhslink.com",
                "ci.xiaohongshu.com",    "sns-webpic-qc.xhscdn.com", "sns-video-alos.xhscdn.com",
                "sns-bak-v8.xhscdn.com", "sns-video-bd.xhscdn.com",  "sns-bak-v1.xhscdn.com",
                "i10.rednotecdn.com"};
  // Big files that arrive over a second or two.
  site.hostDirectives["sns-video-bd.xhscdn.com"] = "location /paced/ { limit_rate 4m; }\n";
  // The short link redirects to the picture note's address; the other link redirects to the home
  // page.
  site.hostDirectives["xhslink.com"] =
      std::string("location = /m/7AbCdEfGh { return 302 ") +
      NoteAddress("www.xiaohongshu.com", kPictureNoteId) +
      "; }\n"
      "location = /m/deadLink1 { return 302 https://www.xiaohongshu.com/; }\n";
  // One note id redirects to a captcha page, one answers status 461, and one redirects to the
  // explore page.
  site.hostDirectives["www.xiaohongshu.com"] =
      std::string("location = /explore/") + kCaptchaNoteId +
      " { return 302 /website-login/captcha?redirectPath=%2Fexplore&verifyType=101&verifyBiz=461; "
      "}\n"
      "location = /explore/" +
      kStatus461NoteId +
      " { return 461; }\n"
      "location = /explore/" +
      kHomeRedirectNoteId + " { return 302 https://www.xiaohongshu.com/explore; }\n";
  return site;
}

}  // namespace quorvane::apptest
