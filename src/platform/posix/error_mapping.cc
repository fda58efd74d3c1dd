/*
 * Translates an errno value from a failed POSIX call into the Windows error number of
 * error_codes.h, so that messages show the same code on both builds; several errno values fold
 * into one code.
 */
#include "platform/posix/error_mapping.h"

#include <cerrno>

namespace Tallyroot::platform {

ErrorCode errorCodeFromErrno(int error) {
  switch (error) {
    case 0:
      return kErrorSuccess;
    case ENOENT:
      return kErrorFileNotFound;
    case ENOTDIR:
      return kErrorPathNotFound;
    case EMFILE:
    // Both the per-process and the system-wide descriptor limits read as too many open files.
    case ENFILE:
      return kErrorTooManyOpenFiles;
    case ENOMEM:
      return kErrorOutOfMemory;
    case EACCES:
    case EPERM:
      return kErrorAccessDenied;
    case EEXIST:
      return kErrorFileExists;
    case ENAMETOOLONG:
      return kErrorFilenameTooLong;
    case ELOOP:
      return kErrorCantResolveFilename;
    case EIO:
      return kErrorIoDevice;
    case ENOSPC:
      return kErrorDiskFull;
    case EROFS:
      return kErrorWriteProtect;
    case EBUSY:
      return kErrorBusy;
    default:
      // Any other errno is offset rather than dropped, so it stays recoverable: errno 22 shows as
      // 0x20000016.
      return 0x20000000u + static_cast<ErrorCode>(error);
  }
}

}  // namespace Tallyroot::platform
