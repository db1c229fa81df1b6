// The type of a downloaded file from its first bytes (at least 12 are needed for the ISO
// media formats; fewer give what can be decided, else unknown).
#pragma once

#include <string_view>

namespace quorvane {

enum class FileType { kUnknown, kJpeg, kPng, kGif, kWebp, kHeic, kAvif, kMp4, kMov };

// JPEG FF D8 FF; PNG 89 'PNG' 0D 0A 1A 0A; GIF "GIF87a"/"GIF89a"; WebP "RIFF" ???? "WEBP";
// an ISO media "ftyp" box at offset 4: major brand avif/avis -> AVIF, heic/heix/hevc/hevx/
// heim/heis -> HEIC, "qt  " -> MOV; any other major brand (the generic HEIF mif1/msf1 among
// them, which AVIF files carry too) is decided by the compatible brands within the box's size:
// avif/avis -> AVIF, else a HEIC brand or mif1/msf1 anywhere -> HEIC, else MP4.
FileType FileTypeOfBytes(std::string_view firstBytes);

bool IsPictureType(FileType type);  // JPEG, PNG, GIF, WebP, HEIC, AVIF
bool IsVideoType(FileType type);    // MP4, MOV

// ".jpg", ".png", ".gif", ".webp", ".heic", ".avif", ".mp4", ".mov"; kUnknown gives
// unknownExtension.
std::string_view ExtensionOf(FileType type, std::string_view unknownExtension = ".jpg");

}  // namespace quorvane
