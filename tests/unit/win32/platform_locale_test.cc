// Case folding under the user's locale, which the Windows build takes from the runtime.
#include <gtest/gtest.h>

#include "platform/locale.h"

namespace Tallyroot::platform {
namespace {

// Below 256 both builds fold by the same rule (A-Z and 0xC0-0xDE except 0xD7 to lower case,
// everything else unchanged), so a list stored by one build merges in the other's order.
TEST(Win32Locale, FoldsLatin1LikeThePosixBuild) {
  for (unsigned unit = 0; unit < 0x100; ++unit) {
    const bool upper =
        (unit >= 'A' && unit <= 'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7);
    const unsigned expected = upper ? unit + 0x20 : unit;
    EXPECT_EQ(lowerCaseCodeUnit(static_cast<char16_t>(unit)), expected) << std::hex << unit;
  }
}

TEST(Win32Locale, FoldsBeyondLatin1AndLeavesSurrogatesAlone) {
  EXPECT_EQ(lowerCaseCodeUnit(u'\u0391'), u'\u03B1');  // Greek Alpha
  EXPECT_EQ(lowerCaseCodeUnit(u'\u0416'), u'\u0436');  // Cyrillic Zhe
  EXPECT_EQ(lowerCaseCodeUnit(u'\u0100'), u'\u0101');  // A with macron
  EXPECT_EQ(lowerCaseCodeUnit(u'\u03B1'), u'\u03B1');
  for (char16_t unit : {u'\xD800', u'\xDBFF', u'\xDC00', u'\xDFFF'}) {
    EXPECT_EQ(lowerCaseCodeUnit(unit), unit);
  }
}

}  // namespace
}  // namespace Tallyroot::platform
