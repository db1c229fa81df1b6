#include "quorvane/site/original_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvane {
namespace {

TEST(PictureTokenTest, EachDisplayAddressShape) {
  const struct {
    const char* display;
    const char* token;
  } rows[] = {
      // Tokens in a folder keep it.
      {"http://sns-webpic-qc.xhscdn.com/202612121200/0f1e2d3c4b5a69788796a5b4c3d2e1f0/"
       "notes_pre_post/1040g3k831pic0000001g5o0aaaaaaaaaaaaaaa1!nd_dft_wlteh_webp_3",
       "notes_pre_post/1040g3k831pic0000001g5o0aaaaaaaaaaaaaaa1"},
      {"http://sns-webpic-qc.xhscdn.com/202612121200/2f1e2d3c4b5a69788796a5b4c3d2e1f0/"
       "note_pre_post_uhdr/1040g3r831pic0000002g5o0aaaaaaaaaaaaaaa2!nd_dft_wlteh_webp_3",
       "note_pre_post_uhdr/1040g3r831pic0000002g5o0aaaaaaaaaaaaaaa2"},
      // Bare tokens: the signature and time before them are no folder.
      {"http://sns-webpic-qc.xhscdn.com/202612121200/aa00aa00aa00aa00aa00aa00aa00aa00/"
       "1040g2sg31feedfeedfeed05o0aaaaaaaaaaaaaaa!nc_n_webp_mw_1",
       "1040g2sg31feedfeedfeed05o0aaaaaaaaaaaaaaa"},
      {"https://sns-webpic-qc.xhscdn.com/202612121200/0f1e/1040g2sg31x", "1040g2sg31x"},
      // rednote's CDN with its query; a fragment; no style part.
      {"https://i10.rednotecdn.com/202612121200/0f1e/notes_pre_post/1040g3k8tok!nd_dft_wlteh_webp_3"
       "?src=A",
       "notes_pre_post/1040g3k8tok"},
      {"https://i10.rednotecdn.com/202612121200/0f1e/1040g3k8tok!nd?src=A#x", "1040g3k8tok"},
      // Any folder name is kept by its place after the stamp and the signature.
      {"http://sns-webpic-qc.xhscdn.com/202612121200/5e1e2d3c4b5a69788796a5b4c3d2e1f0/spectrum/"
       "1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1!nd_dft_wlteh_webp_3",
       "spectrum/1040g3k031spec0000001g5o0aaaaaaaaaaaaaaa1"},
      {"http://sns-webpic-qc.xhscdn.com/202612121200/6e1e2d3c4b5a69788796a5b4c3d2e1f0/notes_uhdr/"
       "1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2!nd_dft_wlteh_webp_3",
       "notes_uhdr/1040g3r831uhdr0000002g5o0aaaaaaaaaaaaaaa2"},
      {"http://sns-webpic-qc.xhscdn.com/202612121200/7e1e/newfolder2027/1040g3k8tok!nd_dft",
       "newfolder2027/1040g3k8tok"},
      {"http://sns-webpic-qc.xhscdn.com/202612121200/7e1e/pre-post/1040g3k8tok!nd_dft",
       "pre-post/1040g3k8tok"},
      {"http://sns-webpic-qc.xhscdn.com/202612121200/7e1e/a/b_c/1040g3k8tok!nd_dft",
       "a/b_c/1040g3k8tok"},
      {"http://sns-web-i10.rednotecdn.com/202612121200/7e1e/spectrum/1040g3k8tok!nd_dft?src=A",
       "spectrum/1040g3k8tok"},
      {"https://i10.rednotecdn.com/202612121200/7e1e/notes_uhdr/1040g3k8tok!nd_dft?src=A&x=1",
       "notes_uhdr/1040g3k8tok"},
      // Two segments: no stamp and signature, the original's own shape, kept whole.
      {"HTTPS://CI.XIAOHONGSHU.COM/notes_pre_post/1040g3k8tok", "notes_pre_post/1040g3k8tok"},
      {"https://ci.xiaohongshu.com/spectrum/1040g3k8tok", "spectrum/1040g3k8tok"},
      {"http://h/a/tok-en_1!s!t", "a/tok-en_1"},
      // Three segments: the second is the signature, whatever it looks like.
      {"http://h/t/folder/1040g", "1040g"},
      {"http://h/t/fol-der_x/1040g", "1040g"},
      {"http://h/t!x/s%20/1040g", "1040g"},
      // No token.
      {"http://sns-webpic-qc.xhscdn.com/1040g3k831pic", ""},  // too short a path
      {"http://sns-webpic-qc.xhscdn.com/", ""},
      {"http://sns-webpic-qc.xhscdn.com", ""},
      {"http://h/a/b/", ""},
      {"http://h/a/!style", ""},
      {"http://h/a/tok%20en!s", ""},
      {"http://h/a/tok.jpg", ""},
      // An empty or odd segment among the kept ones, or an empty one anywhere.
      {"http://h/t/s/fol.der/1040g!s", ""},
      {"http://h/t/s/fol%5Fder/1040g!s", ""},
      {"http://h/t/s/fol!der/1040g!s", ""},
      {"http://h/t/s//1040g!s", ""},
      {"http://h//s/f/1040g!s", ""},
      {"http://h/t/s/../1040g!s", ""},
      {"ftp://h/a/1040g3k8!s", ""},
      {"//h/a/1040g3k8!s", ""},
      {"/a/1040g3k8!s", ""},
      {"", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.display);
    EXPECT_EQ(PictureToken(row.display), row.token);
    EXPECT_EQ(OriginalPictureAddress(row.display),
              *row.token ? std::string("https://ci.xiaohongshu.com/") + row.token : "");
  }
}

TEST(OriginalVideoAddressTest, KeyCharacters) {
  const struct {
    const char* key;
    const char* address;
  } rows[] = {
      {"pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5",
       "https://sns-video-bd.xhscdn.com/pre_post/1040g2t031video000001g5o0aaaaaaaaaaaaaaa5"},
      {"a-b.c_d", "https://sns-video-bd.xhscdn.com/a-b.c_d"},
      {"", ""},
      {"a b", ""},
      {"a?b", ""},
      {"a#b", ""},
      {"a%2Fb", ""},
      {"\xE7\x8C\xAB", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.key);
    EXPECT_EQ(OriginalVideoAddress(row.key), row.address);
  }
}

}  // namespace
}  // namespace quorvane
