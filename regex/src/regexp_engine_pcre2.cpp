// The regular-expression engine: PCRE2's 16-bit library, JIT compiled where
// the platform allows it and interpreted otherwise.
#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#if defined(_WIN32)
#include <windows.h>
#endif

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "quorvane/regex/match_collection.h"
#include "quorvane/regex/regexp_engine.h"
#include "regexp_engine_pcre2.h"

namespace quorvane {
namespace {

// ECMAScript's dialect in PCRE2's terms. UTF mode gives Unicode case folding
// under IgnoreCase; MATCH_INVALID_UTF lets an unpaired surrogate in the
// subject act as a barrier instead of failing the run, and skips the UTF
// check that would otherwise rescan the subject on every call of the global
// loop. NEVER_UCP keeps \w, \d and \s ASCII even when a pattern asks for
// (*UCP); NEVER_BACKSLASH_C refuses \C, which could split a surrogate pair.
// DOLLAR_ENDONLY makes $ (without Multiline) match only at the very
// end, not before a final line feed; ALT_CIRCUMFLEX lets a multiline ^ match
// after a final line feed too, as ECMAScript's does. ALT_BSUX gives \uhhhh
// and \xhh. MATCH_UNSET_BACKREF and ALLOW_EMPTY_CLASS are ECMAScript's
// readings of \1 before its group and of [] and [^].
constexpr uint32_t kDialectOptions = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | PCRE2_NEVER_UCP |
                                     PCRE2_NEVER_BACKSLASH_C | PCRE2_DOLLAR_ENDONLY |
                                     PCRE2_ALT_CIRCUMFLEX | PCRE2_ALT_BSUX |
                                     PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS;

// A pattern as it is handed to PCRE2, and what the scan saw in it.
struct ScannedPattern {
  std::u16string written;
  // An alternation ("|") or an assertion or verb group ("(?=", "(?!",
  // "(?<=", "(?<!", "(*"): see CompiledPattern::Make.
  bool branchesOrAssertions = false;
};

// ECMAScript's empty class [] matches nothing, and quantified it may be
// skipped ("x[]?" matches "x"); PCRE2 10.42 fails the quantified form, but
// gets it right inside a group. So every [] is written as (?:[]). The scan
// knows escapes, \Q...\E quoting, comments and classes, so a "[]" or "|"
// that is not an empty class or an alternation stays as written.
ScannedPattern ScanPattern(std::u16string_view pattern) {
  ScannedPattern scanned;
  std::u16string& out = scanned.written;
  out.reserve(pattern.size() + 8);
  std::size_t i = 0;
  auto copyUpTo = [&](std::size_t end) {
    end = std::min(end, pattern.size());
    out.append(pattern.substr(i, end - i));
    i = end;
  };
  while (i < pattern.size()) {
    const char16_t unit = pattern[i];
    const std::u16string_view rest = pattern.substr(i);
    if (rest.starts_with(u"\\Q")) {
      const std::size_t end = pattern.find(u"\\E", i + 2);
      copyUpTo(end == std::u16string_view::npos ? pattern.size() : end + 2);
    } else if (unit == u'\\') {
      copyUpTo(i + 2);
    } else if (rest.starts_with(u"(?#")) {
      const std::size_t end = pattern.find(u')', i + 3);
      copyUpTo(end == std::u16string_view::npos ? pattern.size() : end + 1);
    } else if (rest.starts_with(u"[]")) {
      out.append(u"(?:[])");
      i += 2;
    } else if (unit == u'[') {
      // A class: "[^]" is whole; otherwise up to the first "]" that is not
      // escaped or the end of a POSIX name such as [:alpha:].
      std::size_t at = i + 1;
      if (at < pattern.size() && pattern[at] == u'^') ++at;
      if (at < pattern.size() && pattern[at] == u']') {
        copyUpTo(at + 1);
        continue;
      }
      while (at < pattern.size() && pattern[at] != u']') {
        if (pattern[at] == u'\\') {
          at += 2;
        } else if (pattern.substr(at, 2) == u"[:") {
          const std::size_t end = pattern.find(u":]", at + 2);
          at = end == std::u16string_view::npos ? at + 1 : end + 2;
        } else {
          ++at;
        }
      }
      copyUpTo(at + 1);
    } else {
      if (unit == u'|' || rest.starts_with(u"(?=") || rest.starts_with(u"(?!") ||
          rest.starts_with(u"(?<=") || rest.starts_with(u"(?<!") || rest.starts_with(u"(*")) {
        scanned.branchesOrAssertions = true;
      }
      copyUpTo(i + 1);
    }
  }
  return scanned;
}

// Limits that end a runaway match (nested repeats backtracking without end)
// within a fraction of a second, yet leave room for an ordinary lazy run over
// a whole long line. PCRE2 counts the match limit afresh at each start
// position. The depth and heap limits bound the interpreter's backtracking
// memory; the JIT stack bounds the compiled code's.
constexpr uint32_t kMatchLimit = 50'000'000;
constexpr uint32_t kDepthLimit = 10'000'000;
constexpr uint32_t kHeapLimitKibibytes = 512 * 1024;
constexpr std::size_t kJitStackStartBytes = 64 * 1024;
constexpr std::size_t kJitStackMaxBytes = 8 * 1024 * 1024;

struct CodeFree {
  void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct CompileContextFree {
  void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};
struct MatchContextFree {
  void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
};
struct MatchDataFree {
  void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

// Which PCRE2 runs a pattern.
enum class Runner {
  // The JIT where it is safe, as the tool runs patterns.
  kFastest,
  // The interpreter without start-of-match optimisations: PCRE2 at its most
  // literal, the reference the tests hold kFastest to.
  kReference,
};

// One pattern compiled under one set of options; null code when refused.
//
// PCRE2 10.42 has faults that its later releases fix, and the route around
// them keeps the tool's own patterns (no alternation, no assertion, no back
// reference) on the JIT with every optimisation:
// - Its start-of-match optimisations lose matches of patterns with an
//   alternation or an assertion, in the JIT ("(a|)b*a" finds nothing in
//   "xa", "(?:\"|)[^\"]*\"" one match of two in a=\"\") and in the
//   interpreter ("(?=a)a*a" finds nothing in "a"). Such patterns are compiled
//   with NO_START_OPTIMIZE and still JIT-compiled; without alternations and
//   assertions the differential test finds no difference.
// - Its JIT mismatches repeated back references to groups that took no part
//   ("(a)?\1+x" finds nothing in "bx"), so a pattern with a back reference
//   is interpreted.
class CompiledPattern {
 public:
  static std::shared_ptr<const CompiledPattern> Make(std::u16string_view pattern, bool ignoreCase,
                                                     bool multiline, Runner runner) {
    auto compiled = std::make_shared<CompiledPattern>();
    std::unique_ptr<pcre2_compile_context, CompileContextFree> context(
        pcre2_compile_context_create(nullptr));
    if (!context) return compiled;
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);

    const ScannedPattern scanned = ScanPattern(pattern);
    uint32_t options = kDialectOptions;
    if (ignoreCase) options |= PCRE2_CASELESS;
    if (multiline) options |= PCRE2_MULTILINE;
    if (scanned.branchesOrAssertions || runner == Runner::kReference) {
      options |= PCRE2_NO_START_OPTIMIZE;
    }
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    compiled->code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(scanned.written.data()),
                                        scanned.written.size(), options, &errorCode, &errorOffset,
                                        context.get()));
    if (!compiled->code_) return compiled;

    uint32_t captures = 0;
    pcre2_pattern_info(compiled->code_.get(), PCRE2_INFO_CAPTURECOUNT, &captures);
    compiled->groupCount_ = static_cast<int32_t>(captures);
    uint32_t backReferences = 0;
    pcre2_pattern_info(compiled->code_.get(), PCRE2_INFO_BACKREFMAX, &backReferences);
    // Where JIT is unavailable or refuses the pattern, pcre2_match interprets it.
    compiled->jitCompiled_ = runner == Runner::kFastest && backReferences == 0 &&
                             pcre2_jit_compile(compiled->code_.get(), PCRE2_JIT_COMPLETE) == 0;
    return compiled;
  }

  const pcre2_code* Code() const { return code_.get(); }
  int32_t GroupCount() const { return groupCount_; }
  bool JitCompiled() const { return jitCompiled_; }

 private:
  std::unique_ptr<pcre2_code, CodeFree> code_;
  int32_t groupCount_ = 0;
  bool jitCompiled_ = false;
};

// The JIT stack of the calling thread, made at its first JIT run and freed
// when the thread ends: a stack must not serve two threads at once, and
// making one per run costs an mmap each time. Null when it cannot be made,
// and then PCRE2 uses its 32 KiB default on the machine stack.
#if defined(_WIN32)
// MinGW frees a thread's thread_local objects before it runs their destructors, so the stack
// hangs in a fiber-local slot instead, whose callback Windows runs as the thread ends.
pcre2_jit_stack* ThreadJitStack() {
  static const DWORD slot =
      FlsAlloc([](void* stack) { pcre2_jit_stack_free(static_cast<pcre2_jit_stack*>(stack)); });
  if (slot == FLS_OUT_OF_INDEXES) return nullptr;
  auto* stack = static_cast<pcre2_jit_stack*>(FlsGetValue(slot));
  if (stack == nullptr) {
    stack = pcre2_jit_stack_create(kJitStackStartBytes, kJitStackMaxBytes, nullptr);
    if (stack != nullptr && !FlsSetValue(slot, stack)) {
      pcre2_jit_stack_free(stack);
      return nullptr;
    }
  }
  return stack;
}
#else
pcre2_jit_stack* ThreadJitStack() {
  struct Holder {
    pcre2_jit_stack* stack =
        pcre2_jit_stack_create(kJitStackStartBytes, kJitStackMaxBytes, nullptr);
    ~Holder() { pcre2_jit_stack_free(stack); }
  };
  thread_local Holder holder;
  return holder.stack;
}
#endif

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Where the search after a match [start, end) begins: at its end, or after an
// empty match one character further on (a surrogate pair is one character).
std::size_t NextSearchStart(std::u16string_view subject, std::size_t start, std::size_t end,
                            std::size_t searchedFrom) {
  std::size_t next = end;
  if (end == start) {
    next = end + 1;
    if (next < subject.size() && IsHighSurrogate(subject[end]) && IsLowSurrogate(subject[next])) {
      ++next;
    }
  }
  return next > searchedFrom ? next : searchedFrom + 1;
}

class Pcre2Engine final : public RegExpEngine {
 public:
  explicit Pcre2Engine(Runner runner) : runner_(runner) {}

  void SetIgnoreCase(bool ignoreCase) override {
    ignoreCase_ = ignoreCase;
    Recompile();
  }
  bool IgnoreCase() const override { return ignoreCase_; }
  void SetMultiline(bool multiline) override {
    multiline_ = multiline;
    Recompile();
  }
  bool Multiline() const override { return multiline_; }
  void SetGlobal(bool global) override { global_ = global; }
  bool Global() const override { return global_; }
  void SetPattern(std::u16string_view pattern) override {
    pattern_.assign(pattern);
    patternWritten_ = true;
    Recompile();
  }
  std::u16string_view Pattern() const override { return pattern_; }

  std::shared_ptr<const MatchCollection> Execute(std::u16string_view subject) const override;
  std::optional<std::u16string> Replace(std::u16string_view subject,
                                        std::u16string_view replacement) const override {
    const std::shared_ptr<const MatchCollection> matches = Execute(subject);
    if (!matches) return std::nullopt;
    return ReplaceMatches(subject, *matches, replacement);
  }

 private:
  // Compiling happens in the setters, so that a const engine holds only
  // read-only state and Execute may run on several threads at once. Settings
  // written before any pattern compile nothing (Execute compiles the empty
  // pattern on the spot in that case).
  void Recompile() {
    program_ = patternWritten_ ? CompiledPattern::Make(pattern_, ignoreCase_, multiline_, runner_)
                               : nullptr;
  }

  const Runner runner_;
  bool ignoreCase_ = false;
  bool multiline_ = false;
  bool global_ = false;
  bool patternWritten_ = false;
  std::u16string pattern_;
  std::shared_ptr<const CompiledPattern> program_;
};

std::shared_ptr<const MatchCollection> Pcre2Engine::Execute(std::u16string_view subject) const {
  const std::shared_ptr<const CompiledPattern> program =
      program_ ? program_ : CompiledPattern::Make(pattern_, ignoreCase_, multiline_, runner_);
  if (!program->Code()) return nullptr;
  // FirstIndex is a 32-bit count of code units.
  if (subject.size() > static_cast<std::size_t>(INT32_MAX)) return nullptr;

  std::unique_ptr<pcre2_match_data, MatchDataFree> data(
      pcre2_match_data_create_from_pattern(program->Code(), nullptr));
  std::unique_ptr<pcre2_match_context, MatchContextFree> context(
      pcre2_match_context_create(nullptr));
  if (!data || !context) return nullptr;
  pcre2_set_match_limit(context.get(), kMatchLimit);
  pcre2_set_depth_limit(context.get(), kDepthLimit);
  pcre2_set_heap_limit(context.get(), kHeapLimitKibibytes);
  if (program->JitCompiled()) pcre2_jit_stack_assign(context.get(), nullptr, ThreadJitStack());

  auto matches = std::make_shared<MatchCollection>(program->GroupCount());
  const auto units = reinterpret_cast<PCRE2_SPTR>(subject.data());
  const std::size_t offsetCount = 2 * (static_cast<std::size_t>(program->GroupCount()) + 1);
  std::size_t searchFrom = 0;
  while (searchFrom <= subject.size()) {
    const int result = pcre2_match(program->Code(), units, subject.size(), searchFrom, 0,
                                   data.get(), context.get());
    if (result == PCRE2_ERROR_NOMATCH) break;
    // A limit, a memory failure or anything else unexpected fails the whole
    // run: no partial collection.
    if (result < 0) return nullptr;
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    // result counts the pairs up to the highest group set; later ones are unset.
    const std::size_t setPairs = result == 0 ? offsetCount : 2 * static_cast<std::size_t>(result);
    matches->Append(subject,
                    std::span<const std::size_t>(ovector, std::min(setPairs, offsetCount)));
    if (!global_) break;
    searchFrom = NextSearchStart(subject, ovector[0], ovector[1], searchFrom);
  }
  return matches;
}

}  // namespace

std::unique_ptr<RegExpEngine> MakeRegExpEngine() {
  return std::make_unique<Pcre2Engine>(Runner::kFastest);
}

std::unique_ptr<RegExpEngine> MakeInterpretingRegExpEngine() {
  return std::make_unique<Pcre2Engine>(Runner::kReference);
}

}  // namespace quorvane
