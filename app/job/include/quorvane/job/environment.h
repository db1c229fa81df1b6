// The process's environment in UTF-8 on every system: Linux's bytes as they are, Windows' values
// read as UTF-16 (_wgetenv), so that one outside the system's code page survives.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvane {

// The value of the variable name; std::nullopt when it is not set.
std::optional<std::string> EnvironmentVariable(std::string_view name);

}  // namespace quorvane
