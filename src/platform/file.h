// Files opened by the program: the checksum lists (no sharing) and the files it digests
// (read sharing only). Opening a file that this process already holds without sharing fails
// with kErrorSharingViolation on every platform.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/error_codes.h"

namespace Tallyroot::platform {

enum class Sharing {
  kExclusive,   // nobody else may open the file while it is held
  kReadShared,  // other readers are welcome, writers are not
};

class File {
 public:
  File() = default;
  ~File() { close(); }
  File(File&& other) noexcept : handle_(other.handle_) { other.handle_ = kInvalid; }
  File& operator=(File&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.handle_;
      other.handle_ = kInvalid;
    }
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Opens an existing file for reading. With kReadShared only regular files are accepted:
  // a device, FIFO or socket is refused without ever blocking.
  static File openForReading(std::u16string_view path, Sharing sharing, ErrorCode& error);
  // Creates a file that must not exist yet, for writing, without sharing.
  static File createNew(std::u16string_view path, ErrorCode& error);

  bool isOpen() const { return handle_ != kInvalid; }
  // Reads up to `size` bytes; `bytesRead` is 0 at the end of the file.
  bool read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead, ErrorCode& error);
  // Reads up to `size` bytes at `offset`, whatever the file's position, so that several
  // threads may read one file at once; `bytesRead` is 0 at or past the end of the file. Where
  // the position is left afterwards differs between systems: a file is read either with read()
  // or with readAt().
  bool readAt(void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& bytesRead,
              ErrorCode& error);
  // Whether the bytes from `offset` on (up to `length` of them, at most the first MiB) are in
  // memory now, so that reading them waits for no disk; false where the system cannot tell.
  bool cachedAt(std::uint64_t offset, std::uint64_t length) const;
  // The length of a regular file in bytes; 0 for a pipe or a device, whose length is unknown.
  std::uint64_t length() const;
  // Whether the file is a regular file on a disk, which readAt() can read at any offset (a
  // pipe cannot be read that way).
  bool isRegularFile() const;
  // Writes all `size` bytes or fails.
  bool write(const void* data, std::uint32_t size, ErrorCode& error);
  void close();

 private:
  friend class FolderFiles;
  static constexpr std::intptr_t kInvalid = -1;
  // What every open for reading checks of the file it got (`handle`, or kInvalid with the
  // system's error still to be taken), and how it is held.
  static File checkOpened(std::intptr_t handle, Sharing sharing, ErrorCode& error);
  explicit File(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = kInvalid;
};

// Opens the files of one folder after another for reading, as openForReading with
// kReadShared does: the folder is opened once and kept while the files asked for are in it,
// so that the system looks up one name a file instead of every level of its path. The caller
// names each folder by a number of its own; a new number opens the folder afresh, even under
// the same path, so that a folder replaced since is never read through the old one. Holds at
// most one folder open; one thread at a time.
class FolderFiles {
 public:
  FolderFiles() = default;
  ~FolderFiles() { closeFolder(); }
  FolderFiles(const FolderFiles&) = delete;
  FolderFiles& operator=(const FolderFiles&) = delete;

  // `fullPath` is the file's whole path, its name starting at `nameStart` after the folder's
  // path and a separator; `folderKey` is the caller's number for that folder.
  File open(std::u16string_view fullPath, std::size_t nameStart, std::uint64_t folderKey,
            ErrorCode& error);
  // Whether a folder is held open now.
  bool holdsFolder() const { return folder_ != File::kInvalid; }
  // Lets go of the folder held open (when descriptors run short); the next open opens it again.
  void closeFolder();

 private:
  std::intptr_t folder_ = File::kInvalid;
  std::uint64_t folderKey_ = 0;
  bool folderTried_ = false;  // folderKey_ names the folder open now, or one that failed
  std::wstring folderPath_;   // Windows: the folder's path as it is handed to the system
};

}  // namespace Tallyroot::platform
