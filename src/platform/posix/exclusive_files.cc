/*
 * One process-wide registry, guarded by a mutex, checks each open against the holders of the same
 * device and inode; a holder is removed by its descriptor.
 */
#include "platform/posix/exclusive_files.h"

#include <algorithm>

namespace Tallyroot::platform {

bool ExclusiveFiles::acquire(dev_t device, ino_t inode, int fd, bool exclusive) {
  std::lock_guard lock(mutex_);
  for (const Holder& holder : holders_) {
    // Two shared opens coexist; a pairing with an exclusive open is refused, whichever came first.
    if (holder.device == device && holder.inode == inode && (holder.exclusive || exclusive)) {
      return false;
    }
  }
  holders_.push_back({device, inode, fd, exclusive});
  return true;
}

void ExclusiveFiles::release(int fd) {
  std::lock_guard lock(mutex_);
  std::erase_if(holders_, [fd](const Holder& holder) { return holder.fd == fd; });
}

ExclusiveFiles& exclusiveFiles() {
  static ExclusiveFiles registry;
  return registry;
}

}  // namespace Tallyroot::platform
