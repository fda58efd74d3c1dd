// Text for the C runtime's wide streams in text mode, which convert it to the code page of the
// locale selected at start. The runtime stops writing at the first character its code page
// cannot hold, and its conversion falls back on a look-alike for many others (an omega becomes
// O, an e with acute e in code page 1251), which would show a name that does not exist. So
// every character that does not convert back to itself becomes '?', one for each character
// (a surrogate pair is one).
#pragma once

#include <string>
#include <string_view>

namespace Tallyroot::platform {

// Replaces the contents of `out` with `text` made safe for the code page.
void toCodePageText(std::u16string_view text, std::wstring& out);

}  // namespace Tallyroot::platform
