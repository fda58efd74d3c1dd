#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/standard_error.h"

namespace Tallyroot::platform {

// Through the C runtime's wide stream in text mode, like standard output: the text is
// converted to the code page of the locale selected at start and a line feed becomes carriage
// return and line feed. Characters the code page cannot hold become '?', since the runtime
// would stop at the first of them.
void writeStandardError(std::u16string_view text) {
  std::wstring converted;
  for (const char16_t unit : text) {
    if (unit < 0x80 && unit != 0) {
      converted.push_back(static_cast<wchar_t>(unit));
    } else {
      char bytes[MB_LEN_MAX];
      const bool surrogate = unit >= 0xD800 && unit <= 0xDFFF;
      converted.push_back(!surrogate && unit != 0 &&
                                  std::wctomb(bytes, static_cast<wchar_t>(unit)) > 0
                              ? static_cast<wchar_t>(unit)
                              : L'?');
    }
  }
  std::fputws(converted.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace Tallyroot::platform
