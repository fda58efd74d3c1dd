#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/directory_search.h"
#include "platform/posix/error_mapping.h"
#include "platform/posix/long_path.h"
#include "platform/posix/name_encoding.h"
#include "platform/posix/stat_to_head.h"

namespace Tallyroot::platform {

// Entries are read straight from the kernel in large batches (getdents64), and each entry
// is asked for its attributes once; a folder costs an open, one fstat for its identity, the
// reads and a close.
struct DirectorySearch::State {
  int fd = -1;
  FolderIdentity identity;
  std::size_t offset = 0;  // next entry in `buffer`
  std::size_t filled = 0;  // bytes of entries in `buffer`
  std::u16string decoded;  // reused for every name
  alignas(8) char buffer[32768];
};

namespace {

// Examines the entry `name` of the folder open as `folderFd`: 0, or the errno of the failure.
// Symbolic links are followed, so that a link to a folder is walked like a folder. A link that
// cannot be followed (its target is gone, lies behind a folder this user may not search, or
// the chain of links goes round in circles) is no failure of its folder: it is examined as
// what it is itself, an entry of its own. ENOENT then means that the entry itself is gone.
int examineEntry(int folderFd, const char* name, struct statx& info) {
  constexpr unsigned kMask = kStatxFields;
  if (::statx(folderFd, name, AT_STATX_SYNC_AS_STAT, kMask, &info) == 0) return 0;
  const int followFailure = errno;
  if (::statx(folderFd, name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, kMask, &info) != 0) {
    return errno;  // the entry itself cannot be examined (or is gone)
  }
  if (S_ISLNK(info.stx_mode)) return 0;
  // Not a link, yet following failed: the entry changed between the two calls (a link
  // replaced, a name reused) when the failure says "nothing there"; otherwise it is the
  // entry's own failure.
  if (followFailure == ENOENT || followFailure == ENOTDIR || followFailure == ELOOP) return 0;
  return followFailure;
}

// The folders this thread listed last, each below the one before it, with a descriptor held
// for each: a folder below one of them is opened relative to it, by its name, so that a deep
// tree costs the lookup of one name per folder instead of its whole path. A few are held per
// thread, the innermost ones.
class ListedFolders {
 public:
  ~ListedFolders() {
    while (!held_.empty()) dropInnermost();
  }

  // Opens the folder `path` (no trailing separator) with `flags`: a descriptor, or -1 with
  // errno set.
  int open(const std::string& path, int flags) {
    while (!held_.empty() && !isBelow(path, held_.back().path)) dropInnermost();
    int fd;
    if (!held_.empty()) {
      fd = ::openat(held_.back().fd, path.c_str() + held_.back().path.size() + 1, flags);
    } else {
      fd = openLongPath(path.empty() ? "/" : path, flags);
    }
    if (fd < 0) return fd;
    const int kept = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (kept >= 0) {
      if (held_.size() == kHeld) {
        ::close(held_.front().fd);
        held_.erase(held_.begin());
      }
      held_.push_back({path, kept});
    }
    return fd;
  }

 private:
  static constexpr std::size_t kHeld = 8;
  struct Held {
    std::string path;
    int fd = -1;
  };

  // Whether `path` names an entry right inside the folder `folder` (one name more).
  static bool isBelow(std::string_view path, std::string_view folder) {
    if (folder.empty() || path.size() <= folder.size() + 1 || !path.starts_with(folder) ||
        path[folder.size()] != '/') {
      return false;
    }
    const std::string_view name = path.substr(folder.size() + 1);
    return name.find('/') == std::string_view::npos && name != "." && name != "..";
  }
  void dropInnermost() {
    ::close(held_.back().fd);
    held_.pop_back();
  }

  std::vector<Held> held_;
};

// Opens the folder `bytes` for its listing, relative to a folder listed before it when it
// lies right inside one.
int openFolder(std::string bytes, int flags) {
  thread_local ListedFolders listed;
  while (bytes.size() > 1 && bytes.back() == '/') bytes.pop_back();
  return listed.open(bytes, flags);
}

}  // namespace

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() {
  close();
}

ErrorCode DirectorySearch::first(std::u16string_view folderPath, FoundEntry& entry,
                                 bool followLink) {
  close();
  const std::string bytes = encodePath(folderPath);
  // Without following, a folder that became a link since it was listed fails with ELOOP.
  const int fd =
      openFolder(bytes, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW));
  if (fd < 0) return errorCodeFromErrno(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const ErrorCode error = errorCodeFromErrno(errno);
    ::close(fd);
    return error;
  }
  state_ = std::make_unique<State>();
  state_->fd = fd;
  state_->identity = {static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
  const ErrorCode result = next(entry);
  // A listing without a single entry is reported as Windows reports an empty volume root.
  return result == kErrorNoMoreFiles ? kErrorFileNotFound : result;
}

ErrorCode DirectorySearch::next(FoundEntry& entry) {
  if (!state_) return kErrorNoMoreFiles;
  State& state = *state_;
  for (;;) {
    if (state.offset >= state.filled) {
      if (state.fd < 0) return kErrorNoMoreFiles;
      const ssize_t got = ::getdents64(state.fd, state.buffer, sizeof state.buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        return errorCodeFromErrno(errno);
      }
      if (got == 0) {
        // The walk keeps a search open until the folder's whole subtree is done, but the
        // listing itself is complete: its descriptor goes now, so that a deep tree does not
        // hold one descriptor per level.
        ::close(std::exchange(state.fd, -1));
        return kErrorNoMoreFiles;
      }
      state.filled = static_cast<std::size_t>(got);
      state.offset = 0;
    }
    const auto* found = reinterpret_cast<const dirent64*>(state.buffer + state.offset);
    state.offset += found->d_reclen;
    const std::string_view name(found->d_name);
    if (name == "." || name == "..") {
      // Never listed as elements; no need to ask the file system about them.
      entry.head = RecordHead{};
      entry.head.dwFileAttributes = kAttributeDirectory | kAttributeHidden;
      entry.identity = {kUnknownVolume, 0};
    } else {
      struct statx info;
      const int failure = examineEntry(state.fd, found->d_name, info);
      if (failure == ENOENT) continue;  // removed since the listing read it
      // An entry that is there but cannot be examined (no search permission on the folder,
      // an I/O error) makes the listing fail: leaving it out would be a silent gap.
      if (failure != 0) return errorCodeFromErrno(failure);
      fillHeadFromStatx(info, name, entry.head);
      // As the folder's own identity is taken when it is opened (fstat's st_dev).
      entry.identity = {static_cast<std::uint64_t>(makedev(info.stx_dev_major, info.stx_dev_minor)),
                        info.stx_ino};
      // A link is marked as a reparse point, as Windows marks it, so that the walk can leave
      // links to folders unentered when asked to (-nofollow).
      bool isLink = found->d_type == DT_LNK;
      if (found->d_type == DT_UNKNOWN) {
        struct statx own;
        isLink = ::statx(state.fd, found->d_name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW,
                         STATX_TYPE, &own) == 0 &&
                 S_ISLNK(own.stx_mode);
      }
      entry.head.dwReserved0 = isLink ? kReparseTagSymlink : 0;
      if (isLink) entry.head.dwFileAttributes |= kAttributeReparsePoint;
    }
    state.decoded.clear();
    appendDecodedPath(state.decoded, name);
    if (state.decoded.size() > kMaxNameUnits) return kErrorFilenameTooLong;
    std::memcpy(entry.name, state.decoded.data(), state.decoded.size() * sizeof(char16_t));
    entry.name[state.decoded.size()] = 0;
    entry.nameLength = static_cast<std::uint32_t>(state.decoded.size());
    return kErrorSuccess;
  }
}

FolderIdentity DirectorySearch::identity() const {
  return state_ ? state_->identity : FolderIdentity{};
}

void DirectorySearch::close() {
  if (state_ && state_->fd >= 0) ::close(state_->fd);
  state_.reset();
}

}  // namespace Tallyroot::platform
