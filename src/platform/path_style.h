#pragma once

namespace Tallyroot::platform {

enum class PathStyle { kWindows, kPosix };

// The path syntax of the build: separators, roots, switch characters.
extern const PathStyle kNativePathStyle;

}  // namespace Tallyroot::platform
