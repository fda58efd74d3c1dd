/*
 * Partitions the entries around the middle entry's name until ranges are small, then finishes each
 * range with an insertion sort. Both stages compare the records' names through compareNames.
 */
#include "walk/sort_elements.h"

#include <utility>

#include "base/case_folding.h"

namespace Tallyroot {
namespace {

int comparePaths(const ElementEntry& a, std::u16string_view b) {
  return compareNames(a.record->nameView(), b);
}

void insertionSort(ElementEntry* entries, std::size_t count) {
  for (std::size_t k = 1; k < count; ++k) {
    // The key views the record's name, which moving the entry does not touch.
    ElementEntry taken = std::move(entries[k]);
    const std::u16string_view key = taken.record->nameView();
    std::size_t gap = k;
    // Only strictly greater entries shift, so equal names keep their order.
    while (gap > 0 && comparePaths(entries[gap - 1], key) > 0) {
      entries[gap] = std::move(entries[gap - 1]);
      --gap;
    }
    entries[gap] = std::move(taken);
  }
}

}  // namespace

void sortElements(ElementEntry* entries, std::size_t count) {
  while (count > 16) {
    // The pivot is the record's name, which stays put while the entries move.
    const std::u16string_view pivot = entries[count / 2].record->nameView();
    std::size_t i = 0;
    std::size_t j = count - 1;
    for (;;) {
      while (comparePaths(entries[i], pivot) < 0) ++i;
      while (comparePaths(entries[j], pivot) > 0) --j;
      if (i >= j) break;
      std::swap(entries[i], entries[j]);
      ++i;
      --j;
    }
    // Looping on the larger part keeps the recursion depth near log2 of count.
    if (i < count - i) {
      sortElements(entries, i);
      entries += i;
      count -= i;
    } else {
      sortElements(entries + i, count - i);
      count = i;
    }
  }
  insertionSort(entries, count);
}

}  // namespace Tallyroot
