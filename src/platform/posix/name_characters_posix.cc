#include "platform/name_characters.h"

namespace Tallyroot::platform {

// The name decoding maps the control characters 1 to 0x1F to U+F001 to U+F01F.
char16_t controlCharacterInName(char16_t unit) {
  return unit >= 0xF001 && unit <= 0xF01F ? static_cast<char16_t>(unit - 0xF000) : 0;
}

}  // namespace Tallyroot::platform
