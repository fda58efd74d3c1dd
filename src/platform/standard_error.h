// Standard error: for lines that must stay apart from the results on standard output, so that
// a pipe or a redirection of the results is not mixed with them.
#pragma once

#include <string_view>

namespace Tallyroot::platform {

// Writes `text` to standard error at once, in the platform's text encoding. Failures are not
// reported: there is nowhere left to report them.
void writeStandardError(std::u16string_view text);

}  // namespace Tallyroot::platform
