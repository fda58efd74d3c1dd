// Text helpers of the unit tests: UTF-16 text shown readably in failure messages, and the
// little-endian bytes a list file holds for it.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace Tallyroot {

inline std::string readable(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c == u'\r') {
      out += "\\r";
    } else if (c == u'\n') {
      out += "\\n";
    } else if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[12];
      std::snprintf(hex, sizeof hex, "<%04X>", static_cast<unsigned>(c));
      out += hex;
    }
  }
  return out;
}

// The UTF-16 little-endian bytes of `text`, as a checksum list stores them.
inline std::string utf16Bytes(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

}  // namespace Tallyroot
