// TextBetween against the plain reference walk of reference_text.h (quote markers, the start
// position, letter case).
//
// Input: switches (bit 0 ignoreCase, bits 1..7 the start position less 8, so -8..119), then the
// fields text, left marker, right marker.
#include <cstdint>

#include "fuzz_input.h"
#include "quorvane/text/markers.h"
#include "reference_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const quorvane::fuzzing::FuzzInput input(data, size);
  const bool ignoreCase = input.Switch(0);
  const int32_t start = static_cast<int32_t>(input.Switches() >> 1) - 8;
  const quorvane::Text text(input.Field(0));
  const quorvane::Text left(input.Field(1));
  const quorvane::Text right(input.Field(2));

  quorvane::fuzzing::Check(
      quorvane::TextBetween(text, left, right, start, ignoreCase).View() ==
          quorvane::reference::Between(text.View(), left.View(), right.View(), start, ignoreCase),
      "TextBetween differs from the reference walk");
  return 0;
}
