// Today's site served from loopback under its own host names (see quorvane/testing/site_hosts.h):
// the synthetic note pages, their pictures, videos and short links, and bytes of each file type.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "quorvane/testing/site_hosts.h"

namespace quorvane::apptest {

// Note ids of the served pages.
inline constexpr const char* kPictureNoteId = "6757a1c2000000000203f4e5";
inline constexpr const char* kVideoNoteId = "6757b2d3000000001e01a2b3";
inline constexpr const char* kMissingNoteId = "6757c3e4000000000303b4c5";
inline constexpr const char* kCaptchaNoteId = "aaaaaaaaaaaaaaaaaaaaaaaa";
inline constexpr const char* kStatus461NoteId = "bbbbbbbbbbbbbbbbbbbbbbbb";
inline constexpr const char* kHomeRedirectNoteId = "cccccccccccccccccccccccc";
inline constexpr const char* kFeedOnlyNoteId = "dddddddddddddddddddddddd";
inline constexpr const char* kSlowVideoNoteId = "eeeeeeeeeeeeeeeeeeeeeeee";
inline constexpr const char* kPacedVideoNoteId = "abababababababababababab";
// Late-2026 notes (the site's test pages of those names).
inline constexpr const char* kPicture2026NoteId = "6790a1c2000000001a03f4e6";
inline constexpr const char* kVideo2026NoteId = "6790b2d3000000001e02a2b4";
inline constexpr const char* kMobileNoteId = "6790d4f5000000001c05c5d7";   // on the mobile page
inline constexpr const char* kRednoteNoteId = "6790e5f6000000001d06d6e8";  // on www.rednote.com
// A video whose signed master breaks off mid-way and then answers 403 (expired); its backup
// holds the same bytes.
inline constexpr const char* kExpiringVideoNoteId = "141414141414141414141414";

// Addresses a user pastes.
std::string NoteAddress(std::string_view host, std::string_view noteId);  // with a token
inline constexpr const char* kShortLink = "http://xhslink.com/m/7AbCdEfGh";
inline constexpr const char* kDeadShortLink = "http://xhslink.com/m/deadLink1";
// The picture note's short link on xhslink.cn in each form: /a/, /m/, /o/ and a bare code, over
// http and https.
std::vector<std::string> ShortLinksOnCn();
// A short link to the mobile page of kMobileNoteId.
inline constexpr const char* kMobileShortLink = "https://xhslink.cn/a/mobileNote1";
// Short links whose fetch fails: the connection closed without an answer, and no answer for far
// longer than a test's timeout.
inline constexpr const char* kUnansweredShortLink = "https://xhslink.cn/m/noAnswer01";
inline constexpr const char* kSilentShortLink = "https://xhslink.cn/m/silent0001";
std::string ShareText(std::string_view address);  // the app's share text around an address

// Files of each type: the type's first bytes, then size bytes that differ by seed.
std::string JpegBytes(size_t size, uint32_t seed);
std::string HeicBytes(size_t size, uint32_t seed);
std::string WebpBytes(size_t size, uint32_t seed);
std::string Mp4Bytes(size_t size, uint32_t seed);

// What the served picture note holds. The first picture's original is a JPEG; the second, a
// live photo, has a HEIC original and an MP4 motion; the third has no original (404), so only
// its display address (a WebP) serves.
struct ServedPictureNote {
  std::string original1 = JpegBytes(150000, 11);
  std::string original2 = HeicBytes(90000, 12);
  std::string motion2 = Mp4Bytes(200000, 13);
  std::string display3 = WebpBytes(60000, 14);
};
const ServedPictureNote& PictureNoteFiles();

// What the late-2026 notes hold. The picture note: a spectrum/ original (JPEG); a notes_uhdr/
// live photo whose original is refused, so its display address serves (WebP), with its clip; a
// bare token's original (HEIC). The video note: its best stream (h266, 2160) and its best h264
// (1080) are served, no other. The mobile page: a notes_pre_post/ original (JPEG), a spectrum/
// live photo (HEIC) with its clip. The rednote note: a spectrum/ original (JPEG) for a picture
// on sns-web-i10.rednotecdn.com, and a display (WebP) on i10.rednotecdn.com whose original is
// refused. The expiring video: the whole file.
struct ServedNotes2026 {
  std::string pictureOriginal1 = JpegBytes(120000, 61);
  std::string pictureDisplay2 = WebpBytes(50000, 62);
  std::string pictureMotion2 = Mp4Bytes(150000, 63);
  std::string pictureOriginal3 = HeicBytes(80000, 64);
  std::string videoBest = Mp4Bytes(220000, 65);
  std::string videoBestH264 = Mp4Bytes(180000, 66);
  std::string mobileOriginal1 = JpegBytes(70000, 67);
  std::string mobileOriginal2 = HeicBytes(60000, 68);
  std::string mobileMotion2 = Mp4Bytes(90000, 69);
  std::string rednoteOriginal1 = JpegBytes(110000, 70);
  std::string rednoteDisplay2 = WebpBytes(40000, 71);
  std::string expiringVideo = Mp4Bytes(600000, 72);
};
const ServedNotes2026& Notes2026Files();
// Where the expiring video's master breaks off, and the paths (host and path) of the expiring
// master and its backup.
inline constexpr size_t kExpiringMasterCut = 250000;
std::string ExpiringMasterFile();
std::string ExpiringBackupFile();

// The site's answers that stand between a user and a note, as served: what is pasted, and the
// status text and reason the job ends with. Nothing is saved for any of them.
struct ServedAnswer {
  const char* label;
  std::string pasted;
  const char* status;
  const char* reason;
};
std::vector<ServedAnswer> ServedSiteAnswers();

// Paths below the document root of the served files the tests switch off and on.
std::string PictureOriginalFile(int picture);  // 1..3
std::string PictureDisplayFile(int picture);
std::string MotionMasterFile();
std::string MotionBackupFile();
// The video note's addresses in the order the job tries them.
std::string VideoOriginFile();
std::string VideoH264MasterFile();
std::string VideoH264BackupFile();
std::string VideoH265MasterFile();

// The served video note's page as the page of note noteId, its original key removed and its
// one stream at address, with the given backups.
std::string VideoNotePageWithStream(const std::string& address, std::string_view noteId,
                                    const std::vector<std::string>& backups = {});

// The whole site: hosts, pages, files, redirects. Two servers of our own stand behind some of
// its addresses, for answers nginx cannot give (a body that breaks off with a validator, a
// silence): they are started here and live as long as the process.
quorvane::testing::SiteConfig ServeSite(quorvane::testing::NginxServer& server);

// Writes or removes a served file (path from the functions above).
void ServeFile(quorvane::testing::NginxServer& server, const std::string& path,
               const std::string& bytes);
void RemoveFile(quorvane::testing::NginxServer& server, const std::string& path);

}  // namespace quorvane::apptest
