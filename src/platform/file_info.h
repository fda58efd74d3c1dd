// Attributes, times and length of one path, following symbolic links.
#pragma once

#include <string_view>

#include "platform/error_codes.h"
#include "platform/record_head.h"

namespace Tallyroot::platform {

// Fills the attributes, times and length of `head` (the reserved words are left alone).
// Returns kErrorSuccess or the error code.
ErrorCode queryFileAttributes(std::u16string_view path, RecordHead& head);

}  // namespace Tallyroot::platform
