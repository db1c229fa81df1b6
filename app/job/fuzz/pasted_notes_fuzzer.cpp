// The notes of one paste: never none; one note is the paste itself, unchanged; several stand in
// the paste in order, each trimmed and not empty.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_input.h"
#include "quorvane/job/pasted_notes.h"

using quorvane::fuzzing::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view pasted(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> notes = quorvane::SplitPastedNotes(pasted);
  Check(!notes.empty(), "no note at all");
  if (notes.size() == 1) {
    Check(notes[0] == pasted, "a single note is not the paste as it was");
    return 0;
  }
  size_t from = 0;
  for (const std::string& note : notes) {
    Check(!note.empty(), "an empty note");
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    Check(!blank(note.front()) && !blank(note.back()), "a note not trimmed");
    const size_t at = pasted.find(note, from);
    Check(at != std::string_view::npos, "a note that does not stand in the paste in order");
    from = at + note.size();
  }
  return 0;
}
