// Text helpers of the unit tests: UTF-16 text shown readably in failure messages, numbers
// that sort as text, and the little-endian bytes a list file holds for it.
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

// `number` in decimal with leading zeros to seven digits: generated names that carry it sort
// in its order, as the lines of a list must.
inline std::string padded(unsigned long number) {
  std::string digits = std::to_string(number);
  if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
  return digits;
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
