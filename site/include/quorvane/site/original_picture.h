// The original-quality address of a note picture. A display address is
//   <scheme>://<host>/<stamp>/<signature>/<folder>/<name>!<style>[?query]
// or the same without "<folder>/", on the site's picture hosts (sns-webpic-qc.xhscdn.com) and
// rednote's (sns-web-i10.rednotecdn.com, i10.rednotecdn.com, with "?src=A"). Folders seen:
// spectrum, notes_pre_post, note_pre_post_uhdr, notes_uhdr; any other name counts the same. The
// original is https://ci.xiaohongshu.com/<folder>/<name> (or /<name>), in whatever format it was
// uploaded; the job falls back to the display address when the original is refused.
#pragma once

#include <string>
#include <string_view>

namespace quorvane {

// The token of a display address: the path's segments after the first two (the stamp and the
// signature), the last one without its "!style" part, joined by '/'. The folder is kept by its
// place, not by its name. A path of exactly two segments has no stamp and signature: it is the
// original's own shape "<folder>/<name>" and is kept whole. Query and fragment are ignored.
// Empty when the address is no http(s) address, the path has fewer than two segments or an empty
// one, or a kept segment is empty or holds anything but letters, digits, '_' and '-'.
// ".../202612121200/0f1e…/spectrum/1040g3k8…1!nd_dft_wlteh_webp_3" -> "spectrum/1040g3k8…1"
// ".../202612121200/0f1e…/1040g2sg31…!nc_n_webp_mw_1" -> "1040g2sg31…"
std::string PictureToken(std::string_view displayAddress);

// "https://ci.xiaohongshu.com/" + PictureToken(displayAddress); empty when there is no token.
std::string OriginalPictureAddress(std::string_view displayAddress);

// The original video of a video note: "https://sns-video-bd.xhscdn.com/" + key; empty for an
// empty key or one holding anything but letters, digits, '_', '-', '.' and '/'.
std::string OriginalVideoAddress(std::string_view originVideoKey);

}  // namespace quorvane
