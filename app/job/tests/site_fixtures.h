// Today's site served from loopback under its own host names (see quorvane/testing/site_hosts.h):
// the synthetic note pages, their pictures, videos and short links, and bytes of each file type.
#pragma once

#include <string>
#include <string_view>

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

// Addresses a user pastes.
std::string NoteAddress(std::string_view host, std::string_view noteId);  // with a token
inline constexpr const char* kShortLink = "http://xhslink.com/m/7AbCdEfGh";
inline constexpr const char* kDeadShortLink = "http://xhslink.com/m/deadLink1";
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
// one stream at address.
std::string VideoNotePageWithStream(const std::string& address, std::string_view noteId);

// The whole site: hosts, pages, files, redirects.
quorvane::testing::SiteConfig ServeSite(quorvane::testing::NginxServer& server);

// Writes or removes a served file (path from the functions above).
void ServeFile(quorvane::testing::NginxServer& server, const std::string& path,
               const std::string& bytes);
void RemoveFile(quorvane::testing::NginxServer& server, const std::string& path);

}  // namespace quorvane::apptest
