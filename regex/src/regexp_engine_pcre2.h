// What the PCRE2 engine offers its tests beyond MakeRegExpEngine.
#pragma once

#include <memory>

#include "quorvane/regex/regexp_engine.h"

namespace quorvane {

// An engine like MakeRegExpEngine's that never JIT-compiles and never
// optimises where a match may start: every pattern goes to PCRE2's
// interpreter at its most literal. The reference the JIT is held to.
std::unique_ptr<RegExpEngine> MakeInterpretingRegExpEngine();

}  // namespace quorvane
