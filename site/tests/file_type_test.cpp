/*
 * Tests FileTypeOfBytes, which names a file's format from its first bytes, together with
 * ExtensionOf and the picture and video predicates. The first table covers each format's
 * signature, the ISO media brands that separate AVIF, HEIC, MP4 and MOV, and inputs too short or
 * unknown. Those last give kUnknown and the default extension. Ftyp builds the ISO media boxes the
 * rows need.
 */
#include "quorvane/site/file_type.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

// An ISO media file's start: the ftyp box with its size, major brand, minor version and
// compatible brands.
std::string Ftyp(const std::string& major, const std::string& compatible) {
  // The size counts the 8-byte header, the 4-byte major brand and the 4-byte minor version plus
  // the compatible brands. For example, "mif1miafMA1B" gives 16 + 12 = 28.
  const size_t size = 16 + compatible.size();
  // Only the last of the four big-endian size bytes is set, so the compatible brands must stay
  // under 240 bytes.
  std::string box = {'\0', '\0', '\0', static_cast<char>(size)};
  // Eight filler bytes follow the box, so a reader that looks past the box's end finds no brand
  // there.
  return box + "ftyp" + major + std::string(4, '\0') + compatible + std::string(8, 'x');
}

// Rows show that an unknown major brand still reads as MP4. A generic HEIF brand is AVIF only when
// avif is among its compatible brands, and HEIC otherwise. Twelve bytes are enough when the major
// brand alone decides.
TEST(FileTypeOfBytesTest, EachFormatsFirstBytes) {
  const struct {
    const char* name;
    std::string bytes;
    FileType type;
    const char* extension;
  } rows[] = {
      {"jpeg", "\xFF\xD8\xFF\xE0\0\x10JFIF", FileType::kJpeg, ".jpg"},
      {"jpeg, three bytes", "\xFF\xD8\xFF", FileType::kJpeg, ".jpg"},
      {"png", std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), FileType::kPng, ".png"},
      {"gif87a", "GIF87a\x01\0", FileType::kGif, ".gif"},
      {"gif89a", "GIF89a", FileType::kGif, ".gif"},
      {"webp", std::string("RIFF\x24\0\0\0WEBPVP8 ", 16), FileType::kWebp, ".webp"},
      {"avif", Ftyp("avif", "mif1miafMA1B"), FileType::kAvif, ".avif"},
      {"avif sequence", Ftyp("avis", "msf1"), FileType::kAvif, ".avif"},
      {"avif under a generic heif brand", Ftyp("mif1", "mif1avifmiaf"), FileType::kAvif, ".avif"},
      {"heic", Ftyp("heic", "mif1heic"), FileType::kHeic, ".heic"},
      {"heix", Ftyp("heix", ""), FileType::kHeic, ".heic"},
      {"hevc sequence", Ftyp("hevc", ""), FileType::kHeic, ".heic"},
      {"generic heif", Ftyp("mif1", "mif1heic"), FileType::kHeic, ".heic"},
      {"generic heif alone", Ftyp("mif1", ""), FileType::kHeic, ".heic"},
      {"mp4 isom", Ftyp("isom", "isomiso2avc1mp41"), FileType::kMp4, ".mp4"},
      {"mp4 mp42", Ftyp("mp42", "mp42isom"), FileType::kMp4, ".mp4"},
      {"unknown brand", Ftyp("zzzz", ""), FileType::kMp4, ".mp4"},
      {"mov", Ftyp("qt  ", "qt  "), FileType::kMov, ".mov"},
      {"ftyp, twelve bytes",
       std::string("\0\0\0\x18"
                   "ftypheic",
                   12),
       FileType::kHeic, ".heic"},
      // Brands after the box's end belong to the next box.
      {"brand past the box",
       std::string("\0\0\0\x10"
                   "ftypisom\0\0\0\0",
                   16) +
           "avif",
       FileType::kMp4, ".mp4"},
      // Too short to decide, or nothing known: the caller's default.
      {"empty", "", FileType::kUnknown, ".jpg"},
      {"two jpeg bytes", "\xFF\xD8", FileType::kUnknown, ".jpg"},
      {"png cut", "\x89PNG\r\n", FileType::kUnknown, ".jpg"},
      {"gif cut", "GIF89", FileType::kUnknown, ".jpg"},
      {"gif other version", "GIF90a", FileType::kUnknown, ".jpg"},
      {"webp cut", std::string("RIFF\x24\0\0\0WEB", 11), FileType::kUnknown, ".jpg"},
      {"riff wave", std::string("RIFF\x24\0\0\0WAVEfmt ", 16), FileType::kUnknown, ".jpg"},
      {"ftyp cut",
       std::string("\0\0\0\x18"
                   "ftypav",
                   10),
       FileType::kUnknown, ".jpg"},
      {"html", "<!doctype html>", FileType::kUnknown, ".jpg"},
      {"bmp", std::string("BM\x36\0\0\0\0\0\0\0\x36\0", 12), FileType::kUnknown, ".jpg"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const FileType type = FileTypeOfBytes(row.bytes);
    EXPECT_EQ(type, row.type);
    // Called with no default, ExtensionOf gives ".jpg" for kUnknown, as every unknown row shows.
    EXPECT_EQ(ExtensionOf(type), row.extension);
  }
}

// Each type is a picture or a video, and only kUnknown is neither. A default extension passed in
// is used for kUnknown alone.
TEST(FileTypeTest, PictureOrVideoAndTheUnknownExtension) {
  const struct {
    FileType type;
    bool picture;
    bool video;
  } rows[] = {
      {FileType::kUnknown, false, false}, {FileType::kJpeg, true, false},
      {FileType::kPng, true, false},      {FileType::kGif, true, false},
      {FileType::kWebp, true, false},     {FileType::kHeic, true, false},
      {FileType::kAvif, true, false},     {FileType::kMp4, false, true},
      {FileType::kMov, false, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.type));
    EXPECT_EQ(IsPictureType(row.type), row.picture);
    EXPECT_EQ(IsVideoType(row.type), row.video);
  }
  EXPECT_EQ(ExtensionOf(FileType::kUnknown, ".bin"), ".bin");
  EXPECT_EQ(ExtensionOf(FileType::kPng, ".bin"), ".png");
}

}  // namespace
}  // namespace quorvane
