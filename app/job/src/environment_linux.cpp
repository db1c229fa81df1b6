/*
 * Reads an environment variable through getenv: std::nullopt when it is unset, otherwise a copy of
 * its value.
 */
#include <cstdlib>

#include "quorvane/job/environment.h"

namespace quorvane {

std::optional<std::string> EnvironmentVariable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace quorvane
