// One run of the program, from the command line to the exit code.
#pragma once

#include <string>
#include <vector>

namespace Tallyroot {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = -1;

// Runs the program on `arguments` (without the program name) and returns the exit code:
// 0 for a completed run or the usage text, -1 for every failure.
int runDriver(const std::vector<std::u16string>& arguments);

}  // namespace Tallyroot
