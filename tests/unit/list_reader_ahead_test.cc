// The look ahead into a stored list: the keys of the lines after the current one, bounded by
// the reader's window, without consuming anything, so that reading goes on exactly as if no
// one had looked.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "actions/list_reader.h"
#include "platform/file.h"
#include "readable_text.h"

namespace Tallyroot {
namespace {

std::u16string ascii(std::string_view text) {
  return std::u16string(text.begin(), text.end());
}

class ListFile {
 public:
  explicit ListFile(const std::u16string& text) {
    static std::mt19937 names{std::random_device{}()};
    path_ = testing::TempDir() + "tallyroot_ahead_" + std::to_string(names()) + ".txt";
    const std::string bytes = utf16Bytes(text);
    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    platform::ErrorCode error = 0;
    file_ = platform::File::openForReading(ascii(path_), platform::Sharing::kExclusive, error);
    EXPECT_TRUE(file_.isOpen()) << path_;
  }
  ~ListFile() {
    file_.close();
    std::remove(path_.c_str());
  }
  platform::File* file() { return &file_; }

 private:
  std::string path_;
  platform::File file_;
};

std::vector<std::u16string> keysAhead(ListReader& reader) {
  std::vector<std::u16string_view> views;
  reader.keysAhead(views);
  return {views.begin(), views.end()};
}

TEST(ListReaderAhead, KeysFromTheCurrentLineOnWithoutConsuming) {
  ListFile list(u"\uFEFF0*a|3|x\r\n0*b||\r\n0*b\\c|1|y\r\n1*d|0|z\r\n");
  ListReader reader(list.file());
  const std::vector<std::u16string> all = {u"0*a", u"0*b", u"0*b\\c", u"1*d"};
  // Before the first look (the byte-order mark is skipped), and again: nothing moved.
  EXPECT_EQ(keysAhead(reader), all);
  EXPECT_EQ(keysAhead(reader), all);
  ASSERT_EQ(reader.look(), ListReader::Status::kLine);
  EXPECT_EQ(reader.key(), u"0*a");
  EXPECT_EQ(keysAhead(reader), all);
  reader.consume();
  reader.consume();  // a second consume without a look does nothing
  EXPECT_EQ(keysAhead(reader), std::vector<std::u16string>(all.begin() + 1, all.end()));
  for (std::size_t k = 1; k < all.size(); ++k) {
    ASSERT_EQ(reader.look(), ListReader::Status::kLine);
    EXPECT_EQ(reader.key(), all[k]);
    reader.consume();
  }
  EXPECT_EQ(reader.look(), ListReader::Status::kEnd);
  EXPECT_TRUE(keysAhead(reader).empty());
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
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListFile list(c.text);
    ListReader reader(list.file());
    EXPECT_EQ(keysAhead(reader), c.keys);
    // Reading still refuses or ends where it did without the look ahead.
    for (const std::u16string& key : c.keys) {
      ASSERT_EQ(reader.look(), ListReader::Status::kLine);
      EXPECT_EQ(reader.key(), key);
      reader.consume();
    }
    EXPECT_EQ(reader.look(),
              c.text.empty() ? ListReader::Status::kEnd : ListReader::Status::kInvalid);
  }
}

TEST(ListReaderAhead, BoundedLookAheadLeavesReadingAsItWas) {
  // Far more lines than the window holds: each look ahead sees a bounded run of the lines
  // from the current one on, and the lines read between the looks are exactly the list's.
  std::mt19937 random(3);
  std::vector<std::u16string> keys;
  std::u16string text;
  for (int k = 0; k < 60000; ++k) {
    std::u16string key =
        u"0*dir\\n" + ascii(std::to_string(k)) + std::u16string(random() % 60, u'x');
    if (k % 9000 == 5) key += std::u16string(kMaxListLineUnits - 200, u'L');
    keys.push_back(key);
    text += key + u"|" + ascii(std::to_string(k)) + u"\r\n";
  }
  ListFile list(text);
  ListReader reader(list.file());
  std::size_t longestLook = 0;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (k % 97 == 0) {
      const std::vector<std::u16string> ahead = keysAhead(reader);
      ASSERT_FALSE(ahead.empty()) << "line " << k;
      ASSERT_LE(k + ahead.size(), keys.size());
      for (std::size_t i = 0; i < ahead.size(); ++i)
        ASSERT_EQ(ahead[i], keys[k + i]) << "line " << k << " + " << i;
      longestLook = std::max(longestLook, ahead.size());
    }
    ASSERT_EQ(reader.look(), ListReader::Status::kLine) << "line " << k;
    ASSERT_EQ(reader.key(), keys[k]) << "line " << k;
    reader.consume();
  }
  EXPECT_EQ(reader.look(), ListReader::Status::kEnd);
  EXPECT_LT(longestLook, keys.size());
}

}  // namespace
}  // namespace Tallyroot
