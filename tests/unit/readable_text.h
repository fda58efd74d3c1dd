// UTF-16 text shown readably in test failure messages: printable ASCII as it is, line ends as
// \r and \n, every other code unit as <XXXX>.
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

}  // namespace Tallyroot
