/*
 * Writes the code in lowercase hex after "error 0x". Leading zero digits are skipped but the last
 * digit is always written, so 0 gives "error 0x0" and 0x1F gives "error 0x1f".
 */
#include "platform/system_words.h"

namespace Tallyroot::platform {

std::u16string errorCodeText(ErrorCode code) {
  std::u16string text = u"error 0x";
  constexpr char16_t kDigits[] = u"0123456789abcdef";
  bool started = false;
  for (int shift = 28; shift >= 0; shift -= 4) {
    const unsigned digit = (code >> shift) & 15;
    if (digit != 0 || started || shift == 0) {
      text.push_back(kDigits[digit]);
      started = true;
    }
  }
  return text;
}

}  // namespace Tallyroot::platform
