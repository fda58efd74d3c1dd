// The pieces -details and -json are made of: JSON string escapes, times of the list in UTC,
// and the values of a list line that differ.
#include <gtest/gtest.h>

#include "actions/line_fields.h"
#include "base/json_text.h"

namespace Tallyroot {
namespace {

TEST(ResultTextTest, JsonStringsAreAsciiWithEveryOtherCharacterEscaped) {
  const std::vector<std::pair<std::u16string, std::u16string>> cases = {
      {u"plain name.txt", u"\"plain name.txt\""},
      {u"q\"b\\", u"\"q\\\"b\\\\\""},
      {u"line\nfeed\r\ttab\x01\x7f", u"\"line\\nfeed\\r\\ttab\\u0001\\u007f\""},
      {u"caf\u00e9", u"\"caf\\u00e9\""},
      // A character beyond U+FFFF stays the surrogate pair it is in UTF-16.
      {u"\U0001F600", u"\"\\ud83d\\ude00\""},
  };
  for (const auto& [text, json] : cases) {
    std::u16string out;
    appendJsonString(out, text);
    EXPECT_EQ(out, json);
  }
}

TEST(ResultTextTest, ListTimesAreUtcToTheTenthOfAMicrosecond) {
  const std::vector<std::pair<std::uint64_t, std::u16string>> cases = {
      {0, u"1601-01-01T00:00:00.0000000Z"},
      {116444736000000000ull, u"1970-01-01T00:00:00.0000000Z"},
      {116444736000000000ull - 1, u"1969-12-31T23:59:59.9999999Z"},
      {133444736001234567ull, u"2023-11-14T22:13:20.1234567Z"},
  };
  for (const auto& [ticks, text] : cases) EXPECT_EQ(isoTime(ticks), text) << ticks;
}

TEST(ResultTextTest, ChangedFieldsNameWhatDiffersStoredThenFound) {
  const LineFields stored =
      splitLineFields(u"0*sub\\a.txt|6|0000000a 0000000b 0000000c 0000000d\r\n");
  const LineFields found =
      splitLineFields(u"0*sub\\A.txt|7|0000000a 0000000b 0000000c 0000000e\r\n");
  EXPECT_EQ(describeChanges(changedFields(stored, found)),
            u"length 6 -> 7, checksum 0000000a0000000b0000000c0000000d -> "
            u"0000000a0000000b0000000c0000000e, name sub\\a.txt -> sub\\A.txt");
  EXPECT_TRUE(changedFields(stored, stored).empty());
  const LineFields folder = splitLineFields(u"1*sub||\r\n");
  EXPECT_TRUE(folder.folder);
  EXPECT_EQ(folder.path, u"sub");
  const LineFields dated = splitLineFields(u"0*d|3|19db1ded53e8000,19db1ded53e8001\r\n");
  EXPECT_EQ(dated.created, u"1970-01-01T00:00:00.0000000Z");
  EXPECT_EQ(dated.modified, u"1970-01-01T00:00:00.0000001Z");
  EXPECT_TRUE(dated.checksum.empty());
}

}  // namespace
}  // namespace Tallyroot
