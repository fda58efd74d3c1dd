// The simple lower-case mappings of Unicode's character database for the BMP from 0x100 up,
// generated at build time from UnicodeData.txt by cmake/GenerateCaseFolding.cmake.
#pragma once

#include <cstddef>

namespace Tallyroot {

struct LowerCaseMapping {
  char16_t from;
  char16_t to;
};

// Sorted by `from`; no surrogate, nothing below 0x100.
extern const LowerCaseMapping kLowerCaseMappings[];
extern const std::size_t kLowerCaseMappingCount;

}  // namespace Tallyroot
