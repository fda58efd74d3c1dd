/*
 * Declares that paths in this build use the POSIX style.
 */
#include "platform/path_style.h"

namespace Tallyroot::platform {

const PathStyle kNativePathStyle = PathStyle::kPosix;

}  // namespace Tallyroot::platform
