// The one set of path helpers: the separator of a path syntax, the two ways of joining paths,
// the split at the last separator, and the text forms of an element's place: the full path
// shown to the user (native separators) and the key that identifies it in a checksum list
// ("%i*%s", with '\' between levels on every platform, so that lists are portable).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/path_style.h"

namespace Tallyroot {

// The one character that separates path components: a backslash for Windows, a slash for POSIX.
// The other slash is an ordinary character of a name.
char16_t pathSeparator(platform::PathStyle style);
// The separator of the build's own path syntax.
char16_t nativeSeparator();

// The directory, a separator unless the directory is empty or already ends in one, then the
// path: how an argument is joined to the current directory (C:\ and x give C:\x).
std::u16string joinAddingMissingSeparator(std::u16string_view directory, std::u16string_view path,
                                          platform::PathStyle style);
// buffer = root, always one native separator, relative path: an element's full path. A root
// never ends in a separator (a drive root arrives as C:), so C: and x give C:\x, and the top
// folder's own path (an empty relative path) ends in one.
void formatFullPath(std::u16string& buffer, std::u16string_view root, std::u16string_view relative);
// buffer = the path below the root of the element `name` in the folder `folder` (itself below
// the root; empty for the top folder): folder, one native separator, name.
void formatChildPath(std::u16string& buffer, std::u16string_view folder, std::u16string_view name);
// buffer = the full path of the element `name` in the folder `folder` below `root`.
void formatElementPath(std::u16string& buffer, std::u16string_view root, std::u16string_view folder,
                       std::u16string_view name);

// A path split at its last separator: `root` is the text before it, `name` the text after it
// (C:\a.txt gives C: and a.txt; /a.txt gives an empty root and a.txt). Without any separator the
// root is empty and the name is the whole path. Both views point into `path`.
struct SplitPath {
  std::u16string_view root;
  std::u16string_view name;
};
SplitPath splitAtLastSeparator(std::u16string_view path, platform::PathStyle style);
// buffer = path index, '*', relative path in list form.
void formatListKey(std::u16string& buffer, std::uint32_t pathIndex, std::u16string_view relative);
// Appends a relative path in list form ('\' between levels).
void appendListPath(std::u16string& out, std::u16string_view relative);
// Appends a relative path read from a list in native form.
void appendNativePath(std::u16string& out, std::u16string_view listRelative);

}  // namespace Tallyroot
