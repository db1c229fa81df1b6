/*
 * Resolves charset labels and byte-order marks against a fixed table of encodings.
 * EncodingForLabel trims and lower-cases a label and searches kEncodings in order, returning the
 * first entry that lists it. ConverterForCharsetLabel and CodePageForCharsetLabel both go through
 * it and differ only in the field they return, with a code page of 0 giving no answer.
 * ConverterForByteOrderMark looks only at the leading bytes and does not use the table.
 */
#include "charset_labels.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "quorvane/text/ascii.h"

namespace quorvane {
namespace {

// One encoding: the converter and code page that read it, and every label that names it. Labels
// are compared exactly against the lowered input, so each must be written in lower case to be
// found.
struct Encoding {
  std::string_view converter;  // ICU's name
  unsigned codePage;           // Windows' number; 0 where Windows has no such code page
  std::initializer_list<std::string_view> labels;
};

// The WHATWG Encoding Standard's labels, encoding by encoding, with the ICU
// converter and the Windows code page that read each. GBK is Windows code page
// 936 itself. Windows' Big5 (950) lacks the Hong Kong supplement.
const Encoding kEncodings[] = {
    {"UTF-8",
     65001,
     {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
    {"ibm-866_P100-1995", 866, {"866", "cp866", "csibm866", "ibm866"}},
    {"ISO-8859-2",
     28592,
     {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2",
      "iso_8859-2:1987", "l2", "latin2"}},
    {"ISO-8859-3",
     28593,
     {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3",
      "iso_8859-3:1988", "l3", "latin3"}},
    {"ISO-8859-4",
     28594,
     {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4",
      "iso_8859-4:1988", "l4", "latin4"}},
    {"ISO-8859-5",
     28595,
     {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595",
      "iso_8859-5", "iso_8859-5:1988"}},
    {"ISO-8859-6",
     28596,
     {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114",
      "iso-8859-6", "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596",
      "iso_8859-6", "iso_8859-6:1987"}},
    {"ISO-8859-7",
     28597,
     {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126",
      "iso8859-7", "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
    // ISO-8859-8 and ISO-8859-8-I differ only in the direction of display.
    {"ISO-8859-8",
     28598,
     {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138",
      "iso8859-8", "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual", "csiso88598i",
      "iso-8859-8-i", "logical"}},
    {"ISO-8859-10",
     0,
     {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
    {"ISO-8859-13", 28603, {"iso-8859-13", "iso8859-13", "iso885913"}},
    {"ISO-8859-14", 0, {"iso-8859-14", "iso8859-14", "iso885914"}},
    {"ISO-8859-15",
     28605,
     {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
    {"KOI8-R", 20866, {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
    {"KOI8-U", 21866, {"koi8-ru", "koi8-u"}},
    {"macintosh", 10000, {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
    {"windows-874",
     874,
     {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
    {"windows-1250", 1250, {"cp1250", "windows-1250", "x-cp1250"}},
    {"windows-1251", 1251, {"cp1251", "windows-1251", "x-cp1251"}},
    {"windows-1252",
     1252,
     {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1",
      "iso-ir-100", "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1",
      "us-ascii", "windows-1252", "x-cp1252"}},
    {"windows-1253", 1253, {"cp1253", "windows-1253", "x-cp1253"}},
    {"windows-1254",
     1254,
     {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9",
      "iso_8859-9:1989", "l5", "latin5", "windows-1254", "x-cp1254"}},
    {"windows-1255", 1255, {"cp1255", "windows-1255", "x-cp1255"}},
    {"windows-1256", 1256, {"cp1256", "windows-1256", "x-cp1256"}},
    {"windows-1257", 1257, {"cp1257", "windows-1257", "x-cp1257"}},
    {"windows-1258", 1258, {"cp1258", "windows-1258", "x-cp1258"}},
    {"x-mac-cyrillic", 10007, {"x-mac-cyrillic", "x-mac-ukrainian"}},
    {"windows-936-2000",
     936,
     {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk",
      "iso-ir-58", "x-gbk"}},
    {"gb18030", 54936, {"gb18030"}},
    // Browsers' Big5 is Big5 with the Hong Kong supplement.
    {"Big5-HKSCS", 950, {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
    {"EUC-JP", 20932, {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
    {"ISO-2022-JP", 50220, {"csiso2022jp", "iso-2022-jp"}},
    {"windows-31j",
     932,
     {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j",
      "x-sjis"}},
    // Browsers' EUC-KR is Windows code page 949.
    {"windows-949-2000",
     949,
     {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987",
      "ks_c_5601-1989", "ksc5601", "ksc_5601", "windows-949"}},
    {"UTF-16BE", 1201, {"unicodefffe", "utf-16be"}},
    {"UTF-16LE",
     1200,
     {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
};

// What the label table's lookup trims: the WHATWG Encoding Standard's ASCII white space, which
// leaves out the vertical tab.
constexpr std::string_view kLabelBlanks = "\t\n\f\r ";

// The table's encoding of label; null for a label outside the table.
const Encoding* EncodingForLabel(std::string_view label) {
  // Blanks are cut from both ends only, and a label of nothing but blanks becomes empty and finds
  // nothing. "  GB2312\t" becomes "GB2312", then "gb2312", which gives windows-936-2000 and 936.
  const size_t first = label.find_first_not_of(kLabelBlanks);
  label = first == std::string_view::npos
              ? std::string_view()
              : label.substr(first, label.find_last_not_of(kLabelBlanks) - first + 1);
  // No label is longer than this; a longer name cannot be one.
  constexpr std::size_t kLongestLabel = 24;
  // The length check also keeps the copy into the fixed 24-byte array within bounds; the array
  // needs no terminator because wanted is built with the label's own size.
  if (label.empty() || label.size() > kLongestLabel) return nullptr;
  std::array<char, kLongestLabel> lower{};
  std::transform(label.begin(), label.end(), lower.begin(), AsciiLower);
  const std::string_view wanted(lower.data(), label.size());
  // A linear walk of every label of every encoding; the first entry listing the label wins.
  for (const Encoding& encoding : kEncodings) {
    for (const std::string_view known : encoding.labels) {
      if (known == wanted) return &encoding;
    }
  }
  return nullptr;
}

}  // namespace

std::optional<std::string_view> ConverterForCharsetLabel(std::string_view label) {
  // An unknown label, and a blank or over-long one, gives std::nullopt.
  const Encoding* const encoding = EncodingForLabel(label);
  if (encoding == nullptr) return std::nullopt;
  return encoding->converter;
}

std::optional<unsigned> CodePageForCharsetLabel(std::string_view label) {
  const Encoding* const encoding = EncodingForLabel(label);
  // ISO-8859-10 and ISO-8859-14 have a converter but a code page of 0, so their labels give a
  // converter and no code page.
  if (encoding == nullptr || encoding->codePage == 0) return std::nullopt;
  return encoding->codePage;
}

std::optional<std::string_view> ConverterForByteOrderMark(std::string_view bytes) {
  // The three-byte UTF-8 mark is tested first, and the two UTF-16 marks cannot both match since
  // their first bytes differ. Anything else, including fewer bytes than a whole mark, gives no
  // answer.
  if (bytes.starts_with("\xEF\xBB\xBF")) return "UTF-8";
  if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
  if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
  return std::nullopt;
}

}  // namespace quorvane
