// How many results of each kind a run reported, for the exit status of -status and the
// summary line.
#pragma once

#include <cstdint>

namespace Tallyroot {

struct ResultTally {
  std::uint64_t newElements = 0;         // [+]
  std::uint64_t missingElements = 0;     // [-]
  std::uint64_t modifiedElements = 0;    // [*]
  std::uint64_t unreadableElements = 0;  // [e]
};

// The exit status that tells what was found: 0 nothing, else the sum of 1 for new, 2 for
// missing, 4 for modified and 8 for unreadable elements.
inline int findingsStatus(const ResultTally& tally) {
  return (tally.newElements != 0 ? 1 : 0) | (tally.missingElements != 0 ? 2 : 0) |
         (tally.modifiedElements != 0 ? 4 : 0) | (tally.unreadableElements != 0 ? 8 : 0);
}

}  // namespace Tallyroot
