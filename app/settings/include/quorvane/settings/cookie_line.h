// One Cookie line ("name=value; name2=value2") from what people paste when asked for their
// cookie, in any of the forms a browser gives it:
//   - the request's header line, "Cookie: a=1; b=2" (any letter case; among other header lines
//     copied with it, only the Cookie lines count, joined in order);
//   - the bare line "a=1; b=2" (also spread over several lines, one or more cookies a line);
//   - the cookie table of the browser's developer tools, copied as rows of cells separated by
//     tabs: name, value, domain, path, ... (Chrome, Edge, Firefox), its heading row ("Name",
//     "Value", ...) skipped;
//   - a cookies.txt file (domain, flag, path, secure, expiry, name, value; '#' comments, the
//     "#HttpOnly_" prefix of a domain kept as a row).
// Each cookie becomes "name=value" with blanks around name and value removed; an item without
// '=' is dropped, and so is one whose name is no token (empty, or holding a blank, a control
// character or one of ()<>@,;:\"/[]?={}, or starting with '#'), and a name given before (the
// first one stays, as a browser sends the most specific first). Control characters never reach
// the line: a line break inside a value ends it. The cookies are joined with "; ". Empty when
// nothing usable is found.
// Examples:
//   "Cookie: a1=x; web_session=040069"  -> "a1=x; web_session=040069"
//   "web_session\t040069\t.xiaohongshu.com\t/\n"
//   "a1\tx\t.xiaohongshu.com\t/\n"        -> "web_session=040069; a1=x"
//   "  a=1 ;; b = 2 ;c"                 -> "a=1; b=2"
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

std::string NormalizeCookie(std::string_view pasted);

}  // namespace quorvane
