#include "platform/posix/long_path.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string_view>

namespace Tallyroot::platform {
namespace {

// True when the system takes `path` in one call: its bytes and the terminator within
// PATH_MAX. A longer one fails with ENAMETOOLONG without being looked at.
bool fitsOneCall(std::string_view path) {
  return path.size() < PATH_MAX;
}

void closeKeepingErrno(int fd) {
  const int saved = errno;
  ::close(fd);
  errno = saved;
}

// The folder that holds the last name of a long path, opened (O_PATH), and that name with
// any trailing separator. `folder` is -1 with errno set when the folder cannot be reached.
struct Anchor {
  int folder = -1;
  std::string name;
};

// Walks to the folder that holds the last name of `path` in pieces that each fit one call,
// every piece opened relative to the folder reached before it.
Anchor reachLastFolder(std::string_view path) {
  Anchor anchor;
  std::size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;  // "a/b/" names b
  const std::size_t slash = end == 0 ? std::string_view::npos : path.rfind('/', end - 1);
  std::string_view folders;
  if (slash == std::string_view::npos) {
    anchor.name.assign(path);
  } else {
    anchor.name.assign(path.substr(slash + 1));
    folders = path.substr(0, slash);
  }

  const bool absolute = !path.empty() && path[0] == '/';
  int current = ::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (current < 0) return anchor;
  std::string piece;
  for (;;) {
    while (!folders.empty() && folders[0] == '/') folders.remove_prefix(1);
    if (folders.empty()) break;
    // The longest run of whole names that one call takes. A name is never longer than
    // NAME_MAX, so every piece holds at least one; one that is longer fails as it should.
    std::size_t take = folders.size();
    if (!fitsOneCall(folders)) {
      take = folders.rfind('/', PATH_MAX - 1);
      if (take == std::string_view::npos) take = folders.find('/');
    }
    piece.assign(folders.substr(0, take));
    const int next = ::openat(current, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    closeKeepingErrno(current);
    if (next < 0) return anchor;
    current = next;
    folders.remove_prefix(std::min(take, folders.size()));
  }
  anchor.folder = current;
  return anchor;
}

// Runs `call(folder, name)` on the last name of `path`, relative to the folder that holds it.
template <typename Call>
int atLastFolder(const std::string& path, Call&& call) {
  const Anchor anchor = reachLastFolder(path);
  if (anchor.folder < 0) return -1;
  const int result = call(anchor.folder, anchor.name.c_str());
  closeKeepingErrno(anchor.folder);
  return result;
}

}  // namespace

int openLongPath(const std::string& path, int flags, mode_t mode) {
  if (fitsOneCall(path)) {
    const int fd = ::open(path.c_str(), flags, mode);
    if (fd >= 0 || errno != ENAMETOOLONG) return fd;
  }
  return atLastFolder(path, [flags, mode](int folder, const char* name) {
    return ::openat(folder, name, flags, mode);
  });
}

int statxLongPath(const std::string& path, int flags, unsigned mask, struct statx* info) {
  if (fitsOneCall(path)) {
    const int result = ::statx(AT_FDCWD, path.c_str(), flags, mask, info);
    if (result == 0 || errno != ENAMETOOLONG) return result;
  }
  return atLastFolder(path, [flags, mask, info](int folder, const char* name) {
    return ::statx(folder, name, flags, mask, info);
  });
}

int unlinkLongPath(const std::string& path) {
  if (fitsOneCall(path)) {
    const int result = ::unlink(path.c_str());
    if (result == 0 || errno != ENAMETOOLONG) return result;
  }
  return atLastFolder(path,
                      [](int folder, const char* name) { return ::unlinkat(folder, name, 0); });
}

}  // namespace Tallyroot::platform
