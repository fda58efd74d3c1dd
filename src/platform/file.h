// Files opened by the program: the checksum lists (no sharing) and the files it digests
// (read sharing only). Opening a file that this process already holds without sharing fails
// with kErrorSharingViolation on every platform.
#pragma once

#include <cstdint>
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
  // Writes all `size` bytes or fails.
  bool write(const void* data, std::uint32_t size, ErrorCode& error);
  void close();

 private:
  static constexpr std::intptr_t kInvalid = -1;
  explicit File(std::intptr_t handle) : handle_(handle) {}
  std::intptr_t handle_ = kInvalid;
};

}  // namespace Tallyroot::platform
