// The shape of every fuzz input here: one byte of switches, then text fields separated by zero
// bytes. A Text never holds a zero byte, so the zero is free to separate fields, and seeds and
// dictionaries stay plain text. A missing field reads as empty; the switches of an empty input
// are all off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace quorvane::fuzzing {

class FuzzInput {
 public:
  FuzzInput(const uint8_t* data, std::size_t size) {
    if (size == 0) return;
    switches_ = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (;;) {
      const std::size_t zero = rest.find('\0');
      fields_.push_back(rest.substr(0, zero));
      if (zero == std::string_view::npos) break;
      rest.remove_prefix(zero + 1);
    }
  }

  // Bit `bit` (0..7) of the switches byte.
  bool Switch(int bit) const { return ((switches_ >> bit) & 1) != 0; }
  uint8_t Switches() const { return switches_; }
  // Field index (from 0); empty when the input has fewer fields.
  std::string_view Field(std::size_t index) const {
    return index < fields_.size() ? fields_[index] : std::string_view();
  }
  std::size_t FieldCount() const { return fields_.size(); }

 private:
  uint8_t switches_ = 0;
  std::vector<std::string_view> fields_;
};

// A wrong result is a finding like a crash: say what differed, then abort so that libFuzzer
// keeps the input.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

inline void Check(bool holds, const char* what) {
  if (!holds) Fail(what);
}

}  // namespace quorvane::fuzzing
