// What the fuzz targets share: an input split into the pieces a target needs (single bytes
// for choices, UTF-16 texts of little-endian code units cut at a separator unit), and a check
// that stops the run with a message when a property does not hold. Taking from an exhausted
// input gives zeros and empty texts, so every input is usable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// libFuzzer keeps the input of a failed check as a crash file, like that of any other crash.
#define FUZZ_CHECK(condition)                                                            \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

namespace Tallyroot::fuzz {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  std::uint8_t takeByte() { return at_ < size_ ? data_[at_++] : 0; }

  // The code units up to the next `separator` unit (which is consumed) or the end.
  std::u16string takeText(char16_t separator) { return take(separator, true); }
  // Every code unit left; half a unit at the end is dropped.
  std::u16string takeRest() { return take(0, false); }

  bool empty() const { return at_ >= size_; }

 private:
  std::u16string take(char16_t separator, bool stopAtSeparator) {
    std::u16string text;
    while (at_ + 1 < size_) {
      const auto unit = static_cast<char16_t>(data_[at_] | data_[at_ + 1] << 8);
      at_ += 2;
      if (stopAtSeparator && unit == separator) return text;
      text.push_back(unit);
    }
    at_ = size_;
    return text;
  }

  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace Tallyroot::fuzz
