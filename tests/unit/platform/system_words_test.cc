#include <gtest/gtest.h>

#include "platform/system_words.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

// The words a message gives for a code the system has no text for: no leading zeros, and
// "0" for a code of 0, on both platforms.
TEST(SystemWordsTest, CodeWithoutWordsIsGivenInHexadecimal) {
  const struct {
    platform::ErrorCode code;
    const char* text;
  } cases[] = {
      {0x0, "error 0x0"},
      {0xd, "error 0xd"},
      {0x20000011, "error 0x20000011"},
      {0xFFFFFFFF, "error 0xffffffff"},
      {0x80070005, "error 0x80070005"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(testing_support::narrow(platform::errorCodeText(c.code)), c.text);
}

}  // namespace
}  // namespace Tallyroot
