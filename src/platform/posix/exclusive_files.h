// POSIX has no share modes. The program holds its checksum lists open without sharing, and
// a list inside a walked folder must not be readable by the walk while it is being written
// or merged, just as on Windows. This registry remembers which files the process holds and
// how, and refuses an open that the share modes would refuse.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <vector>

namespace Tallyroot::platform {

class ExclusiveFiles {
 public:
  // Registers an open of (device, inode) by descriptor `fd`. Fails when the file is held
  // exclusively already, or when an exclusive open meets any other open of the file.
  bool acquire(dev_t device, ino_t inode, int fd, bool exclusive);
  void release(int fd);

 private:
  struct Holder {
    dev_t device;
    ino_t inode;
    int fd;
    bool exclusive;
  };
  std::mutex mutex_;
  std::vector<Holder> holders_;
};

ExclusiveFiles& exclusiveFiles();

}  // namespace Tallyroot::platform
