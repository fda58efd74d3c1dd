// A stored key taken apart once by the reader compares exactly as its text does: the merge
// compares parsed keys, the order is defined on the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/list_line.h"
#include "actions/list_reader.h"
#include "support/list_file.h"
#include "support/readable_text.h"

namespace Tallyroot {
namespace {

TEST(ListKey, SplitTakesTheIndexAsANumberAndThePathAfterTheStar) {
  const struct {
    std::u16string_view key;
    std::uint64_t index;
    std::u16string_view path;
  } cases[] = {
      {u"0*a", 0, u"a"},         {u"007*a\\b", 7, u"a\\b"},
      {u"12*", 12, u""},         {u"4294967295*x", 4294967295u, u"x"},
      {u"3*a*b|c", 3, u"a*b|c"},  // only the first star separates
  };
  for (const auto& c : cases) {
    const ListKey key = splitListKey(c.key);
    EXPECT_EQ(key.index, c.index) << readable(c.key);
    EXPECT_EQ(key.path, c.path) << readable(c.key);
  }
}

TEST(ListKey, ReaderParsesEveryLineAsSplitDoesAndParsedKeysOrderAsText) {
  const std::u16string lines[] = {
      // In the walk's order, which the reader checks.
      u"0*A|1\r\n",   u"0*a|1\r\n",         u"00*a\\%s|1\r\n", u"0*a\\b|2|3\r\n",
      u"0*a b||\r\n", u"1*\u00c9\\z||\r\n", u"1*\u00e9|1\r\n", u"2*x|1\r\n",
      u"9*zz|1\r\n",  u"10*x\\y|5|6\r\n",
  };
  std::u16string text;
  for (const std::u16string& line : lines) text += line;
  ListFile list(utf16Bytes(text));
  ASSERT_TRUE(list.file()->isOpen());

  std::vector<std::u16string> keys;
  std::vector<ListKey> parsed;
  std::vector<std::u16string> paths;  // copies: the reader's views move on
  ListReader reader(list.file());
  while (reader.look() == ListReader::Status::kLine) {
    const ListKey key = reader.parsedKey();
    const ListKey split = splitListKey(reader.key());
    EXPECT_EQ(key.index, split.index) << readable(reader.key());
    EXPECT_EQ(key.path, split.path) << readable(reader.key());
    keys.emplace_back(reader.key());
    paths.emplace_back(key.path);
    parsed.push_back({key.index, {}});
    reader.consume();
  }
  ASSERT_EQ(keys.size(), std::size(lines));
  for (std::size_t i = 0; i < parsed.size(); ++i) parsed[i].path = paths[i];
  for (std::size_t a = 0; a < keys.size(); ++a) {
    for (std::size_t b = 0; b < keys.size(); ++b) {
      EXPECT_EQ(compareKeys(parsed[a], parsed[b]), compareKeys(keys[a], keys[b]))
          << readable(keys[a]) << " against " << readable(keys[b]);
    }
  }
}

}  // namespace
}  // namespace Tallyroot
