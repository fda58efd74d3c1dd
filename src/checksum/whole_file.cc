#include "checksum/whole_file.h"

namespace Tallyroot {

bool readWholeFile(platform::File& file, std::uint64_t expectedLength, unsigned char* buffer) {
  platform::ErrorCode error = platform::kErrorSuccess;
  const std::uint64_t capacity = expectedLength + 1;
  std::uint64_t total = 0;
  for (;;) {
    const std::uint64_t room = capacity - total;
    const std::uint32_t ask = room < 0x40000000u ? static_cast<std::uint32_t>(room) : 0x40000000u;
    std::uint32_t got = 0;
    if (!file.read(buffer + total, ask, got, error)) return false;
    if (got == 0) break;
    total += got;
    // The spare byte was filled: the file grew since it was listed.
    if (total > expectedLength) return false;
    // A short read that reaches the listed length is the end of the file.
    if (got < ask && total == expectedLength) break;
  }
  return total == expectedLength;
}

}  // namespace Tallyroot
