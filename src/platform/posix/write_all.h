// Writing a whole block through write(2), which may take less than it is given.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

#include "platform/error_codes.h"
#include "platform/posix/error_mapping.h"

namespace Tallyroot::platform {

// Writes all `size` bytes from `data` through `writeSome`, a call with the contract of
// write(2): it returns the number of bytes taken, or -1 with errno set. A partial write goes
// on with the rest and an interrupted one is retried. A write that takes nothing although it
// reports no error fails with kErrorWriteFault, as on Windows: asking again would wait
// forever for a medium that takes no more.
template <typename WriteSome>
bool writeAll(WriteSome&& writeSome, const void* data, std::size_t size, ErrorCode& error) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = writeSome(next, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      error = errorCodeFromErrno(errno);
      return false;
    }
    if (put == 0) {
      error = kErrorWriteFault;
      return false;
    }
    next += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace Tallyroot::platform
