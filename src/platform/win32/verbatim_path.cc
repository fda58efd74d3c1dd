#include "platform/win32/verbatim_path.h"

#include "platform/win32/wide_text.h"

namespace Tallyroot::platform {
namespace {

constexpr char16_t kBackslash = u'\\';

bool isDriveLetter(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// True when every name after `from` is one the system would take as it stands: no slash, no
// empty name between two separators, no `.` or `..`. A trailing separator is allowed.
bool namesAreNormal(std::u16string_view path, std::size_t from) {
  if (path.find(u'/', from) != std::u16string_view::npos) return false;
  while (from < path.size()) {
    std::size_t end = path.find(kBackslash, from);
    if (end == std::u16string_view::npos) end = path.size();
    const std::u16string_view name = path.substr(from, end - from);
    if (name == u"." || name == u"..") return false;
    if (name.empty() && end < path.size()) return false;
    from = end + 1;
  }
  return true;
}

}  // namespace

std::wstring verbatimPath(std::u16string_view path) {
  if (path.size() >= 3 && isDriveLetter(path[0]) && path[1] == u':' && path[2] == kBackslash &&
      namesAreNormal(path, 3)) {
    return L"\\\\?\\" + toWide(path);
  }
  // \\server\share\...: a server name (so not \\?\ or \\.\), then a share name.
  if (path.size() >= 3 && path[0] == kBackslash && path[1] == kBackslash && path[2] != u'?' &&
      path[2] != u'.' && path[2] != kBackslash) {
    const std::size_t afterServer = path.find(kBackslash, 2);
    if (afterServer != std::u16string_view::npos && afterServer + 1 < path.size() &&
        path[afterServer + 1] != kBackslash && namesAreNormal(path, 2)) {
      return L"\\\\?\\UNC\\" + toWide(path.substr(2));
    }
  }
  return toWide(path);
}

}  // namespace Tallyroot::platform
