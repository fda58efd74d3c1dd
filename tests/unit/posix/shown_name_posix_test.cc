#include <string>

#include <gtest/gtest.h>

#include "base/shown_name.h"
#include "platform/posix/name_encoding.h"

namespace Tallyroot {
namespace {

// Names are decoded with their control characters moved to U+F000 + code, so that they
// cannot break a list line; shown, they are control pictures like any control character.
TEST(ShownName, DecodedControlCharactersOfPosixNamesAreShownAsPictures) {
  const std::u16string decoded = platform::decodePath("new\n[-] keep\x1b\x7f\\*.txt");
  std::u16string shown;
  appendShownName(shown, decoded);
  EXPECT_EQ(shown, u"new\u240a[-] keep\u241b\u2421\uf05c\uf02a.txt");
  // The list keeps the exact name: decoding and encoding give back every byte.
  EXPECT_EQ(platform::encodePath(decoded), "new\n[-] keep\x1b\x7f\\*.txt");
}

}  // namespace
}  // namespace Tallyroot
