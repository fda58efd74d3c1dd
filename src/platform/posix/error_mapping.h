#pragma once

#include "platform/error_codes.h"

namespace Tallyroot::platform {

// The Windows error code that stands for an errno value in messages; an errno without a
// Windows twin shows as 0x20000000 + errno.
ErrorCode errorCodeFromErrno(int error);

}  // namespace Tallyroot::platform
