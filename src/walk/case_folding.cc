/*
 * Compares names case-insensitively through a table of 65536 entries, built once from the
 * platform's lower-casing of each UTF-16 unit.
 */
#include "walk/case_folding.h"

#include <array>

#include "platform/locale.h"

namespace Tallyroot {

const char16_t* caseFoldingTable() {
  static const std::array<char16_t, 65536> table = [] {
    std::array<char16_t, 65536> folded{};
    for (unsigned unit = 0; unit < folded.size(); ++unit) {
      folded[unit] = platform::lowerCaseCodeUnit(static_cast<char16_t>(unit));
    }
    return folded;
  }();
  return table.data();
}

int compareFolded(std::u16string_view a, std::u16string_view b) {
  const char16_t* fold = caseFoldingTable();
  const std::size_t common = a.size() < b.size() ? a.size() : b.size();
  for (std::size_t i = 0; i < common; ++i) {
    const char16_t x = fold[a[i]];
    const char16_t y = fold[b[i]];
    if (x != y) return x < y ? -1 : 1;
  }
  // When the folded prefixes match, the shorter name sorts first: "ab" before "abc".
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int compareNames(std::u16string_view a, std::u16string_view b) {
  const int folded = compareFolded(a, b);
  if (folded != 0) return folded;
  // Names equal when folded are ordered by their raw units, so "A" sorts before "a".
  return a.compare(b);
}

}  // namespace Tallyroot
