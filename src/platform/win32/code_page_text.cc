/*
 * Builds the wide text for a code-page stream one unit at a time. ASCII other than NUL passes
 * unchanged, and a surrogate pair becomes a single '?'. Any other unit passes only if the current
 * C locale converts it to multibyte and back unchanged.
 */
#include "platform/win32/code_page_text.h"

#include <climits>
#include <cstdlib>

namespace Tallyroot::platform {
namespace {

bool isHighSurrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// True when the code page holds the character itself: it converts back to the same character.
bool representable(char16_t unit) {
  // NUL and lone surrogates always fail, so each of them becomes '?'.
  if (unit == 0 || isHighSurrogate(unit) || isLowSurrogate(unit)) return false;
  char bytes[MB_LEN_MAX];
  const int length = std::wctomb(bytes, static_cast<wchar_t>(unit));
  if (length <= 0) return false;
  wchar_t back = 0;
  // The round trip rejects best-fit look-alikes: a unit that wctomb maps to a different character
  // reads back as something else.
  return std::mbtowc(&back, bytes, static_cast<std::size_t>(length)) == length &&
         back == static_cast<wchar_t>(unit);
}

}  // namespace

void toCodePageText(std::u16string_view text, std::wstring& out) {
  out.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit < 0x80 && unit != 0) {
      out.push_back(static_cast<wchar_t>(unit));
    } else if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      out.push_back(L'?');
      ++i;
    } else {
      out.push_back(representable(unit) ? static_cast<wchar_t>(unit) : L'?');
    }
  }
}

}  // namespace Tallyroot::platform
