/*
 * Writes UTF-16 text to standard error as UTF-8, with the terminal encoding when standard error is
 * a terminal.
 */
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/name_encoding.h"
#include "platform/standard_error.h"

namespace Tallyroot::platform {

void writeStandardError(std::u16string_view text) {
  std::string bytes;
  appendEncodedText(bytes, text,
                    ::isatty(STDERR_FILENO) ? OutputTarget::kTerminal : OutputTarget::kFileSystem);
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(STDERR_FILENO, bytes.data() + done, bytes.size() - done);
    // A write cut short by a signal is retried; any other failure, or a write of zero bytes, drops
    // the rest without a report.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
}

}  // namespace Tallyroot::platform
