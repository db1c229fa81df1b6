/*
 * Sorts bytes into a file type by their leading signature. JPEG, PNG, GIF and WebP each have fixed
 * magic bytes; a file with "ftyp" at offset 4 goes to IsoMediaType, which reads its brands to
 * choose AVIF, HEIC, MOV or MP4. IsPictureType, IsVideoType and ExtensionOf then map that type to
 * a class and a file name suffix.
 */
#include "quorvane/site/file_type.h"

#include <algorithm>
#include <array>

namespace quorvane {
namespace {

enum class BrandKind { kOther, kAvif, kHeic, kGenericHeif, kQuickTime };

BrandKind KindOfBrand(std::string_view brand) {
  // Brands are four bytes each, so "qt  " keeps its two trailing spaces to match.
  static constexpr std::array<std::string_view, 6> kHeic = {"heic", "heix", "hevc",
                                                            "hevx", "heim", "heis"};
  if (brand == "avif" || brand == "avis") return BrandKind::kAvif;
  if (std::find(kHeic.begin(), kHeic.end(), brand) != kHeic.end()) return BrandKind::kHeic;
  // mif1/msf1 only say "some HEIF image": an AVIF file may carry them as its major brand.
  if (brand == "mif1" || brand == "msf1") return BrandKind::kGenericHeif;
  if (brand == "qt  ") return BrandKind::kQuickTime;
  return BrandKind::kOther;
}

FileType IsoMediaType(std::string_view bytes) {
  // FileTypeOfBytes calls this only with at least 12 bytes, so the major brand at 8..11 is always
  // there.
  const BrandKind major = KindOfBrand(bytes.substr(8, 4));
  if (major == BrandKind::kAvif) return FileType::kAvif;
  if (major == BrandKind::kHeic) return FileType::kHeic;
  if (major == BrandKind::kQuickTime) return FileType::kMov;
  // The box's own size bounds its compatible brands (after major brand and minor version).
  const size_t boxSize = (static_cast<size_t>(static_cast<unsigned char>(bytes[0])) << 24) |
                         (static_cast<size_t>(static_cast<unsigned char>(bytes[1])) << 16) |
                         (static_cast<size_t>(static_cast<unsigned char>(bytes[2])) << 8) |
                         static_cast<size_t>(static_cast<unsigned char>(bytes[3]));
  // The scan stops at the box's end and also at the buffer's end. For a 24-byte box, the
  // compatible brands are at 16 and 20. A stated size of 0 scans nothing, so only the major brand
  // decides.
  const size_t end = std::min(boxSize, bytes.size());
  bool avif = false;
  bool heic = false;
  bool heif = major == BrandKind::kGenericHeif;
  for (size_t at = 16; at + 4 <= end; at += 4) {
    switch (KindOfBrand(bytes.substr(at, 4))) {
      case BrandKind::kAvif:
        avif = true;
        break;
      case BrandKind::kHeic:
        heic = true;
        break;
      case BrandKind::kGenericHeif:
        heif = true;
        break;
      default:
        break;
    }
  }
  // AVIF wins over HEIF. A major brand of "mif1" with "avif" among the compatible brands gives
  // kAvif.
  if (avif) return FileType::kAvif;
  if (heic || heif) return FileType::kHeic;
  // Any ftyp file with no image brand counts as MP4, for example a major brand of "isom" with
  // nothing else.
  return FileType::kMp4;
}

}  // namespace

FileType FileTypeOfBytes(std::string_view b) {
  if (b.size() >= 3 && b.substr(0, 3) == "\xFF\xD8\xFF") return FileType::kJpeg;
  if (b.size() >= 8 && b.substr(0, 8) == "\x89PNG\r\n\x1A\n") return FileType::kPng;
  if (b.size() >= 6 && (b.substr(0, 6) == "GIF87a" || b.substr(0, 6) == "GIF89a")) {
    return FileType::kGif;
  }
  if (b.size() >= 12 && b.substr(0, 4) == "RIFF" && b.substr(8, 4) == "WEBP") {
    return FileType::kWebp;
  }
  if (b.size() >= 12 && b.substr(4, 4) == "ftyp") return IsoMediaType(b);
  return FileType::kUnknown;
}

bool IsPictureType(FileType type) {
  switch (type) {
    case FileType::kJpeg:
    case FileType::kPng:
    case FileType::kGif:
    case FileType::kWebp:
    case FileType::kHeic:
    case FileType::kAvif:
      return true;
    default:
      return false;
  }
}

bool IsVideoType(FileType type) { return type == FileType::kMp4 || type == FileType::kMov; }

std::string_view ExtensionOf(FileType type, std::string_view unknownExtension) {
  switch (type) {
    case FileType::kJpeg:
      return ".jpg";
    case FileType::kPng:
      return ".png";
    case FileType::kGif:
      return ".gif";
    case FileType::kWebp:
      return ".webp";
    case FileType::kHeic:
      return ".heic";
    case FileType::kAvif:
      return ".avif";
    case FileType::kMp4:
      return ".mp4";
    case FileType::kMov:
      return ".mov";
    case FileType::kUnknown:
      break;
  }
  // This is reached for kUnknown and for any value outside the switch.
  return unknownExtension;
}

}  // namespace quorvane
