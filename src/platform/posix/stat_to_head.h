#pragma once

#include <sys/stat.h>

#include <string_view>

#include "platform/record_head.h"

namespace Tallyroot::platform {

// What the program asks statx for: the kind, the identity, the length and the times it keeps
// (creation, where the file system has it, and last write). Fields nobody reads are not asked
// for, so that a file system that must fetch them (over a network) need not.
inline constexpr unsigned kStatxFields =
    STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_BTIME;

// Fills attributes, times and length from a statx result. `name` decides the hidden
// attribute (a leading dot); anything but a regular file or folder counts as a system entry
// without contents to read.
void fillHeadFromStatx(const struct statx& info, std::string_view name, RecordHead& head);

}  // namespace Tallyroot::platform
