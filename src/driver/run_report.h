// The texts of the options of our own that report on the program or on a whole run: the
// version line, the long usage text and the summary line.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "actions/result_tally.h"

namespace Tallyroot {

struct RunCounts {
  std::uint64_t folders = 0;    // folders listed
  std::uint64_t files = 0;      // files handed to the action
  std::uint64_t bytesRead = 0;  // bytes of the files digested
  ResultTally results;
  std::chrono::milliseconds elapsed{0};
};

// The program's name and version, with a line feed.
std::u16string versionLine();
// The summary line, with a line feed: the counts with their labels in the user's language,
// and the time taken in seconds with three decimals.
std::u16string summaryLine(const RunCounts& counts);

}  // namespace Tallyroot
