#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/directory_search.h"
#include "platform/posix/error_mapping.h"
#include "platform/posix/name_encoding.h"
#include "platform/posix/stat_to_head.h"

namespace Tallyroot::platform {

struct DirectorySearch::State {
  DIR* directory = nullptr;
  FolderIdentity identity;
  std::u16string decoded;  // reused for every name
};

DirectorySearch::DirectorySearch() = default;
DirectorySearch::~DirectorySearch() {
  close();
}

ErrorCode DirectorySearch::first(std::u16string_view folderPath, FoundEntry& entry) {
  close();
  const std::string bytes = encodePath(folderPath);
  const int fd = ::open(bytes.empty() ? "/" : bytes.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errorCodeFromErrno(errno);
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    const ErrorCode error = errorCodeFromErrno(errno);
    ::close(fd);
    return error;
  }
  DIR* directory = ::fdopendir(fd);
  if (directory == nullptr) {
    const ErrorCode error = errorCodeFromErrno(errno);
    ::close(fd);
    return error;
  }
  state_ = std::make_unique<State>();
  state_->directory = directory;
  state_->identity = {static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
  const ErrorCode result = next(entry);
  // A listing without a single entry is reported as Windows reports an empty volume root.
  return result == kErrorNoMoreFiles ? kErrorFileNotFound : result;
}

ErrorCode DirectorySearch::next(FoundEntry& entry) {
  if (!state_) return kErrorNoMoreFiles;
  for (;;) {
    errno = 0;
    const dirent* found = ::readdir(state_->directory);
    if (found == nullptr) return errno == 0 ? kErrorNoMoreFiles : errorCodeFromErrno(errno);
    const std::string_view name(found->d_name);
    struct statx info;
    const int dirFd = ::dirfd(state_->directory);
    // Follow symbolic links, so that a link to a folder is walked like a folder; a link that
    // leads nowhere is listed as what it is itself.
    if (::statx(dirFd, found->d_name, AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME,
                &info) != 0 &&
        ::statx(dirFd, found->d_name, AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW,
                STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
      continue;  // removed since the listing read it
    }
    fillHeadFromStatx(info, name, entry.head);
    state_->decoded.clear();
    appendDecodedPath(state_->decoded, name);
    if (state_->decoded.size() > kMaxNameUnits) return kErrorFilenameTooLong;
    std::memcpy(entry.name, state_->decoded.data(), state_->decoded.size() * sizeof(char16_t));
    entry.name[state_->decoded.size()] = 0;
    entry.nameLength = static_cast<std::uint32_t>(state_->decoded.size());
    return kErrorSuccess;
  }
}

FolderIdentity DirectorySearch::identity() const {
  return state_ ? state_->identity : FolderIdentity{};
}

void DirectorySearch::close() {
  if (state_ && state_->directory != nullptr) ::closedir(state_->directory);
  state_.reset();
}

}  // namespace Tallyroot::platform
