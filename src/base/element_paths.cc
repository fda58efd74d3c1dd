/*
 * Builds and converts element paths. Windows style separates with a backslash and any other style
 * with a slash. Native relative paths are translated to and from list form, which always uses a
 * backslash. A list key is the path argument's index, a '*', then the list-form relative path.
 */
#include "base/element_paths.h"

#include "base/format.h"
#include "platform/path_style.h"

namespace Tallyroot {

char16_t pathSeparator(platform::PathStyle style) {
  return style == platform::PathStyle::kWindows ? u'\\' : u'/';
}

char16_t nativeSeparator() {
  return pathSeparator(platform::kNativePathStyle);
}

std::u16string joinAddingMissingSeparator(std::u16string_view directory, std::u16string_view path,
                                          platform::PathStyle style) {
  const char16_t separator = pathSeparator(style);
  std::u16string joined;
  joined.reserve(directory.size() + 1 + path.size());
  joined.append(directory);
  // A separator is added only when one is missing, so "a/" and "b" give "a/b", and an empty
  // directory gives "b" alone.
  if (!directory.empty() && directory.back() != separator) joined.push_back(separator);
  joined.append(path);
  return joined;
}

SplitPath splitAtLastSeparator(std::u16string_view path, platform::PathStyle style) {
  const std::size_t last = path.rfind(pathSeparator(style));
  // With no separator the folder part is empty and the whole path is the name.
  if (last == std::u16string_view::npos) return {std::u16string_view(), path};
  return {path.substr(0, last), path.substr(last + 1)};
}

void formatFullPath(std::u16string& buffer, std::u16string_view root,
                    std::u16string_view relative) {
  // The separator follows the root even when `relative` is empty: root "r" with "" gives "r/" in
  // POSIX style.
  buffer.assign(root);
  buffer.push_back(nativeSeparator());
  buffer.append(relative);
}

void formatChildPath(std::u16string& buffer, std::u16string_view folder, std::u16string_view name) {
  buffer.assign(folder);
  // An empty folder means the element sits at the top, so no separator is put before the name.
  if (!folder.empty()) buffer.push_back(nativeSeparator());
  buffer.append(name);
}

void formatElementPath(std::u16string& buffer, std::u16string_view root, std::u16string_view folder,
                       std::u16string_view name) {
  formatFullPath(buffer, root, folder);
  if (!folder.empty()) buffer.push_back(nativeSeparator());
  buffer.append(name);
}

void appendListPath(std::u16string& out, std::u16string_view relative) {
  const char16_t separator = nativeSeparator();
  // On POSIX, "a/b" becomes "a\b". On Windows the native separator is already a backslash, so the
  // path passes unchanged.
  for (char16_t c : relative) out.push_back(c == separator ? u'\\' : c);
}

void appendNativePath(std::u16string& out, std::u16string_view listRelative) {
  const char16_t separator = nativeSeparator();
  for (char16_t c : listRelative) out.push_back(c == u'\\' ? separator : c);
}

void formatListKey(std::u16string& buffer, std::uint32_t pathIndex, std::u16string_view relative) {
  // For example, index 2 with the POSIX path "a/b" gives the key "2*a\b".
  formatInto(buffer, u"%i*", {pathIndex});
  appendListPath(buffer, relative);
}

}  // namespace Tallyroot
