#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <set>
#include <utility>

#include "platform/file.h"
#include "platform/posix/error_mapping.h"
#include "platform/posix/exclusive_files.h"
#include "platform/posix/interruption_wake.h"
#include "platform/posix/long_path.h"
#include "platform/posix/name_encoding.h"
#include "platform/posix/page_cache.h"
#include "platform/posix/write_all.h"

namespace Tallyroot::platform {

namespace {

// Never block on a FIFO or a device, and never make a terminal the controlling one.
constexpr int kReadFlags = O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;

}  // namespace

File File::openForReading(std::u16string_view path, Sharing sharing, ErrorCode& error) {
  const std::string bytes = encodePath(path);
  return checkOpened(openLongPath(bytes, kReadFlags), sharing, error);
}

File File::checkOpened(std::intptr_t handle, Sharing sharing, ErrorCode& error) {
  const int fd = static_cast<int>(handle);
  if (fd < 0) {
    error = errorCodeFromErrno(errno);
    return File();
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    error = errorCodeFromErrno(errno);
    ::close(fd);
    return File();
  }
  if (sharing == Sharing::kReadShared && !S_ISREG(info.st_mode)) {
    ::close(fd);
    error = S_ISDIR(info.st_mode) ? kErrorAccessDenied : kErrorInvalidData;
    return File();
  }
  if (!exclusiveFiles().acquire(info.st_dev, info.st_ino, fd, sharing == Sharing::kExclusive)) {
    ::close(fd);
    error = kErrorSharingViolation;
    return File();
  }
  // O_NONBLOCK changes nothing for a regular file. A list that comes through a pipe stays
  // non-blocking too: read() waits for its writer in a way an interruption can end.
  error = kErrorSuccess;
  return File(fd);
}

File File::createNew(std::u16string_view path, ErrorCode& error) {
  const std::string bytes = encodePath(path);
  const int fd = openLongPath(bytes, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errorCodeFromErrno(errno);
    return File();
  }
  struct stat info;
  if (::fstat(fd, &info) != 0) {
    error = errorCodeFromErrno(errno);
  } else if (!exclusiveFiles().acquire(info.st_dev, info.st_ino, fd, true)) {
    error = kErrorSharingViolation;
  } else {
    error = kErrorSuccess;
    return File(fd);
  }
  // The file was made by this call (O_EXCL) and is of no use: it must not stay behind, or
  // the next run would refuse to store a list there.
  ::close(fd);
  unlinkLongPath(bytes);
  return File();
}

namespace {

// One read call, `call()`, made again when a signal interrupted it.
template <typename Call>
bool readRetrying(Call call, std::uint32_t& bytesRead, ErrorCode& error) {
  bytesRead = 0;
  for (;;) {
    const ssize_t got = call();
    if (got >= 0) {
      bytesRead = static_cast<std::uint32_t>(got);
      return true;
    }
    if (errno != EINTR) {
      error = errorCodeFromErrno(errno);
      return false;
    }
  }
}

}  // namespace

bool File::read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead, ErrorCode& error) {
  const int fd = static_cast<int>(handle_);
  for (;;) {
    if (readRetrying([&] { return ::read(fd, buffer, size); }, bytesRead, error)) return true;
    // Only a pipe or a device answers so: nothing has come yet. Its writer may stay silent
    // for ever; the wait ends with an interruption as well.
    if (errno != EAGAIN && errno != EWOULDBLOCK) return false;
    if (!waitReadableUnlessInterrupted(fd)) {
      error = kErrorOperationAborted;
      return false;
    }
  }
}

bool File::readAt(void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& bytesRead,
                  ErrorCode& error) {
  const int fd = static_cast<int>(handle_);
  return readRetrying([&] { return ::pread(fd, buffer, size, static_cast<off_t>(offset)); },
                      bytesRead, error);
}

bool File::isRegularFile() const {
  struct stat info;
  return ::fstat(static_cast<int>(handle_), &info) == 0 && S_ISREG(info.st_mode);
}

bool File::cachedAt(std::uint64_t offset, std::uint64_t length) const {
  return pagesCached(static_cast<int>(handle_), offset, length);
}

std::uint64_t File::length() const {
  struct stat status {};
  if (::fstat(static_cast<int>(handle_), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

bool File::write(const void* data, std::uint32_t size, ErrorCode& error) {
  const int fd = static_cast<int>(handle_);
  return writeAll([fd](const char* next, std::size_t left) { return ::write(fd, next, left); },
                  data, size, error);
}

void File::close() {
  if (handle_ == kInvalid) return;
  const int fd = static_cast<int>(std::exchange(handle_, kInvalid));
  exclusiveFiles().release(fd);
  ::close(fd);
}

File FolderFiles::open(std::u16string_view fullPath, std::size_t nameStart, std::uint64_t folderKey,
                       ErrorCode& error) {
  if (!folderTried_ || folderKey != folderKey_) {
    closeFolder();
    folderTried_ = true;
    folderKey_ = folderKey;
    // Only a way in for the lookups below: no permission to read the folder is needed.
    const std::string folder = encodePath(fullPath.substr(0, nameStart));
    folder_ = openLongPath(folder.empty() ? "/" : folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  }
  // A folder that cannot be opened so leaves the file to the whole path, and its error.
  if (folder_ == File::kInvalid) {
    return File::openForReading(fullPath, Sharing::kReadShared, error);
  }
  const std::string name = encodePath(fullPath.substr(nameStart));
  return File::checkOpened(::openat(static_cast<int>(folder_), name.c_str(), kReadFlags),
                           Sharing::kReadShared, error);
}

void FolderFiles::closeFolder() {
  folderTried_ = false;
  if (folder_ != File::kInvalid) ::close(static_cast<int>(std::exchange(folder_, File::kInvalid)));
}

}  // namespace Tallyroot::platform
