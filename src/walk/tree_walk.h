// Turns one path argument into the ordered series of calls on the run's action: each folder
// is listed completely, sorted by name, and then visited, a subfolder's contents right after
// the subfolder (depth first). Two walks of an unchanged tree make the same calls.
#pragma once

#include <string_view>

#include "walk/walk_context.h"

namespace Tallyroot {

// A path that names a file. False when the run must stop.
bool walkFilePath(WalkContext& context, std::u16string_view path);
// A path that names a folder, without a trailing separator. False when the run must stop.
bool walkFolderPath(WalkContext& context, std::u16string_view path);

}  // namespace Tallyroot
