/*
 * Declares that paths on this build follow the Windows style.
 */
#include "platform/path_style.h"

namespace Tallyroot::platform {

const PathStyle kNativePathStyle = PathStyle::kWindows;

}  // namespace Tallyroot::platform
