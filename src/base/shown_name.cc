/*
 * Appends a name for display, replacing units that could break a line or steer a terminal.
 */
#include "base/shown_name.h"

#include "platform/name_characters.h"

namespace Tallyroot {
namespace {

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;
constexpr char16_t kReplacement = 0xFFFD;

}  // namespace

void appendShownName(std::u16string& out, std::u16string_view name) {
  for (char16_t unit : name) {
    // A platform may carry a name's control character in another code unit.
    const char16_t stands = platform::controlCharacterInName(unit);
    const char16_t c = stands != 0 ? stands : unit;
    if (c < 0x20) {
      // A line feed (0x0A) becomes U+240A.
      out.push_back(static_cast<char16_t>(kControlPictures + c));
    } else if (c == 0x7F) {
      out.push_back(kDeletePicture);
    } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
      out.push_back(kReplacement);
    } else {
      // The original unit is kept here, not the character it stands for.
      out.push_back(unit);
    }
  }
}

}  // namespace Tallyroot
