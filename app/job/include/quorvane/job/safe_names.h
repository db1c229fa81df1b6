// Names of files and folders made safe for the file systems people keep their notes on: FAT32,
// exFAT and NTFS (with Windows' rules, the strictest) as well as ext4. A name here is one path
// component in UTF-8; none of these functions touches the disk.
//
// The rules, in the order they are applied:
//  - Each character a file system refuses becomes '_': `\ / : * ? " < > |`, the control
//    characters U+0000..U+001F and U+007F, and also U+0080..U+009F (invisible, and refused by
//    exFAT). A byte that is not part of well-formed UTF-8 becomes '_' as well. Replacing rather
//    than dropping keeps the words of a title apart ("上/下" -> "上_下") and never makes two
//    different titles one name more often than needed.
//  - Dots and spaces are trimmed at both ends: Windows drops them at the end, and a leading dot
//    hides a file on Linux.
//  - An empty result takes the fallback (made safe the same way; "_" when it is empty too).
//  - At most kMaxNameBytes bytes of UTF-8 (ext4 counts bytes; FAT, exFAT and NTFS count UTF-16
//    units, never more than the bytes), cut at a character boundary before the tail (the
//    extension is kept), then trimmed again.
//  - A name whose part before its first dot, trailing spaces ignored, is a device name of
//    Windows (CON, PRN, AUX, NUL, COM0..COM9, LPT0..LPT9, COM¹ COM² COM³ LPT¹ LPT² LPT³; any
//    letter case) gets '_' after that part: "con.jpg" -> "con_.jpg", "NUL" -> "NUL_".
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace quorvane {

inline constexpr size_t kMaxNameBytes = 255;

// Every refused character and every byte outside well-formed UTF-8 replaced by '_' (the first
// rule alone). Never longer than the input.
std::string ReplaceRefusedCharacters(std::string_view utf8);

// The longest start of utf8 of at most maxBytes bytes that ends at a character boundary (a
// character's bytes are never split; a malformed byte counts as one character).
std::string_view CutAtCharacter(std::string_view utf8, size_t maxBytes);

// text without the dots and spaces at either end (the second rule alone).
std::string_view TrimDotsAndSpaces(std::string_view text);

// True when the part of name before its first dot, trailing spaces ignored, is a device name
// of Windows (any letter case): "CON", "con.txt", "Com1.tar.gz", "LPT¹", "NUL .txt".
bool IsReservedDeviceName(std::string_view name);

// A whole safe name: stem under every rule above, then tail appended as it is. The tail is what
// the caller composes from safe ASCII (a suffix such as " (2)" and an extension such as ".jpg");
// it is never cut, and it must leave room for a stem (at most 64 bytes).
// SafeName("a/b.", ".jpg", "x") == "a_b.jpg"; SafeName("", ".jpg", "x") == "x.jpg".
std::string SafeName(std::string_view stem, std::string_view tail, std::string_view fallback);

// A path (or a component) from UTF-8 and back, the same bytes on Linux and UTF-16 on Windows
// (a std::string alone would be read in the system's code page there). Never fails: on Windows
// what is not well-formed becomes U+FFFD either way.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8OfPath(const std::filesystem::path& path);

}  // namespace quorvane
