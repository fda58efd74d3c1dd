/*
 * Fills a record head from a statx of one path, reaching paths too long for one call through their
 * folders, and turns a failure into the program's error code.
 */
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/file_info.h"
#include "platform/posix/error_mapping.h"
#include "platform/posix/long_path.h"
#include "platform/posix/name_encoding.h"
#include "platform/posix/stat_to_head.h"

namespace Tallyroot::platform {

ErrorCode queryFileAttributes(std::u16string_view path, RecordHead& head) {
  const std::string bytes = encodePath(path);
  struct statx info;
  // On failure errno becomes the returned code and `head` is left as it was.
  if (statxLongPath(bytes, AT_STATX_SYNC_AS_STAT, kStatxFields, &info) != 0) {
    return errorCodeFromErrno(errno);
  }
  // The name passed on is the bytes after the last '/': "/d/x" gives "x", and a path with no '/'
  // is its own name.
  const std::size_t slash = bytes.find_last_of('/');
  const std::string_view name = slash == std::string::npos
                                    ? std::string_view(bytes)
                                    : std::string_view(bytes).substr(slash + 1);
  fillHeadFromStatx(info, name, head);
  return kErrorSuccess;
}

}  // namespace Tallyroot::platform
