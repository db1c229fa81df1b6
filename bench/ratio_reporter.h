// A Google Benchmark reporter for the ratios a benchmark's targets are set in: console output as
// usual, plus the best CPU time of each benchmark, printed as ratios at the end. On a machine
// shared with other work, the CPU time of the benchmark's thread is what the code costs, and the
// best run the least disturbed. A ratio whose benchmarks did not run (filtered out, failed) is
// not printed.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quorvane {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const double seconds =
          run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      auto [it, inserted] = best_.emplace(run.benchmark_name(), seconds);
      if (!inserted && seconds < it->second) it->second = seconds;
    }
  }

  // "what   a ms / b ms = r x", with "(target <= t x) ok|MISSED" when target is above 0.
  void PrintRatio(const char* what, const std::string& numerator, const std::string& denominator,
                  double target) const {
    const auto a = best_.find(numerator);
    const auto b = best_.find(denominator);
    if (a == best_.end() || b == best_.end() || b->second <= 0) return;
    const double ratio = a->second / b->second;
    std::printf("%-44s %8.2f ms / %8.2f ms = %5.2fx", what, a->second * 1e3, b->second * 1e3,
                ratio);
    if (target > 0)
      std::printf("  (target <= %.1fx) %s", target, ratio <= target ? "ok" : "MISSED");
    std::printf("\n");
  }

 private:
  std::map<std::string, double> best_;
};

}  // namespace quorvane
