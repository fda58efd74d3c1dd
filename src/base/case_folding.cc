#include "base/case_folding.h"

#include <array>

#include "base/lower_case_mappings.h"

namespace Tallyroot {

const char16_t* caseFoldingTable() {
  // One table for every build and every locale: the order of names is part of the list format,
  // so a list stored by one build must compare cleanly against an unchanged tree in the other.
  static const std::array<char16_t, 65536> table = [] {
    std::array<char16_t, 65536> folded{};
    for (unsigned unit = 0; unit < folded.size(); ++unit) {
      folded[unit] = static_cast<char16_t>(unit);
    }
    // Below 256 the Latin-1 rule: A-Z and 0xC0-0xDE except the multiplication sign.
    for (unsigned unit = 0; unit < 0x100; ++unit) {
      if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)) {
        folded[unit] = static_cast<char16_t>(unit + 0x20);
      }
    }
    // From 256 up Unicode's simple lower-case mappings; surrogates are not among them.
    for (std::size_t i = 0; i < kLowerCaseMappingCount; ++i) {
      folded[kLowerCaseMappings[i].from] = kLowerCaseMappings[i].to;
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
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

int compareNames(std::u16string_view a, std::u16string_view b) {
  const int folded = compareFolded(a, b);
  if (folded != 0) return folded;
  return a.compare(b);
}

}  // namespace Tallyroot
