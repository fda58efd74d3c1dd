// The program's UTF-16 text and the Windows API's wide characters share one representation;
// these helpers cross between the two types at the API boundary.
#pragma once

#include <string>
#include <string_view>

namespace Tallyroot::platform {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide characters are UTF-16 units");

// A null-terminated copy, as the API takes paths.
inline std::wstring toWide(std::u16string_view text) {
  return std::wstring(reinterpret_cast<const wchar_t*>(text.data()), text.size());
}

inline std::u16string_view fromWide(const wchar_t* text, std::size_t length) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(text), length);
}

}  // namespace Tallyroot::platform
