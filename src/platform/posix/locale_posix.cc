#include <locale.h>
#include <wctype.h>

#include "platform/locale.h"

namespace Tallyroot::platform {

void selectUserLocale() {
  // Case folding and the output encoding do not depend on the user's locale on this build
  // (names are compared the same way on every machine, output is UTF-8), so nothing is set.
}

char16_t lowerCaseCodeUnit(char16_t unit) {
  // Below 256 the Latin-1 rule: A-Z and 0xC0-0xDE except the multiplication sign.
  if (unit < 0x100) {
    if ((unit >= u'A' && unit <= u'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7)) {
      return static_cast<char16_t>(unit + 0x20);
    }
    return unit;
  }
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  // From 256 up the C.UTF-8 locale's rule, the same whatever the user's locale is.
  static const locale_t cUtf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (cUtf8 == static_cast<locale_t>(0)) return unit;
  const wint_t lower = ::towlower_l(static_cast<wint_t>(unit), cUtf8);
  // A code unit folds to a code unit; a mapping out of the 16-bit range is not a fold.
  return lower <= 0xFFFF && !(lower >= 0xD800 && lower <= 0xDFFF) ? static_cast<char16_t>(lower)
                                                                  : unit;
}

}  // namespace Tallyroot::platform
