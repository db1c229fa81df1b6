// INI text in the format Qt's QSettings (Qt 6, QSettings::IniFormat) writes and reads, for
// string values, so that a file written here is read by QSettings as the same strings and a file
// QSettings wrote is read here as QSettings would read it. No Qt is used.
//
// Keys are named as QSettings names them: "key" lives in the section [General], "group/key" in
// [group]. Text is UTF-8.
//
// Writing (the rules of QSettings' writer):
//   - sections in the order their first key comes, [General] first; a blank line between
//     sections; one "key=value" line each, ended by "\n";
//   - a key or section name keeps ASCII letters, digits, '_', '-' and '.'; '/' inside a key
//     becomes '\'; any other UTF-16 unit becomes %XX (up to U+00FF) or %UXXXX (uppercase hex);
//     a section named "general" (any case) is written [%General];
//   - a value holding a zero character is written as "@String(value)", else one starting with
//     '@' gets another '@' before it; '\' and '"' are escaped with '\';
//     \0 \a \b \f \n \r \t \v by their escapes; other control characters (below U+0020) as \x
//     and lowercase hex, and a hex digit right after \x.. or \0 as \x and its hex code too;
//     everything else (UTF-8 included) as it is; the whole value is quoted when it holds ';', ','
//     or '=', or when its written form starts or ends with a space.
//   Examples: {"cookie", "a=1; b=2"} -> "cookie=\"a=1; b=2\"";
//             {"note/name", "{title}"} -> "[note]\nname={title}";
//             {"folder", "@home"} -> "folder=@@home"; {"x", "\x01" "b"} -> "x=\\x1\\x62".
//
// Reading (the rules of QSettings' reader): a UTF-8 byte-order mark is skipped; lines end at an
// unquoted "\n" or "\r"; a '\' before a line end continues the line; ';' starts a comment outside
// quotes; "[name]" starts a section (trimmed, %XX and %UXXXX decoded, '\' read as '/'); a line
// without '=' is skipped. A value has blanks around it removed unless quoted, its escapes
// decoded (also \', \? and octal), and quotes removed. A value with an unquoted ',' is a list in
// QSettings: here its items are joined with ", " (what the window does with such a list too).
// "@@x" reads as "@x"; "@String(x)" and "@ByteArray(x)" as x; "@Invalid()" and QSettings' other
// "@Type(...)" values (its own variant types) are left out. A key given twice keeps its last
// value.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorvane {

// Keys and values in order; a key appears at most once in what ReadIniText gives.
using IniEntries = std::vector<std::pair<std::string, std::string>>;

std::string WriteIniText(const IniEntries& entries);
IniEntries ReadIniText(std::string_view text);

// The value of key, or nullptr when entries do not hold it.
const std::string* FindIniValue(const IniEntries& entries, std::string_view key);

}  // namespace quorvane
