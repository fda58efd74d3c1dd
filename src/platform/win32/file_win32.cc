#include <windows.h>

#include <utility>

#include "platform/file.h"
#include "platform/interruption.h"
#include "platform/win32/verbatim_path.h"
#include "platform/win32/wide_text.h"

namespace Tallyroot::platform {
namespace {

HANDLE asHandle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t fromHandle(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

}  // namespace

static_assert(sizeof(std::intptr_t) == sizeof(HANDLE));

File File::openForReading(std::u16string_view path, Sharing sharing, ErrorCode& error) {
  // A checksum list is held without sharing; a file being digested may be read by others
  // meanwhile, but nobody may write to it.
  const DWORD shareMode = sharing == Sharing::kExclusive ? 0 : FILE_SHARE_READ;
  // A file of the tree is opened by its verbatim path, so that its own name reaches it; a list
  // is opened by the path as the user typed it, which the system normalises as it always has.
  const std::wstring systemPath =
      sharing == Sharing::kReadShared ? verbatimPath(path) : toWide(path);
  const HANDLE handle = ::CreateFileW(systemPath.c_str(), GENERIC_READ, shareMode, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  return checkOpened(handle == INVALID_HANDLE_VALUE ? kInvalid : fromHandle(handle), sharing,
                     error);
}

File File::checkOpened(std::intptr_t opened, Sharing sharing, ErrorCode& error) {
  if (opened == kInvalid) {
    error = ::GetLastError();
    return File();
  }
  const HANDLE handle = asHandle(opened);
  if (sharing == Sharing::kReadShared && ::GetFileType(handle) != FILE_TYPE_DISK) {
    // A pipe or a device found in a folder would block the walk on its first read.
    ::CloseHandle(handle);
    error = kErrorInvalidData;
    return File();
  }
  error = kErrorSuccess;
  return File(fromHandle(handle));
}

File File::createNew(std::u16string_view path, ErrorCode& error) {
  const HANDLE handle = ::CreateFileW(toWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = ::GetLastError();
    return File();
  }
  error = kErrorSuccess;
  return File(fromHandle(handle));
}

namespace {

// Waits until the pipe has bytes to read or its writer is gone: a read of a pipe blocks
// until its writer writes, which may be never, and no interruption ends such a read. False
// when the run was interrupted first.
bool waitForPipeData(HANDLE pipe) {
  // Ten milliseconds between looks: an interruption ends the wait soon enough, and an idle
  // wait costs next to nothing.
  constexpr DWORD kLookEvery = 10;
  for (;;) {
    DWORD available = 0;
    // A failure (the writer closed the pipe) is left to the read, which tells it.
    if (!::PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr)) return true;
    if (available > 0) return true;
    if (interruptionRequested()) return false;
    ::Sleep(kLookEvery);
  }
}

}  // namespace

bool File::read(void* buffer, std::uint32_t size, std::uint32_t& bytesRead, ErrorCode& error) {
  DWORD got = 0;
  bytesRead = 0;
  if (::GetFileType(asHandle(handle_)) == FILE_TYPE_PIPE && !waitForPipeData(asHandle(handle_))) {
    error = kErrorOperationAborted;
    return false;
  }
  if (!::ReadFile(asHandle(handle_), buffer, size, &got, nullptr)) {
    const DWORD code = ::GetLastError();
    // A list that comes through a pipe ends when its writer closes it.
    if (code == ERROR_BROKEN_PIPE) return true;
    error = code;
    return false;
  }
  bytesRead = got;
  return true;
}

bool File::readAt(void* buffer, std::uint32_t size, std::uint64_t offset, std::uint32_t& bytesRead,
                  ErrorCode& error) {
  // On a handle opened for synchronous reads the offset of the OVERLAPPED structure places
  // the read, and the call returns when it is done.
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(offset);
  place.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  if (!::ReadFile(asHandle(handle_), buffer, size, &got, &place)) {
    const DWORD failure = ::GetLastError();
    bytesRead = 0;
    if (failure == ERROR_HANDLE_EOF) return true;  // at or past the end: nothing read
    error = failure;
    return false;
  }
  bytesRead = got;
  return true;
}

bool File::isRegularFile() const {
  return ::GetFileType(asHandle(handle_)) == FILE_TYPE_DISK;
}

// Windows offers no cheap question whether a file's pages are cached.
bool File::cachedAt(std::uint64_t /*offset*/, std::uint64_t /*length*/) const {
  return false;
}

std::uint64_t File::length() const {
  LARGE_INTEGER size{};
  if (::GetFileType(asHandle(handle_)) != FILE_TYPE_DISK ||
      !::GetFileSizeEx(asHandle(handle_), &size) || size.QuadPart < 0) {
    return 0;
  }
  return static_cast<std::uint64_t>(size.QuadPart);
}

bool File::write(const void* data, std::uint32_t size, ErrorCode& error) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    DWORD put = 0;
    if (!::WriteFile(asHandle(handle_), next, size, &put, nullptr)) {
      error = ::GetLastError();
      return false;
    }
    if (put == 0) {
      // Nothing written and no error: the medium takes no more.
      error = ERROR_WRITE_FAULT;
      return false;
    }
    next += put;
    size -= put;
  }
  return true;
}

void File::close() {
  if (handle_ == kInvalid) return;
  ::CloseHandle(asHandle(std::exchange(handle_, kInvalid)));
}

// Each file is opened by its whole path: CreateFileW takes no folder to open a name relative to.
// The folder's verbatim path is built once, when its first file is opened, and each name is
// appended to it, so that every name reaches the file that has it (see verbatimPath).
File FolderFiles::open(std::u16string_view fullPath, std::size_t nameStart, std::uint64_t folderKey,
                       ErrorCode& error) {
  if (!folderTried_ || folderKey != folderKey_) {
    folderPath_ = verbatimPath(fullPath.substr(0, nameStart));
    folderKey_ = folderKey;
    folderTried_ = true;
  }
  std::wstring path = folderPath_;
  path.append(toWide(fullPath.substr(nameStart)));
  const DWORD shareMode = FILE_SHARE_READ;
  const HANDLE handle = ::CreateFileW(path.c_str(), GENERIC_READ, shareMode, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
  return File::checkOpened(handle == INVALID_HANDLE_VALUE ? File::kInvalid : fromHandle(handle),
                           Sharing::kReadShared, error);
}

void FolderFiles::closeFolder() {
  folderTried_ = false;
  folderPath_.clear();
}

}  // namespace Tallyroot::platform
