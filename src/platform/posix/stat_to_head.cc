#include "platform/posix/stat_to_head.h"

#include "platform/posix/file_times.h"

namespace Tallyroot::platform {

void fillHeadFromStatx(const struct statx& info, std::string_view name, RecordHead& head) {
  std::uint32_t attributes = 0;
  const bool isFolder = S_ISDIR(info.stx_mode);
  if (isFolder) {
    attributes |= kAttributeDirectory;
  } else if (!S_ISREG(info.stx_mode)) {
    // Nothing to read: a FIFO would block, a device has no end, a link examined as itself
    // (one that cannot be followed) has no target to read.
    attributes |= kAttributeSystem | kAttributeDevice;
  }
  if (!name.empty() && name[0] == '.') attributes |= kAttributeHidden;
  if (attributes == 0) attributes = kAttributeNormal;
  head.dwFileAttributes = attributes;
  head.ftCreationTime = (info.stx_mask & STATX_BTIME)
                            ? fileTimeFromUnix(info.stx_btime.tv_sec, info.stx_btime.tv_nsec)
                            : FileTime{};
  head.ftLastAccessTime = (info.stx_mask & STATX_ATIME)
                              ? fileTimeFromUnix(info.stx_atime.tv_sec, info.stx_atime.tv_nsec)
                              : FileTime{};
  head.ftLastWriteTime = fileTimeFromUnix(info.stx_mtime.tv_sec, info.stx_mtime.tv_nsec);
  // A folder has no length of its own, as on Windows.
  head.setSize(isFolder ? 0 : info.stx_size);
}

}  // namespace Tallyroot::platform
