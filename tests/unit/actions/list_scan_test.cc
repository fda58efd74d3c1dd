// The one scan of list text that the reader, its look ahead and the stored-key cursor share,
// the join of a unit split between two reads, and the one limit of the path index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/list_line.h"
#include "actions/list_reader.h"
#include "support/list_file.h"
#include "support/readable_text.h"

namespace Tallyroot {
namespace {

using Step = ListLineScan::Step;

struct ScanCase {
  const char* what;
  std::u16string text;
  bool listStart;
  std::vector<std::u16string> keys;  // the keys found, as "index*path"
  Step last;                         // the step that ends the scan
  std::size_t position;              // where the text after the lines found starts
};

TEST(ListLineScan, FindsLinesPastAByteOrderMarkAtTheListStartOnly) {
  const std::u16string longest(kMaxListLineUnits, u'a');
  const ScanCase cases[] = {
      {"empty", u"", true, {}, Step::kIncomplete, 0},
      {"a mark alone", u"\uFEFF", true, {}, Step::kIncomplete, 1},
      {"mark, then lines",
       u"\uFEFF0*a|1\r\n1*b||\r\n",
       true,
       {u"0*a", u"1*b"},
       Step::kIncomplete,
       15},
      {"a mark within the list is not ours", u"\uFEFF0*a|1\r\n", false, {}, Step::kNotOurs, 0},
      {"an unfinished line", u"0*a|1\r\n0*b|", true, {u"0*a"}, Step::kIncomplete, 7},
      {"no carriage return", u"0*a|1\n", true, {}, Step::kNotOurs, 0},
      {"no line feed within the longest line", longest, false, {}, Step::kTooLong, 0},
      {"the largest path index",
       u"4294967295*a|1\r\n",
       false,
       {u"4294967295*a"},
       Step::kIncomplete,
       16},
      {"a path index beyond it",
       u"0*a|1\r\n4294967296*a|1\r\n",
       false,
       {u"0*a"},
       Step::kNotOurs,
       7},
  };
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.what);
    ListLineScan scan(c.text, c.listStart);
    std::vector<std::u16string> keys;
    Step step;
    while ((step = scan.next()) == Step::kLine) {
      const ListKey key = scan.key();
      std::u16string text = std::u16string(c.text.substr(scan.lineStart(), scan.parts().star));
      text.push_back(u'*');
      text.append(key.path);
      keys.push_back(text);
    }
    EXPECT_EQ(step, c.last);
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(scan.position(), c.position);
  }
}

TEST(SplitUnitCarry, JoinsAUnitThatTwoReadsSplit) {
  SplitUnitCarry carry;
  unsigned char bytes[8] = {};
  // "ab" as UTF-16 little-endian, read as 3 bytes then 1.
  bytes[0] = 'a';
  bytes[1] = 0;
  bytes[2] = 'b';
  EXPECT_EQ(carry.putBack(bytes), 0u);
  EXPECT_EQ(carry.takeUnits(bytes, 3), 1u);
  EXPECT_TRUE(carry.waiting());
  unsigned char next[8] = {};
  ASSERT_EQ(carry.putBack(next), 1u);
  EXPECT_EQ(next[0], 'b');
  EXPECT_FALSE(carry.waiting());
  next[1] = 0;
  EXPECT_EQ(carry.takeUnits(next, 2), 1u);
  EXPECT_FALSE(carry.waiting());
}

// The reader refuses a path index beyond kMaxPathIndex; a key beyond it taken apart by itself
// sorts after every index a list may hold, and all such keys sort alike.
TEST(PathIndexLimit, OneLimitForTheReaderAndTheKeys) {
  EXPECT_EQ(splitListKey(u"4294967295*x").index, kMaxPathIndex);
  EXPECT_EQ(splitListKey(u"4294967296*x").index, kMaxPathIndex + 1);
  EXPECT_EQ(splitListKey(u"99999999999999999999999*x").index, kMaxPathIndex + 1);
  EXPECT_EQ(splitListKey(u"99999999999999999999999*x").path, u"x");
  EXPECT_EQ(compareKeys(u"4294967295*z", u"4294967296*a"), KeyOrder::kCurrentFirst);
  EXPECT_EQ(compareKeys(u"4294967296*a", u"1099511627775*a"), KeyOrder::kSame);

  ListLineParts parts;
  EXPECT_TRUE(parseListLine(u"4294967295*a|1\r\n", parts));
  EXPECT_EQ(parts.index, 4294967295u);
  EXPECT_FALSE(parseListLine(u"4294967296*a|1\r\n", parts));
  EXPECT_FALSE(parseListLine(u"1099511627775*a|1\r\n", parts));
}

}  // namespace
}  // namespace Tallyroot
