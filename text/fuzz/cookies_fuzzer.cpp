// MergeCookies and its helpers against the documented algorithm followed step by step
// (reference_text.h): the merged list, what the call leaves in both arguments, and the helpers
// on their own.
//
// Input: switches (unused), then the fields old list, new list.
#include <cstdint>
#include <string>

#include "fuzz_input.h"
#include "quorvane/text/cookies.h"
#include "quorvane/text/text_array.h"
#include "reference_text.h"

using quorvane::fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace ref = quorvane::reference;
  const quorvane::fuzzing::FuzzInput input(data, size);
  quorvane::Text oldList(input.Field(0));
  quorvane::Text newList(input.Field(1));
  std::string expectedOld(oldList.View());
  std::string expectedNew(newList.View());

  const quorvane::Text merged = quorvane::MergeCookies(oldList, newList);
  const std::string expected = ref::MergeCookies(expectedOld, expectedNew);
  Check(merged.View() == expected, "MergeCookies differs from the documented steps");
  Check(oldList.View() == expectedOld, "MergeCookies leaves another old list");
  Check(newList.View() == expectedNew, "MergeCookies leaves another new list");

  // The helpers on the raw (unspaced) inputs.
  const quorvane::Text first(input.Field(0));
  const quorvane::Text second(input.Field(1));
  Check(quorvane::CookieName(first).View() == ref::CookieName(first.View()),
        "CookieName differs from the documented steps");
  Check(quorvane::DedupeList(first, second).View() == ref::DedupeList(first.View(), second.View()),
        "DedupeList differs from the documented steps");
  const quorvane::TextArray items = quorvane::SplitText(first, ";");
  const std::vector<std::string> referenceItems = ref::Split(first.View(), ";");
  Check(quorvane::HasCookieName(items, second) == ref::HasCookieName(referenceItems, second.View()),
        "HasCookieName differs from the documented steps");
  int32_t expectedIndex = -1;
  for (std::size_t i = 0; i < referenceItems.size() && expectedIndex == -1; ++i) {
    if (referenceItems[i] == second.View()) expectedIndex = static_cast<int32_t>(i + 1);
  }
  Check(quorvane::FindMember(items, second) == expectedIndex,
        "FindMember differs from the documented steps");
  return 0;
}
