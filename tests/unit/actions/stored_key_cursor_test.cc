// The cursor that reads a stored list ahead of its reader to choose the files that may be read
// ahead: a file is chosen only when the list holds its key, never beyond what the cursor saw
// of a list that is ours and in order, and reading ahead leaves the list's own reader as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/list_reader.h"
#include "actions/stored_key_cursor.h"
#include "support/list_file.h"
#include "support/readable_text.h"

namespace Tallyroot {
namespace {

std::vector<std::uint8_t> marksFor(StoredKeyCursor& cursor, std::uint32_t pathIndex,
                                   const std::vector<std::u16string>& paths) {
  const std::vector<std::u16string_view> views(paths.begin(), paths.end());
  std::vector<std::uint8_t> marks;
  cursor.markStored(pathIndex, views, marks);
  return marks;
}

TEST(StoredKeyCursor, ChoosesExactlyTheStoredFilesItCanSee) {
  struct Case {
    const char* what;
    std::u16string text;
    std::uint32_t pathIndex;
    std::vector<std::u16string> files;
    std::vector<std::uint8_t> marks;
  };
  const Case cases[] = {
      {"byte-order mark, stored and new files, a subfolder between",
       u"\uFEFF0*a|1|x\r\n0*b||\r\n0*b\\c|1|y\r\n0*d|2|z\r\n",
       0,
       {u"a", u"aa", u"d", u"e"},
       {1, 0, 1, 0}},
      {"files below a folder",
       u"0*b||\r\n0*b\\c|1|y\r\n0*b\\e|1|y\r\n",
       0,
       {u"b\\c", u"b\\d", u"b\\e"},
       {1, 0, 1}},
      {"path index", u"0*a|1|x\r\n1*a|1|x\r\n1*c|1|x\r\n", 1, {u"a", u"b", u"c"}, {1, 0, 1}},
      {"letter case is a different file", u"0*A|1|x\r\n", 0, {u"a"}, {0}},
      {"nothing after a line that is not ours",
       u"0*a|1|x\r\nnonsense\r\n0*c|1|x\r\n",
       0,
       {u"a", u"c"},
       {1, 0}},
      {"nothing from a pair out of order",
       u"0*a|1|x\r\n0*c|1|x\r\n0*b|1|x\r\n",
       0,
       {u"a", u"b", u"c"},
       {1, 0, 0}},
      {"a last line without its end", u"0*a|1|x\r\n0*b|1|x", 0, {u"a", u"b"}, {1, 0}},
      {"empty list", u"", 0, {u"a"}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ListFile list(utf16Bytes(c.text));
    StoredKeyCursor cursor(list.file());
    ASSERT_TRUE(cursor.usable());
    EXPECT_EQ(marksFor(cursor, c.pathIndex, c.files), c.marks);
    // Asking again gives the same answer.
    EXPECT_EQ(marksFor(cursor, c.pathIndex, c.files), c.marks);
  }
}

// A name of a file far into the list, long enough that a few thousand of them are more key
// text than the cursor holds.
std::u16string farName(int number) {
  std::string name =
      "file-with-a-rather-long-name-to-fill-the-cursor-quickly-" + std::to_string(100000 + number);
  return std::u16string(name.begin(), name.end());
}

TEST(StoredKeyCursor, ReachIsBoundedAndMovesWithTheWalkWhileTheReaderReadsOn) {
  const int count = static_cast<int>(2 * StoredKeyCursor::kKeyUnits / farName(0).size());
  std::u16string text;
  for (int i = 0; i < count; ++i) text += u"0*" + farName(i) + u"|1|x\r\n";
  ListFile list(utf16Bytes(text));
  StoredKeyCursor cursor(list.file());
  ListReader reader(list.file());
  const std::vector<std::u16string> last = {farName(count - 1)};
  // Beyond the cursor's reach from the start: not chosen, though stored.
  EXPECT_EQ(marksFor(cursor, 0, last), std::vector<std::uint8_t>{0});
  EXPECT_EQ(marksFor(cursor, 0, {farName(1)}), std::vector<std::uint8_t>{1});
  // Once the walk is far enough on, it is.
  cursor.passBefore({0, farName(count / 2)});
  EXPECT_EQ(marksFor(cursor, 0, last), std::vector<std::uint8_t>{1});
  // The list's own reader, reading the same file, meets every line in order all the same.
  for (int i = 0; i < count; ++i) {
    ASSERT_EQ(reader.look(), ListReader::Status::kLine) << i;
    ASSERT_EQ(reader.relativePath(), farName(i));
    reader.consume();
    if (i % 1000 == 0) marksFor(cursor, 0, {farName(i + 500)});
  }
  EXPECT_EQ(reader.look(), ListReader::Status::kEnd);
}

}  // namespace
}  // namespace Tallyroot
