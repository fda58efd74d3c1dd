// The look ahead into a stored list: the keys of the lines from the current one on, taken
// apart, as far as half the reader's window reaches, without consuming anything, so that
// reading goes on exactly as if no one had looked.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "actions/list_reader.h"
#include "platform/file.h"
#include "support/keys_ahead_text.h"
#include "support/list_file.h"
#include "support/readable_text.h"
#include "support/test_support.h"

namespace Tallyroot {
namespace {

using testing_support::ascii;

TEST(ListReaderAhead, KeysFromTheCurrentLineOnWithoutConsuming) {
  ListFile list(utf16Bytes(u"\uFEFF0*a|3|x\r\n0*b||\r\n0*b\\c|1|y\r\n1*d|0|z\r\n"));
  ListReader reader(list.file());
  const std::vector<std::u16string> all = {u"0*a", u"0*b", u"0*b\\c", u"1*d"};
  // Before the first look (the byte-order mark is skipped), and again: nothing moved.
  EXPECT_EQ(keysAheadAsText(reader), all);
  EXPECT_EQ(keysAheadAsText(reader), all);
  ASSERT_EQ(reader.look(), ListReader::Status::kLine);
  EXPECT_EQ(reader.key(), u"0*a");
  EXPECT_EQ(keysAheadAsText(reader), all);
  reader.consume();
  reader.consume();  // a second consume without a look does nothing
  EXPECT_EQ(keysAheadAsText(reader), std::vector<std::u16string>(all.begin() + 1, all.end()));
  for (std::size_t k = 1; k < all.size(); ++k) {
    ASSERT_EQ(reader.look(), ListReader::Status::kLine);
    EXPECT_EQ(reader.key(), all[k]);
    reader.consume();
  }
  EXPECT_EQ(reader.look(), ListReader::Status::kEnd);
  EXPECT_TRUE(keysAheadAsText(reader).empty());
}

TEST(ListReaderAhead, StopsBeforeALineThatIsNotOursOrNotComplete) {
  struct Case {
    const char* what;
    std::u16string text;
    std::vector<std::u16string> keys;
  };
  const Case cases[] = {
      {"no key", u"0*a|1\r\n0*b|2\r\nnonsense\r\n0*c|3\r\n", {u"0*a", u"0*b"}},
      {"no line end", u"0*a|1\r\n0*b|2", {u"0*a"}},
      {"empty", u"", {}},
      // Lines with a key that the reader's parse still refuses: the keys stop before them,
      // the lines before them are read as ever, and the look that reaches them refuses.
      {"index too large", u"0*a|1\r\n4294967296*b|2\r\n0*c|3\r\n", {u"0*a"}},
      {"no star", u"0*a|1\r\n0b|2\r\n0*c|3\r\n", {u"0*a"}},
      {"no index", u"0*a|1\r\n*b|2\r\n0*c|3\r\n", {u"0*a"}},
      {"empty path", u"0*a|1\r\n0*|2\r\n0*c|3\r\n", {u"0*a"}},
      {"no carriage return", u"0*a|1\r\n0*b|2\n0*c|3\r\n", {u"0*a"}},
      {"first line not ours", u"0*a\r\n0*b|2\r\n", {}},
      // Lines out of the walk's order: the look at the line before the one out of order
      // refuses the list, so the keys stop before that line.
      {"two lines swapped", u"0*a|1\r\n0*b|2\r\n0*d|3\r\n0*c|4\r\n", {u"0*a", u"0*b"}},
      {"a line repeated", u"0*a|1\r\n0*b|2\r\n0*b|2\r\n", {u"0*a"}},
      {"the first line repeated", u"1*a|1\r\n1*a|1\r\n", {}},
      {"an index going back", u"0*a|1\r\n2*a|1\r\n10*a|1\r\n9*b|1\r\n", {u"0*a", u"2*a"}},
      {"line too long",
       u"0*a|1\r\n0*" + std::u16string(kMaxListLineUnits, u'L') + u"|2\r\n0*c|3\r\n",
       {u"0*a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListFile list(utf16Bytes(c.text));
    ListReader reader(list.file());
    EXPECT_EQ(keysAheadAsText(reader), c.keys);
    // Reading still refuses or ends where it did without the look ahead.
    for (const std::u16string& key : c.keys) {
      ASSERT_EQ(reader.look(), ListReader::Status::kLine);
      EXPECT_EQ(reader.key(), key);
      reader.consume();
    }
    if (c.text.empty()) {
      EXPECT_EQ(reader.look(), ListReader::Status::kEnd);
    } else {
      EXPECT_EQ(reader.look(), ListReader::Status::kInvalid);
      EXPECT_EQ(reader.error(), platform::kErrorInvalidData);
      // Only a line out of order has its number told: the line after the last key's.
      const bool outOfOrder = std::string_view(c.what).find("swapped") != std::string_view::npos ||
                              std::string_view(c.what).find("repeated") != std::string_view::npos ||
                              std::string_view(c.what).find("going back") != std::string_view::npos;
      EXPECT_EQ(reader.outOfOrderLine(), outOfOrder ? c.keys.size() + 2 : 0u);
    }
  }
}

TEST(ListReaderAhead, BoundedLookAheadLeavesReadingAsItWas) {
  // Far more lines than the window holds, some nearly of the longest length, so that lines
  // lie across the window's end and each look ahead may have to top the window up. Every look
  // ahead gives exactly the keys of the lines that end within kAheadUnits of the current
  // line's start, whatever the window held before; the current line's views still show it
  // afterwards; and the lines read between the looks are exactly the list's.
  std::mt19937 random(3);
  std::vector<std::u16string> keys;
  std::vector<std::size_t> lengths;
  std::u16string text;
  for (int k = 0; k < 60000; ++k) {
    std::u16string key = u"0*dir\\n" + ascii(padded(k)) + std::u16string(random() % 60, u'x');
    if (k % 9000 == 5) key += std::u16string(kMaxListLineUnits - 200, u'L');
    const std::u16string line = key + u"|" + ascii(std::to_string(k)) + u"\r\n";
    keys.push_back(key);
    lengths.push_back(line.size());
    text += line;
  }
  const auto expectedFrom = [&](std::size_t first) {
    std::vector<std::u16string> expected;
    std::size_t reach = 0;
    for (std::size_t k = first; k < keys.size(); ++k) {
      reach += lengths[k];
      if (reach > ListReader::kAheadUnits) break;
      expected.push_back(keys[k]);
    }
    return expected;
  };
  ListFile list(utf16Bytes(text));
  ListReader reader(list.file());
  std::size_t longestLook = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k % 97 == 0) {
      // No line is current: the keys start at the next one.
      const std::vector<std::u16string> ahead = keysAheadAsText(reader);
      ASSERT_EQ(ahead, expectedFrom(k)) << "line " << k;
      longestLook = std::max(longestLook, ahead.size());
    }
    ASSERT_EQ(reader.look(), ListReader::Status::kLine) << "line " << k;
    ASSERT_EQ(reader.key(), keys[k]) << "line " << k;
    if (k % 89 == 0) {
      const std::u16string line(reader.line());
      const std::u16string path(reader.relativePath());
      ASSERT_EQ(keysAheadAsText(reader), expectedFrom(k)) << "line " << k;
      EXPECT_EQ(reader.line(), line) << "line " << k;
      EXPECT_EQ(reader.key(), keys[k]) << "line " << k;
      EXPECT_EQ(reader.relativePath(), path) << "line " << k;
      EXPECT_EQ(reader.parsedKey().path, path) << "line " << k;
      EXPECT_EQ(reader.pathIndex(), 0u) << "line " << k;
    }
    reader.consume();
  }
  EXPECT_EQ(reader.look(), ListReader::Status::kEnd);
  EXPECT_LT(longestLook, keys.size());
}

}  // namespace
}  // namespace Tallyroot
