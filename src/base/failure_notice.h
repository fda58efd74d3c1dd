// Failures told on standard error as well, one line each, when standard output is not a
// terminal: the results then go to a file or a pipe, where a failure message would hide among
// them. Each line names what failed and gives the system's own words for why:
//   tallyroot: checksum list 'old.txt': No such file or directory
// Standard output keeps its own message unchanged.
#pragma once

#include <string_view>

#include "platform/error_codes.h"

namespace Tallyroot {

// Set once at the start of a run.
void enableFailureNotices(bool enabled);
bool failureNoticesEnabled();

// "tallyroot: <what> '<name>': <system words for code>"
void noteFailure(std::u16string_view what, std::u16string_view name, platform::ErrorCode code);
// "tallyroot: <what> '<name>': <reason>"
void noteFailureReason(std::u16string_view what, std::u16string_view name,
                       std::u16string_view reason);
// "tallyroot: <text>", for a failure that concerns no file (a command line that is refused).
void noteFailureText(std::u16string_view text);

}  // namespace Tallyroot
