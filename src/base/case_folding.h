// Case folding of names, shared by the walk's name order, the list merge's key order and the
// option names: every UTF-16 code unit is folded to lower case by one table, the same in every
// build and locale.
#pragma once

#include <string_view>

namespace Tallyroot {

// The 65,536-entry folding table, built once: the Latin-1 rule below 256, Unicode's simple
// lower-case mappings above.
const char16_t* caseFoldingTable();

inline char16_t foldCase(char16_t unit) {
  return caseFoldingTable()[unit];
}

// Compares two strings unit by unit after folding, as unsigned numbers; a string that is a
// prefix of the other comes first. Negative, zero or positive.
int compareFolded(std::u16string_view a, std::u16string_view b);

// Same as compareFolded, but names equal under folding are ordered by their code units, so
// that every walk of an unchanged tree visits names that differ only in case in one order.
int compareNames(std::u16string_view a, std::u16string_view b);

}  // namespace Tallyroot
