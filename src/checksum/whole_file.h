// Reads a small file into memory in full, with the checks of the file digest: every read must
// succeed, and the bytes read must be exactly the length its listing gave (a file that grew or
// shrank since then fails).
#pragma once

#include <cstdint>

#include "platform/file.h"

namespace Tallyroot {

// `file` is open for shared reading. `buffer` holds at least expectedLength + 1 bytes: the one
// spare byte shows a file that grew.
bool readWholeFile(platform::File& file, std::uint64_t expectedLength, unsigned char* buffer);

}  // namespace Tallyroot
