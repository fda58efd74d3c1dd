#include "checksum/listed_read.h"

#include "platform/interruption.h"

namespace Tallyroot {

bool readListedBytes(platform::File& file, const ListedBytes& bytes, unsigned char* buffer,
                     std::uint32_t bufferSize, DigestEngine* engine) {
  platform::ErrorCode error = platform::kErrorSuccess;
  std::uint64_t done = 0;  // bytes of the range read
  std::uint32_t held = 0;  // of them, in the buffer and not yet fed
  const auto feed = [&] {
    if (engine != nullptr && held != 0) engine->update(buffer, held);
    held = 0;
  };
  for (;;) {
    // A large file takes seconds: an interruption must not wait for its end.
    if (platform::interruptionRequested()) return false;
    const std::uint64_t left = bytes.length - done;
    if (left == 0 && !bytes.fileEnds) break;
    if (held == bufferSize) feed();
    // Up to the end of the range, and one byte more where the file must end there: a read
    // that stops short of that spare byte has met the end, so no second read must confirm it.
    const std::uint64_t wanted = left + (bytes.fileEnds ? 1u : 0u);
    const std::uint32_t room = bufferSize - held;
    const std::uint32_t ask = wanted < room ? static_cast<std::uint32_t>(wanted) : room;
    std::uint32_t got = 0;
    const bool read = bytes.atPlace
                          ? file.readAt(buffer + held, ask, bytes.offset + done, got, error)
                          : file.read(buffer + held, ask, got, error);
    if (!read) return false;
    if (got > left) return false;  // the file grew since it was listed
    held += got;
    done += got;
    if (done == bytes.length && got < ask) break;  // the file ends where the listing said
    if (got == 0) return false;                    // it ends early: it shrank
  }
  feed();
  return true;
}

}  // namespace Tallyroot
