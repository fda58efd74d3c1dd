#include <clocale>
#include <cwctype>

#include "platform/locale.h"

namespace Tallyroot::platform {

void selectUserLocale() {
  // The user's default locale for every category: it decides the case folding of names and
  // the code page of redirected output.
  std::setlocale(LC_ALL, "");
}

char16_t lowerCaseCodeUnit(char16_t unit) {
  // Half of a surrogate pair is no character: it stays as it is.
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  return static_cast<char16_t>(std::towlower(static_cast<wint_t>(unit)));
}

}  // namespace Tallyroot::platform
