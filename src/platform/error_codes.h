// Error codes as the Windows build reports them. The POSIX layer maps errno onto the same
// numbers, so every message that shows a code reads the same on both builds.
#pragma once

#include <cstdint>

namespace Tallyroot::platform {

using ErrorCode = std::uint32_t;

inline constexpr ErrorCode kErrorSuccess = 0;
inline constexpr ErrorCode kErrorFileNotFound = 2;
inline constexpr ErrorCode kErrorPathNotFound = 3;
inline constexpr ErrorCode kErrorTooManyOpenFiles = 4;
inline constexpr ErrorCode kErrorAccessDenied = 5;
inline constexpr ErrorCode kErrorNotEnoughMemory = 8;
inline constexpr ErrorCode kErrorInvalidData = 13;
inline constexpr ErrorCode kErrorOutOfMemory = 14;
inline constexpr ErrorCode kErrorNoMoreFiles = 18;
inline constexpr ErrorCode kErrorWriteProtect = 19;
inline constexpr ErrorCode kErrorWriteFault = 29;
inline constexpr ErrorCode kErrorSharingViolation = 32;
inline constexpr ErrorCode kErrorFileExists = 80;
inline constexpr ErrorCode kErrorDiskFull = 112;
inline constexpr ErrorCode kErrorBusy = 170;
inline constexpr ErrorCode kErrorFilenameTooLong = 206;
// A read given up because the run was interrupted.
inline constexpr ErrorCode kErrorOperationAborted = 995;
inline constexpr ErrorCode kErrorIoDevice = 1117;
inline constexpr ErrorCode kErrorNoSystemResources = 1450;
inline constexpr ErrorCode kErrorCantResolveFilename = 1921;

// Whether a failure says that the process is short of descriptors, handles or memory: the
// run is in trouble then, not the file or folder it was opening.
constexpr bool isShortOfResources(ErrorCode code) {
  return code == kErrorTooManyOpenFiles || code == kErrorOutOfMemory ||
         code == kErrorNotEnoughMemory || code == kErrorNoSystemResources;
}

// The HRESULT form that folder errors are reported in (0x80070000 | code).
constexpr std::uint32_t hresultFromWin32(ErrorCode code) {
  return code == 0 ? 0u : (0x80070000u | (code & 0xFFFFu));
}

inline constexpr std::int32_t kSOk = 0;
inline constexpr std::int32_t kSFalse = 1;
inline constexpr std::int32_t kEFail = static_cast<std::int32_t>(0x80004005u);

}  // namespace Tallyroot::platform
