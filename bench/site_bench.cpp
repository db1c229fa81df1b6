// The note page's state reader (ReadNoteState: FindStateScript, StateTextAsJson, then the
// parser's events down to the one note) over a realistic big page: the picture note with a feed
// of 300 other notes (about 1.2 MiB of state), measured beside nlohmann-json's own
// parse of the same object into a tree (as JSON, rewritten outside the timing). Prints the ratio the reader is held to:
//   ReadNoteState / nlohmann-json parse      <= 1.5
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "quorvane/site/note_state.h"
#include "ratio_reporter.h"

namespace quorvane {
namespace {

constexpr int kFeedNotes = 300;

std::string ReadFixture(const char* name) {
  std::ifstream file(std::string(QUORVANE_NOTE_PAGES) + "/" + name, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The picture note's page with kFeedNotes copies of its note in the feed, each under another
// id, as the home feed shows other notes beside the open one. Empty when the fixture has
// changed shape.
const std::string& BigPage() {
  static const std::string page = [] {
    std::string fixture = ReadFixture("picture-note.html");
    const size_t noteStart = fixture.find(R"({"noteId":"6757a1c2000000000203f4e5")");
    static constexpr std::string_view kNoteEnd = R"("video":undefined})";
    const size_t noteEnd = fixture.find(kNoteEnd, noteStart);
    const size_t feeds = fixture.find(R"("feeds":[)");
    if (noteStart == std::string::npos || noteEnd == std::string::npos ||
        feeds == std::string::npos) {
      return std::string();
    }
    const std::string note = fixture.substr(noteStart, noteEnd + kNoteEnd.size() - noteStart);
    std::string feed;
    for (int i = 0; i < kFeedNotes; ++i) {
      char id[32];
      std::snprintf(id, sizeof id, "65aa00000000000000%06d", i);
      std::string card = note;
      card.replace(card.find("6757a1c2000000000203f4e5"), 24, id);
      feed += std::string(R"({"id":")") + id + R"(","modelType":"note","noteCard":)" + card + "},";
    }
    fixture.insert(feeds + std::string_view(R"("feeds":[)").size(), feed);
    return fixture;
  }();
  return page;
}

// The reader as the download job calls it.
void BM_ReadNoteState(benchmark::State& state) {
  const std::string& page = BigPage();
  for (auto _ : state) {
    NoteState note = ReadNoteState(page, "");
    if (note.outcome != StateOutcome::kNote || note.pictures.size() != 3) {
      state.SkipWithError("the note was not read");
      break;
    }
    benchmark::DoNotOptimize(note);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
  state.counters["state_KiB"] = static_cast<double>(FindStateScript(page).size()) / 1024;
}

// Its first two steps alone: finding the script and rewriting it as JSON.
void BM_FindAndRewrite(benchmark::State& state) {
  const std::string& page = BigPage();
  for (auto _ : state) {
    std::string text = StateTextAsJson(FindStateScript(page));
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(page.size()));
}

// The library's own parse of the same object into a tree, the text rewritten beforehand.
void BM_NlohmannParse(benchmark::State& state) {
  const std::string text = StateTextAsJson(FindStateScript(BigPage()));
  for (auto _ : state) {
    nlohmann::json tree = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (tree.is_discarded()) {
      state.SkipWithError("the state does not parse");
      break;
    }
    benchmark::DoNotOptimize(tree);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

BENCHMARK(BM_ReadNoteState)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindAndRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NlohmannParse)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvane

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quorvane::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf("\nRatios of CPU time:\n");
  reporter.PrintRatio("ReadNoteState / nlohmann-json parse", "BM_ReadNoteState", "BM_NlohmannParse",
                      1.5);
  reporter.PrintRatio("find + rewrite / nlohmann-json parse", "BM_FindAndRewrite",
                      "BM_NlohmannParse", 0);
  benchmark::Shutdown();
  return 0;
}
