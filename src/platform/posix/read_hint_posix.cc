#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/posix/long_path.h"
#include "platform/posix/name_encoding.h"
#include "platform/posix/page_cache.h"
#include "platform/read_hint.h"

namespace Tallyroot::platform {
bool hintWillRead(std::u16string_view path, std::uint64_t length, bool unlessCached) {
  length = std::min(length, kReadHintLimit);
  // A length of 0 would advise the whole file.
  if (length == 0) return false;
  // The flags of a file opened for its digest: a FIFO or a device never blocks the open.
  const int fd = openLongPath(encodePath(path), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool asked = false;
  struct stat info;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    length = std::min(length, static_cast<std::uint64_t>(info.st_size));
    // The kernel starts the reads and returns at once; the pages stay cached after the close.
    if (!unlessCached || !pagesCached(fd, 0, length))
      asked = ::posix_fadvise(fd, 0, static_cast<off_t>(length), POSIX_FADV_WILLNEED) == 0;
  }
  ::close(fd);
  return asked;
}

}  // namespace Tallyroot::platform
