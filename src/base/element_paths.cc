#include "base/element_paths.h"

#include "base/format.h"
#include "platform/path_style.h"

namespace Tallyroot {

char16_t nativeSeparator() {
  return platform::kNativePathStyle == platform::PathStyle::kWindows ? u'\\' : u'/';
}

void formatFullPath(std::u16string& buffer, std::u16string_view root,
                    std::u16string_view relative) {
  buffer.assign(root);
  buffer.push_back(nativeSeparator());
  buffer.append(relative);
}

void appendListPath(std::u16string& out, std::u16string_view relative) {
  const char16_t separator = nativeSeparator();
  for (char16_t c : relative) out.push_back(c == separator ? u'\\' : c);
}

void appendNativePath(std::u16string& out, std::u16string_view listRelative) {
  const char16_t separator = nativeSeparator();
  for (char16_t c : listRelative) out.push_back(c == u'\\' ? separator : c);
}

void formatListKey(std::u16string& buffer, std::uint32_t pathIndex, std::u16string_view relative) {
  formatInto(buffer, u"%i*", {pathIndex});
  appendListPath(buffer, relative);
}

}  // namespace Tallyroot
