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

// The Windows code page of the encoding the label stands for (the same table):
// 65001 for UTF-8, 1200 and 1201 for UTF-16LE and BE (which only our own code
// reads), 936 for the GBK labels...; std::nullopt for a label outside the
// table and for ISO-8859-10 and ISO-8859-14, which Windows has no code page for.
std::optional<unsigned> CodePageForCharsetLabel(std::string_view label);

// The ICU converter name of the encoding whose byte-order mark begins bytes
// ("UTF-8" after EF BB BF, "UTF-16LE" after FF FE, "UTF-16BE" after FE FF);
// std::nullopt without one. Browsers let the mark override a declared label.
// Each name is also a label of the table.
std::optional<std::string_view> ConverterForByteOrderMark(std::string_view bytes);

}  // namespace quorvane
