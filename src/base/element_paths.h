// The text forms of an element's place: the full path shown to the user (native separators)
// and the key that identifies it in a checksum list ("%i*%s", with '\' between levels on every
// platform, so that lists are portable).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Tallyroot {

char16_t nativeSeparator();

// buffer = root, the native separator, relative path.
void formatFullPath(std::u16string& buffer, std::u16string_view root, std::u16string_view relative);
// buffer = path index, '*', relative path in list form.
void formatListKey(std::u16string& buffer, std::uint32_t pathIndex, std::u16string_view relative);
// Appends a relative path in list form ('\' between levels).
void appendListPath(std::u16string& out, std::u16string_view relative);
// Appends a relative path read from a list in native form.
void appendNativePath(std::u16string& out, std::u16string_view listRelative);

}  // namespace Tallyroot
