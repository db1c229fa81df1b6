// The type of a downloaded file from its first bytes. Input: the bytes as they are.
#include <string_view>

#include "fuzz_input.h"
#include "quorvane/site/file_type.h"

namespace {

using quorvane::FileType;
using quorvane::fuzzing::Check;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const FileType type = quorvane::FileTypeOfBytes(bytes);

  // Each type has its one extension; unknown takes the caller's.
  const std::string_view extension = quorvane::ExtensionOf(type, ".bin");
  Check(extension.size() >= 4 && extension.front() == '.', "an extension");
  Check((type == FileType::kUnknown) == (extension == ".bin"), "only unknown takes the default");
  Check(!(quorvane::IsPictureType(type) && quorvane::IsVideoType(type)), "picture or video");
  Check((type == FileType::kUnknown) ==
            !(quorvane::IsPictureType(type) || quorvane::IsVideoType(type)),
        "every known type is a picture or a video");

  // The signatures, read independently.
  const bool jpeg = bytes.starts_with("\xFF\xD8\xFF");
  const bool png = bytes.starts_with("\x89PNG\r\n\x1A\n");
  Check((type == FileType::kJpeg) == jpeg, "JPEG exactly by FF D8 FF");
  Check((type == FileType::kPng) == png, "PNG exactly by its signature");
  if (type == FileType::kWebp) {
    Check(bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP", "WebP by RIFF....WEBP");
  }
  const bool isoMedia = bytes.size() >= 12 && bytes.substr(4, 4) == "ftyp";
  if (type == FileType::kHeic || type == FileType::kAvif || quorvane::IsVideoType(type)) {
    Check(isoMedia, "HEIC, AVIF, MP4 and MOV only from an ftyp box");
  }

  // More bytes never change a decision made on the first ones, except inside an ftyp box,
  // whose compatible brands may come later.
  for (const size_t cut : {3u, 6u, 8u, 12u, 16u, 32u}) {
    if (cut > bytes.size()) break;
    const FileType early = quorvane::FileTypeOfBytes(bytes.substr(0, cut));
    if (early != FileType::kUnknown && !isoMedia) {
      Check(early == type, "a type decided on fewer bytes stays");
    }
  }
  return 0;
}
