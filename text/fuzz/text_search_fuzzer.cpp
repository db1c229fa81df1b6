// FindText, ReplaceText, SplitText, TrimSpaces, RemoveSpaces and CompareText against the plain
// reference walks of reference_text.h.
//
// Input: switches (bit 0 ignoreCase for the search, bit 1 caseSensitive for the replacement,
// bits 2..7 the start position less 4, so -4..59), then the fields text, target, replacement.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "quorvane/text/text.h"
#include "quorvane/text/text_array.h"
#include "reference_text.h"

using quorvane::fuzzing::Check;

namespace {

int Sign(int32_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

bool IsAscii(std::string_view text) {
  for (const char byte : text) {
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

std::string FoldedAscii(std::string_view text) {
  std::string folded(text);
  for (char& byte : folded) byte = quorvane::reference::FoldAscii(byte);
  return folded;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ref = quorvane::reference;
  const quorvane::fuzzing::FuzzInput input(data, size);
  const bool ignoreCase = input.Switch(0);
  const bool caseSensitive = input.Switch(1);
  const int32_t start = static_cast<int32_t>(input.Switches() >> 2) - 4;
  const quorvane::Text text(input.Field(0));
  const quorvane::Text target(input.Field(1));
  const quorvane::Text replacement(input.Field(2));

  Check(quorvane::FindText(text, target, start, ignoreCase) ==
            ref::Find(text.View(), target.View(), start, ignoreCase),
        "FindText differs from the reference walk");

  Check(quorvane::ReplaceText(text, target, replacement, caseSensitive).View() ==
            ref::Replace(text.View(), target.View(), replacement.View(), caseSensitive),
        "ReplaceText differs from the reference walk");

  const quorvane::TextArray pieces = quorvane::SplitText(text, target);
  const std::vector<std::string> expectedPieces = ref::Split(text.View(), target.View());
  Check(pieces.Size() == static_cast<int32_t>(expectedPieces.size()),
        "SplitText gives another number of pieces than the reference walk");
  for (int32_t i = 1; i <= pieces.Size(); ++i) {
    Check(pieces[i].View() == expectedPieces[static_cast<std::size_t>(i - 1)],
          "SplitText gives another piece than the reference walk");
  }

  Check(quorvane::TrimSpaces(text).View() == ref::Trim(text.View()),
        "TrimSpaces differs from the reference walk");
  Check(quorvane::RemoveSpaces(text).View() == ref::RemoveSpaces(text.View()),
        "RemoveSpaces differs from the reference walk");

  const int32_t exact = quorvane::CompareText(text, target, true);
  Check(exact == ref::CompareExactly(text.View(), target.View()),
        "CompareText (case sensitive) differs from the reference walk");
  // Without case: no reference for the two-byte upper-case table, but the order must still be
  // an order, equal texts stay equal, and ASCII texts compare as their upper-case bytes.
  const int32_t folded = quorvane::CompareText(text, target, false);
  Check(folded == -quorvane::CompareText(target, text, false),
        "CompareText (ignoring case) is not antisymmetric");
  Check(quorvane::CompareText(text, text, false) == 0,
        "CompareText (ignoring case) of a text "
        "with itself is not 0");
  Check(exact != 0 || folded == 0, "texts equal with case differ without it");
  if (IsAscii(text.View()) && IsAscii(target.View())) {
    Check(folded == Sign(FoldedAscii(text.View()).compare(FoldedAscii(target.View()))),
          "CompareText (ignoring case) of ASCII texts differs from comparing upper case");
  }
  return 0;
}
