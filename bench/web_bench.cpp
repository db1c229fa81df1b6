// web_bench: what WebRequest costs beyond the transfer itself, and what the character-set
// step costs beyond the conversion itself.
//
//   Fetch/WebRequest/1MiB       vs Fetch/PlainCurl/1MiB         (target: at most 1.25x)
//   (Fetch/WebRequest/1MiB-declaring-utf-8 adds the character-set step to the same fetch)
//   Fetch/WebRequest/200x2KiB   vs Fetch/PlainCurl/200x2KiB     (target: at most 1.25x)
//   Decode/DeclaredCharset/1MiB vs Decode/IcuDirect/1MiB        (target: within 1.5x)
//   (Decode/DecodeCharset/1MiB: the text library's part of the step;
//    Decode/IcuDirectReusedBuffer/1MiB: the conversion alone, without a fresh output buffer)
//
// The plain libcurl GET is written as a careful libcurl user would write it under the same
// duties as WebRequest: a fresh easy handle per GET, the body read at the transport's read
// size into a buffer reserved from Content-Length, and handed to the caller. Both take the
// same pages from the same loopback nginx, started by this program; the 1 MiB page declares
// no character set, so that the fetch is measured without the decoding, which has
// benchmarks of its own.
//
// Each fetch benchmark runs in a fresh process of this program (--fetch=<name>), once with
// the allocator's standard settings (malloc=standard: a library caller that sets no memory
// policy) and once with the program's (malloc=keep-freed, KeepFreedMemoryForReuse): glibc
// adapts its thresholds to the blocks a process has freed, so one benchmark would otherwise
// run on the heap another one shaped. faults/GET counts the page faults of the process per
// GET. The ratios are printed at the end, for each allocator setting.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unicode/ucnv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "declared_charset.h"
#include "quorvane/job/memory_policy.h"
#include "quorvane/testing/nginx_server.h"
#include "quorvane/text/code_page.h"
#include "quorvane/web/web_request.h"

extern char** environ;

namespace {

using quorvane::Text;
namespace qt = quorvane::testing;

// The read size of the transport behind WebRequest (CURLOPT_BUFFERSIZE).
constexpr long kReadBytes = 102400;

// A page of `size` bytes: markup and Chinese text in UTF-8, declaring its character set when
// `declared` is set.
std::string Utf8Page(size_t size, bool declared) {
  std::string page = declared
                         ? "<html><head><meta charset=\"utf-8\"><title>bench</title></head><body>\n"
                         : "<html><head><title>bench</title></head><body>\n";
  const std::string line = "<p>小红书笔记图片下载，编码转换测试 line of text 0123456789</p>\n";
  while (page.size() + line.size() < size) page += line;
  page += std::string(size - page.size(), ' ');
  return page;
}

std::string SmallPage() {
  std::string page = "<html><body>";
  page += std::string(2048 - page.size() - 14, 'x');
  return page + "</body></html>";
}

// ---- the fetches, each run in a process of its own -------------------------------------------

struct Gathered {
  CURL* handle = nullptr;
  std::string body;
  bool reserved = false;
};

size_t Gather(char* data, size_t size, size_t count, void* user) {
  auto& gathered = *static_cast<Gathered*>(user);
  if (!gathered.reserved) {
    gathered.reserved = true;
    curl_off_t length = -1;
    if (curl_easy_getinfo(gathered.handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
            CURLE_OK &&
        length > 0) {
      gathered.body.reserve(static_cast<size_t>(length));
    }
  }
  gathered.body.append(data, size * count);
  return size * count;
}

// A plain libcurl GET: a fresh easy handle, the body reserved from Content-Length.
std::string PlainCurlGet(const std::string& url) {
  Gathered gathered;
  gathered.handle = curl_easy_init();
  curl_easy_setopt(gathered.handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(gathered.handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(gathered.handle, CURLOPT_BUFFERSIZE, kReadBytes);
  curl_easy_setopt(gathered.handle, CURLOPT_WRITEFUNCTION, Gather);
  curl_easy_setopt(gathered.handle, CURLOPT_WRITEDATA, &gathered);
  curl_easy_perform(gathered.handle);
  curl_easy_cleanup(gathered.handle);
  return std::move(gathered.body);
}

long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt + usage.ru_majflt;
}

// Runs `gets` GETs of `path` per iteration with `fetch`, which returns what its caller owns.
template <typename Fetch>
void FetchLoop(benchmark::State& state, Fetch fetch, int gets, int64_t bytesPerGet) {
  const long faultsBefore = PageFaults();
  for (auto _ : state) {
    for (int i = 0; i < gets; ++i) benchmark::DoNotOptimize(fetch());
  }
  const double allGets = static_cast<double>(state.iterations()) * gets;
  state.counters["faults/GET"] = static_cast<double>(PageFaults() - faultsBefore) / allGets;
  if (bytesPerGet > 0) state.SetBytesProcessed(state.iterations() * gets * bytesPerGet);
}

struct FetchBenchmark {
  const char* name;
  const char* path;
  bool webRequest;  // else the plain libcurl GET
  int gets;         // per iteration
  int64_t bytesPerGet;
};

constexpr FetchBenchmark kFetches[] = {
    {"Fetch/WebRequest/1MiB", "/large.html", true, 1, 1 << 20},
    {"Fetch/PlainCurl/1MiB", "/large.html", false, 1, 1 << 20},
    {"Fetch/WebRequest/1MiB-declaring-utf-8", "/declared.html", true, 1, 1 << 20},
    {"Fetch/WebRequest/200x2KiB", "/small.html", true, 200, 0},
    {"Fetch/PlainCurl/200x2KiB", "/small.html", false, 200, 0},
};

constexpr const char* kAllocatorSettings[] = {"standard", "keep-freed"};

std::string FullName(const FetchBenchmark& fetch, const std::string& allocator) {
  return std::string(fetch.name) + "/malloc=" + allocator;
}

void RegisterFetch(const FetchBenchmark& fetch, const std::string& allocator,
                   const std::string& base) {
  const std::string url = base + fetch.path;
  benchmark::RegisterBenchmark(FullName(fetch, allocator).c_str(), [fetch,
                                                                    url](benchmark::State& state) {
    if (fetch.webRequest) {
      const Text address(url);
      FetchLoop(
          state, [&address] { return quorvane::WebRequest(address); }, fetch.gets,
          fetch.bytesPerGet);
    } else {
      FetchLoop(
          state, [&url] { return PlainCurlGet(url); }, fetch.gets, fetch.bytesPerGet);
    }
  })->UseRealTime();
}

// ---- the character-set step, run in the first process --------------------------------------

const std::string& DecodeInput() {
  static const std::string page = Utf8Page(1 << 20, true);
  return page;
}

// The step WebRequest runs on a fetched body: the page text up to its first zero byte, the
// declaration looked for in its head, the body decoded from it.
void DecodeDeclaredCharset(benchmark::State& state) {
  const quorvane::ByteSet body(DecodeInput());
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorvane::PageTextOf(body.View()));
  }
  state.SetBytesProcessed(state.iterations() * body.Size());
}

// The text library's conversion alone, which the step above calls.
void DecodeCharsetAlone(benchmark::State& state) {
  const std::string& body = DecodeInput();
  for (auto _ : state) benchmark::DoNotOptimize(quorvane::DecodeCharset(body, "utf-8"));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}

// ICU converting the same bytes from UTF-8 to code page 936 directly, the converters reused:
// into a fresh output buffer each time (as any conversion that hands back its result needs),
// or, for the conversion alone, into one buffer kept across iterations.
void DecodeIcuDirect(benchmark::State& state, bool reuseBuffer) {
  const std::string& body = DecodeInput();
  UErrorCode error = U_ZERO_ERROR;
  UConverter* fromUtf8 = ucnv_open("UTF-8", &error);
  UConverter* to936 = ucnv_open("windows-936-2000", &error);
  const size_t capacity = body.size() * 2;
  std::unique_ptr<char[]> kept(reuseBuffer ? new char[capacity] : nullptr);
  for (auto _ : state) {
    std::unique_ptr<char[]> fresh(reuseBuffer ? nullptr : new char[capacity]);
    char* const out = reuseBuffer ? kept.get() : fresh.get();
    error = U_ZERO_ERROR;
    char* target = out;
    const char* source = body.data();
    ucnv_convertEx(to936, fromUtf8, &target, out + capacity, &source, body.data() + body.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &error);
    benchmark::DoNotOptimize(target);
    benchmark::ClobberMemory();
  }
  ucnv_close(fromUtf8);
  ucnv_close(to936);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}

// The time of each benchmark run: with repetitions the median stands for the benchmark,
// without them its one run.
class TimeCollector {
 public:
  void Add(const benchmark::BenchmarkReporter::Run& run) {
    const std::string& name = run.run_name.function_name;
    if (run.run_type == benchmark::BenchmarkReporter::Run::RT_Aggregate) {
      if (run.aggregate_name != "median") return;
      medians_.insert(name);
    } else if (medians_.count(name) != 0) {
      return;
    }
    times_[name] = run.GetAdjustedRealTime();
  }
  const std::map<std::string, double>& Times() const { return times_; }

 private:
  std::map<std::string, double> times_;
  std::set<std::string> medians_;
};

// The usual report, the times kept; in a fetch process without the machine's description,
// which the first process prints.
class CollectingReporter : public benchmark::ConsoleReporter {
 public:
  explicit CollectingReporter(bool describeMachine) : describeMachine_(describeMachine) {}
  bool ReportContext(const Context& context) override {
    return describeMachine_ ? ConsoleReporter::ReportContext(context) : true;
  }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) times_.Add(run);
    ConsoleReporter::ReportRuns(runs);
  }
  const std::map<std::string, double>& Times() const { return times_.Times(); }

 private:
  bool describeMachine_;
  TimeCollector times_;
};

void PrintRatio(const std::map<std::string, double>& times, const std::string& ours,
                const std::string& reference, double target) {
  const auto a = times.find(ours);
  const auto b = times.find(reference);
  if (a == times.end() || b == times.end() || b->second <= 0) return;
  std::printf("%-44s / %-40s = %.2fx (target %.2fx)\n", ours.c_str(), reference.c_str(),
              a->second / b->second, target);
}

// The value of "--name=value" among the arguments, removed from them; empty when absent.
std::string TakeFlag(int* argc, char** argv, const std::string& name) {
  const std::string prefix = "--" + name + "=";
  std::string value;
  int kept = 1;
  for (int i = 1; i < *argc; ++i) {
    const std::string argument = argv[i];
    if (argument.rfind(prefix, 0) == 0) {
      value = argument.substr(prefix.size());
    } else {
      argv[kept++] = argv[i];
    }
  }
  *argc = kept;
  return value;
}

// A fetch process: the one fetch benchmark under one allocator setting; its times go to
// resultFile as "<name> <nanoseconds>" lines.
int RunFetchProcess(int argc, char** argv, const std::string& fetchName,
                    const std::string& allocator, const std::string& base,
                    const std::string& resultFile) {
  if (allocator == "keep-freed") quorvane::KeepFreedMemoryForReuse();
  benchmark::Initialize(&argc, argv);
  if (!quorvane::InitializeWebAccess()) return 1;
  for (const FetchBenchmark& fetch : kFetches) {
    if (fetch.name == fetchName) RegisterFetch(fetch, allocator, base);
  }
  CollectingReporter reporter(false);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::ofstream out(resultFile);
  for (const auto& [name, time] : reporter.Times()) out << name << ' ' << time << '\n';
  return out ? 0 : 1;
}

// Runs this program again as a fetch process and adds the times it reports.
bool RunInFreshProcess(const std::vector<std::string>& arguments,
                       std::map<std::string, double>* times) {
  char resultTemplate[] = "/tmp/web_bench_result_XXXXXX";
  const int resultFd = mkstemp(resultTemplate);
  if (resultFd < 0) return false;
  close(resultFd);
  std::vector<std::string> all = arguments;
  all.push_back(std::string("--result=") + resultTemplate);
  std::vector<char*> argv;
  for (std::string& argument : all) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(stdout);
  pid_t child = 0;
  int status = 0;
  const bool ran =
      posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) == 0 &&
      waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  std::ifstream in(resultTemplate);
  std::string name;
  double time = 0;
  while (in >> name >> time) (*times)[name] = time;
  std::remove(resultTemplate);
  return ran;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string fetchName = TakeFlag(&argc, argv, "fetch");
  const std::string allocator = TakeFlag(&argc, argv, "malloc");
  const std::string base = TakeFlag(&argc, argv, "base");
  const std::string resultFile = TakeFlag(&argc, argv, "result");
  if (!fetchName.empty()) {
    return RunFetchProcess(argc, argv, fetchName, allocator, base, resultFile);
  }
  // What the fetch processes are given besides their own flags: the benchmark flags.
  std::vector<std::string> forwarded(argv, argv + argc);
  // A fetch process starts only for a benchmark the filter selects (Google Benchmark's
  // filters are regular expressions searched in the name).
  std::string filter;
  for (const std::string& argument : forwarded) {
    if (argument.rfind("--benchmark_filter=", 0) == 0) filter = argument.substr(19);
  }
  const auto selected = [&filter](const std::string& name) {
    if (filter.empty() || filter == "all") return true;
    try {
      return std::regex_search(name, std::regex(filter, std::regex::extended));
    } catch (const std::regex_error&) {
      return true;  // the fetch process reports the filter itself
    }
  };
  benchmark::Initialize(&argc, argv);

  qt::NginxServer nginx;
  nginx.WriteFile("large.html", Utf8Page(1 << 20, false));
  nginx.WriteFile("declared.html", Utf8Page(1 << 20, true));
  nginx.WriteFile("small.html", SmallPage());
  std::string error;
  // access_log stays on: nginx writes one line per request either way for both clients.
  if (!nginx.Start("", &error)) {
    std::fprintf(stderr, "nginx did not start: %s\n", error.c_str());
    return 1;
  }

  benchmark::RegisterBenchmark("Decode/DeclaredCharset/1MiB", DecodeDeclaredCharset);
  benchmark::RegisterBenchmark("Decode/DecodeCharset/1MiB", DecodeCharsetAlone);
  benchmark::RegisterBenchmark("Decode/IcuDirect/1MiB", DecodeIcuDirect, false);
  benchmark::RegisterBenchmark("Decode/IcuDirectReusedBuffer/1MiB", DecodeIcuDirect, true);
  CollectingReporter reporter(true);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  std::map<std::string, double> times = reporter.Times();

  const std::string origin = nginx.HttpUrl("");
  bool allRan = true;
  for (const char* setting : kAllocatorSettings) {
    for (const FetchBenchmark& fetch : kFetches) {
      if (!selected(FullName(fetch, setting))) continue;
      std::vector<std::string> arguments = forwarded;
      arguments.push_back(std::string("--fetch=") + fetch.name);
      arguments.push_back(std::string("--malloc=") + setting);
      arguments.push_back("--base=" + origin);
      allRan = RunInFreshProcess(arguments, &times) && allRan;
    }
  }

  std::printf("\n");
  for (const char* setting : kAllocatorSettings) {
    const std::string suffix = std::string("/malloc=") + setting;
    PrintRatio(times, "Fetch/WebRequest/1MiB" + suffix, "Fetch/PlainCurl/1MiB" + suffix, 1.25);
    PrintRatio(times, "Fetch/WebRequest/200x2KiB" + suffix, "Fetch/PlainCurl/200x2KiB" + suffix,
               1.25);
  }
  PrintRatio(times, "Decode/DeclaredCharset/1MiB", "Decode/IcuDirect/1MiB", 1.5);
  PrintRatio(times, "Decode/DeclaredCharset/1MiB", "Decode/IcuDirectReusedBuffer/1MiB", 1.5);
  return allRan ? 0 : 1;
}
