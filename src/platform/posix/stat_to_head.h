#pragma once

#include <sys/stat.h>

#include <string_view>

#include "platform/record_head.h"

namespace Tallyroot::platform {

// Fills attributes, times and length from a statx result. `name` decides the hidden
// attribute (a leading dot); anything but a regular file or folder counts as a system entry
// without contents to read.
void fillHeadFromStatx(const struct statx& info, std::string_view name, RecordHead& head);

}  // namespace Tallyroot::platform
