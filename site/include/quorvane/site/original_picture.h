// The original-quality address of a note picture. A display address is
//   <scheme>://<host>/<time>/<signature>/<token>!<style>[?query]
// where <token> is a bare "1040g…" or holds one folder ("notes_pre_post/1040g…",
// "note_pre_post_uhdr/1040g…"). The original is https://ci.xiaohongshu.com/<token>, folder kept,
// in whatever format it was uploaded.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The token of a display address: the last path segment without its "!style" part, with the
// segment before it when that is a folder name (letters, digits and '_', at least one '_').
// Query and fragment are ignored. Empty when the address is no http(s) address, the path has
// fewer than two segments, or the token is empty or holds anything but letters, digits, '_'
// and '-'.
// ".../202612121200/0f1e…/notes_pre_post/1040g3k8…1!nd_dft_wlteh_webp_3" ->
// "notes_pre_post/1040g3k8…1"
// ".../202612121200/0f1e…/1040g2sg31…!nc_n_webp_mw_1" -> "1040g2sg31…"
std::string PictureToken(std::string_view displayAddress);

// "https://ci.xiaohongshu.com/" + PictureToken(displayAddress); empty when there is no token.
std::string OriginalPictureAddress(std::string_view displayAddress);

// The original video of a video note: "https://sns-video-bd.xhscdn.com/" + key; empty for an
// empty key or one holding anything but letters, digits, '_', '-', '.' and '/'.
std::string OriginalVideoAddress(std::string_view originVideoKey);

}  // namespace quorvane
