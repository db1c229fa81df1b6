// The character-set names that pages declare, resolved as browsers resolve
// them: by the label table of the WHATWG Encoding Standard, so that "gb2312"
// (in any letter case, with surrounding blanks) reads as GBK, "latin1" and
// "us-ascii" as windows-1252, "utf-16" as UTF-16LE, and so on.
#pragma once

#include <optional>
#include <string_view>

namespace quorvane {

// The ICU converter name of the encoding the label stands for; std::nullopt
// for a label outside the table. Labels are matched after ASCII blanks are
// trimmed from both ends and ASCII letters are lower-cased.
//
// Left out of the table, so that their names reach ICU as they are written:
// the labels browsers read as the "replacement" encoding (hz-gb-2312,
// iso-2022-kr, iso-2022-cn...), which would turn a whole page into one
// U+FFFD, x-user-defined, and ISO-8859-16, which Debian's ICU data lacks.
std::optional<std::string_view> ConverterForCharsetLabel(std::string_view label);

// The ICU converter name of the encoding whose byte-order mark begins bytes
// ("UTF-8" after EF BB BF, "UTF-16LE" after FF FE, "UTF-16BE" after FE FF);
// std::nullopt without one. Browsers let the mark override a declared label.
std::optional<std::string_view> ConverterForByteOrderMark(std::string_view bytes);

}  // namespace quorvane
