#pragma once

#include <cstddef>

#include "walk/entry_store.h"

namespace Tallyroot {

// Sorts a folder's entries in place by their records' names, case folded, with names that
// differ only in case ordered by their code units. The procedure is fixed (quicksort down to
// ranges of 16 entries, recursing into the smaller part, then insertion sort) so that every
// run visits a folder in the same order.
void sortElements(ElementEntry* entries, std::size_t count);

}  // namespace Tallyroot
