// The texts the job writes into the status bar (status_texts.h, the page fetch's numbered
// messages) and the command line's words about a note, in the user's language: one table, read
// by the window and the command line alike. Each row is keyed by its reason, the word a machine
// reads ("note_missing", "sign_in_needed", ...), and holds the Chinese text (UTF-8, the job's own
// words, byte for byte) and its English; a row with numbers names them %1, %2, %3 in both texts.
//
//   StatusInLanguage("成功 4，失败 1", kEnglish) -> "Saved 4, failed 1"
//   StatusInLanguage("712 服务器未响应! (reset)", kEnglish)
//       -> "712 The server did not respond! (reset)"
//   StatusInLanguage(anything, kChinese) -> anything
//   ReasonOfStatus("需要登录（请设置 Cookie）") -> "sign_in_needed"
#pragma once

#include <string>
#include <string_view>

#include "quorvane/settings/language.h"

namespace quorvane {

// The text in language. For Chinese the text as it is. For English the row's English when the
// text is one of the table's (its numbers carried over, a numbered message's detail after it
// kept), else the text as it is (a server's own words).
std::string StatusInLanguage(std::string_view chineseUtf8, UiLanguage language);

// The reason of a status text, or empty when the table does not know the text. Texts that ask
// the user to sign in start with "需要登录" and all give "sign_in_needed".
std::string_view ReasonOfStatus(std::string_view chineseUtf8);

// The text of a reason whose row has no numbers, in language; empty for any other reason.
std::string ReasonText(std::string_view reason, UiLanguage language);

}  // namespace quorvane
