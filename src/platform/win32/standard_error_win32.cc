#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/standard_error.h"
#include "platform/win32/code_page_text.h"

namespace Tallyroot::platform {

// Through the C runtime's wide stream in text mode, like standard output: the text is
// converted to the code page of the locale selected at start and a line feed becomes carriage
// return and line feed.
void writeStandardError(std::u16string_view text) {
  std::wstring converted;
  toCodePageText(text, converted);
  std::fputws(converted.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace Tallyroot::platform
