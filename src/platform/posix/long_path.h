// Paths longer than the system takes in one call. The kernel refuses a path of PATH_MAX
// bytes or more with ENAMETOOLONG, while the program's own paths may hold 32,767 UTF-16
// units. Such a path is reached through the folders along it: each piece of it that one call
// takes is opened relative to the folder reached before it, and the last name is opened or
// examined relative to the folder that holds it. Paths the system takes as they are go
// straight to it, with no extra call.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace Tallyroot::platform {

// open(2) of `path`; a descriptor, or -1 with errno set.
int openLongPath(const std::string& path, int flags, mode_t mode = 0);
// statx(2) of `path` with `flags` and `mask`; 0, or -1 with errno set.
int statxLongPath(const std::string& path, int flags, unsigned mask, struct statx* info);
// unlink(2) of `path`; 0, or -1 with errno set.
int unlinkLongPath(const std::string& path);

}  // namespace Tallyroot::platform
