// Reads exactly the bytes a file's listing gave it, with the checks every digest makes: each
// read must succeed, and the file must hold the listed bytes, no fewer, and (where it must end
// after them) no more: a file that grew or shrank since it was listed fails. The one read
// routine of the digests: whole files, halves of a file read at once, and small files read
// into memory for the lanes.
#pragma once

#include <cstdint>

#include "checksum/digest_engine.h"
#include "platform/file.h"

namespace Tallyroot {

struct ListedBytes {
  std::uint64_t offset = 0;  // where they start (read at their place only)
  std::uint64_t length = 0;
  // The file must end right after them: the last read asks for one byte more, which must not
  // come.
  bool fileEnds = true;
  // Read at their place with readAt(), so that several threads may read one file at once;
  // otherwise in order from the file's position with read().
  bool atPlace = false;
};

// Reads the bytes into `buffer` (`bufferSize` bytes), which is filled before it is handed to
// `engine` (if any) and then filled again. A file that fits, with its one spare byte, is read
// with one read, and its bytes stay at the start of the buffer: without an engine the buffer
// must be that large. False when a read fails, the file's length is not the listed one, or the
// run is interrupted (between two reads).
bool readListedBytes(platform::File& file, const ListedBytes& bytes, unsigned char* buffer,
                     std::uint32_t bufferSize, DigestEngine* engine);

}  // namespace Tallyroot
