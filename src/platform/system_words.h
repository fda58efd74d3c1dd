// What the system says about a failure and a name, for messages that scripts and people read
// next to the program's own: the operating system's words for an error code, whether standard
// output is a terminal, and a name exactly as the system holds it.
#pragma once

#include <string>
#include <string_view>

#include "platform/error_codes.h"

namespace Tallyroot::platform {

// The system's own text for `code` (strerror on POSIX, FormatMessageW on Windows), in the
// user's language where the system has it, without a line end; "error 0x<code>" when the
// system has no text for it.
std::u16string errorText(ErrorCode code);

// "error 0x<code>" in lowercase hexadecimal without leading zeros: what errorText says when
// the system has no words for a code. Shared by both platforms.
std::u16string errorCodeText(ErrorCode code);

// True when standard output is a terminal (a console), not a file, a pipe or a device.
bool standardOutputIsTerminal();

// A name as the system holds it. `text` is the name as Unicode; when the name is not valid
// Unicode, every part that is not becomes U+FFFD in `text` and `raw` holds the system's own
// units in lowercase hexadecimal: two digits a byte on POSIX, four digits a UTF-16 unit on
// Windows. `raw` is empty for every valid name.
struct ExactName {
  std::u16string text;
  std::string raw;
};
ExactName exactName(std::u16string_view name);

}  // namespace Tallyroot::platform
