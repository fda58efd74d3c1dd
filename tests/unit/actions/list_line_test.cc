#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "actions/list_line.h"
#include "actions/list_reader.h"
#include "base/case_folding.h"
#include "platform/file.h"
#include "support/list_file.h"
#include "support/readable_text.h"
#include "support/test_support.h"
#include "walk/entry_store.h"

namespace Tallyroot {
namespace {

std::string show(std::u16string_view text) {
  return readable(text);
}

using testing_support::ascii;

// A record with a head only; the line endings read nothing but the head.
struct HeadOnly {
  alignas(8) unsigned char bytes[ElementRecord::kNameOffset + 8] = {};
  ElementRecord* head = new (bytes) ElementRecord();
  ElementRecord& record() { return *head; }
};

TEST(ListLine, EndingsForEveryElementKindAndChecksumType) {
  struct EndingCase {
    const char* what;
    ChecksumType type;
    std::uint64_t size;
    std::uint64_t created;
    std::uint64_t written;
    std::uint32_t checksum[4];
    std::u16string_view expected;
  };
  const EndingCase cases[] = {
      {"crc", ChecksumType::kCrc, 12, 0, 0, {0x1a, 0xffffffff, 1, 2}, u"|12|0000001a\r\n"},
      {"crc of zero", ChecksumType::kCrc, 0, 0, 0, {0, 0, 0, 0}, u"|0|00000000\r\n"},
      {"md5 of the empty file",
       ChecksumType::kMd5,
       0,
       0,
       0,
       {0xd98c1dd4, 0x04b2008f, 0x980980e9, 0x7e42f8ec},
       u"|0|d98c1dd4 04b2008f 980980e9 7e42f8ec\r\n"},
      {"md5 with small words",
       ChecksumType::kMd5,
       7,
       0,
       0,
       {1, 0x20, 0x300, 0xabcdef},
       u"|7|00000001 00000020 00000300 00abcdef\r\n"},
      {"date",
       ChecksumType::kDate,
       4096,
       0x01d9a0b1c2d3e4f5,
       0x1,
       {},
       u"|4096|1d9a0b1c2d3e4f5,1\r\n"},
      {"date of zero times", ChecksumType::kDate, 0, 0, 0, {}, u"|0|0,0\r\n"},
      {"none", ChecksumType::kNone, 120, 5, 6, {1, 2, 3, 4}, u"|120\r\n"},
      {"larger than 4 GiB", ChecksumType::kNone, 5368709120, 0, 0, {}, u"|5368709120\r\n"},
      {"larger than 4 GiB, crc",
       ChecksumType::kCrc,
       0x100000000,
       0,
       0,
       {0xdeadbeef},
       u"|4294967296|deadbeef\r\n"},
  };
  for (const EndingCase& c : cases) {
    SCOPED_TRACE(c.what);
    HeadOnly head;
    ElementRecord& record = head.record();
    record.setSize(c.size);
    record.ftCreationTime = platform::FileTime::fromTicks(c.created);
    record.ftLastWriteTime = platform::FileTime::fromTicks(c.written);
    std::u16string line = u"3*sub\\f.txt";
    appendFileEnding(line, c.type, record, c.checksum);
    EXPECT_EQ(line, u"3*sub\\f.txt" + std::u16string(c.expected)) << show(line);
    EXPECT_FALSE(isFolderLine(line));
  }
  std::u16string folder = u"0*A";
  appendFolderEnding(folder);
  EXPECT_EQ(folder, u"0*A||\r\n");
  EXPECT_TRUE(isFolderLine(folder));
}

// The comparison of a current key with a stored key, both ways round.
struct KeyCase {
  std::u16string_view current;
  std::u16string_view stored;
  KeyOrder expected;
};

KeyOrder reversed(KeyOrder order) {
  if (order == KeyOrder::kCurrentFirst) return KeyOrder::kStoredFirst;
  if (order == KeyOrder::kStoredFirst) return KeyOrder::kCurrentFirst;
  return KeyOrder::kSame;
}

const char* name(KeyOrder order) {
  switch (order) {
    case KeyOrder::kCurrentFirst:
      return "current first";
    case KeyOrder::kSame:
      return "same";
    case KeyOrder::kStoredFirst:
      return "stored first";
  }
  return "?";
}

TEST(ListLine, CompareKeys) {
  constexpr KeyOrder kCurrent = KeyOrder::kCurrentFirst;
  constexpr KeyOrder kSame = KeyOrder::kSame;
  constexpr KeyOrder kStored = KeyOrder::kStoredFirst;
  const KeyCase cases[] = {
      // The same element only when the keys are equal.
      {u"0*a.txt", u"0*a.txt", kSame},
      {u"12*x", u"12*x", kSame},
      {u"3*Sub\\File", u"3*Sub\\File", kSame},
      // Names that differ only in letter case are two elements, in the walk's order: by their
      // code units, upper case first, decided at the first level where they differ.
      {u"0*A.TXT", u"0*a.txt", kCurrent},
      {u"0*Sub\\File", u"0*sub\\file", kCurrent},
      {u"0*sub\\File", u"0*sub\\file", kCurrent},
      {u"0*\u00c9t\u00e9", u"0*\u00e9T\u00c9", kCurrent},
      {u"0*A\\z", u"0*a\\b", kCurrent},
      // A folder's contents come before a later name that folds alike (the backslash in the
      // current key where the stored key has ended): the walk visits L, L\a, then l.
      {u"0*L\\a", u"0*l", kCurrent},
      {u"0*L", u"0*L\\a", kCurrent},
      {u"0*l", u"0*L\\a", kStored},
      {u"0*L\\a", u"0*l\\a", kCurrent},
      {u"0*L\\zzz", u"0*l", kCurrent},
      {u"0*a\\x", u"0*A.txt", kCurrent},
      // A backslash sorts below every character: a folder's contents follow it at once.
      {u"1*A\\x.bin", u"1*A.txt", kCurrent},
      {u"1*A\\x.bin", u"1*A b", kCurrent},
      {u"1*A\\x.bin", u"1*A!", kCurrent},
      {u"1*A\\x.bin", u"1*a_", kCurrent},
      {u"1*A\\z", u"1*A\\a", kStored},
      {u"1*A\\B\\c", u"1*A\\b.txt", kCurrent},
      // A key that is a prefix of the other comes first.
      {u"0*A", u"0*A b", kCurrent},
      {u"0*A", u"0*A.txt", kCurrent},
      // Also when the longer key goes on with a backslash: the walk visits a folder before its
      // contents, so a stored folder A comes before a current A\x.bin (checked both ways).
      {u"0*A", u"0*A\\x.bin", kCurrent},
      {u"0*a", u"0*ab", kCurrent},
      // Folded to lower case, so 0x5B to 0x60 come before every letter.
      {u"0*a", u"0*B", kCurrent},
      {u"0*B", u"0*a", kStored},
      {u"0*_x", u"0*A", kCurrent},
      {u"0*[", u"0*a", kCurrent},
      {u"0*z", u"0*\u00c9", kCurrent},
      {u"0*a b", u"0*a.b", kCurrent},
      {u"0*a.b", u"0*a_b", kCurrent},
      {u"0*10", u"0*9", kCurrent},
      // The path index is a number: 10* after 9*, whatever the paths.
      {u"9*z", u"10*a", kCurrent},
      {u"10*a", u"9*z", kStored},
      {u"1*z", u"2*a", kCurrent},
      {u"0*zzz", u"1*", kCurrent},
      {u"100*a", u"11*a", kStored},
      {u"4294967295*a", u"4294967294*z", kStored},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(show(c.current) + " against " + show(c.stored));
    EXPECT_STREQ(name(compareKeys(c.current, c.stored)), name(c.expected));
    EXPECT_STREQ(name(compareKeys(c.stored, c.current)), name(reversed(c.expected)));
  }
}

// A random tree walked as the walk walks it: siblings sorted by name, each folder followed
// by its contents. The keys of that sequence must be in strictly ascending key order, so that
// the merge meets stored lines in the order it meets elements.
struct TreeBuilder {
  std::mt19937 random{42};
  bool caseVariants = false;
  std::vector<std::u16string> walkOrder;

  std::u16string randomName() {
    static constexpr char16_t kAlphabet[] = u"aAbBzZ_[ .!~09\u00e9\u00c9\u00ff\u0414\u0434";
    std::u16string name;
    const std::size_t length = 1 + random() % 3;
    for (std::size_t k = 0; k < length; ++k)
      name += kAlphabet[random() % (std::size(kAlphabet) - 1)];
    return name;
  }

  void walk(const std::u16string& prefix, int depth) {
    std::vector<std::u16string> names;
    const int count = static_cast<int>(random() % 7);
    for (int k = 0; k < count; ++k) {
      std::u16string candidate = randomName();
      // A folder cannot hold two names that are equal under folding on Windows; on POSIX
      // it can, but never two equal names.
      bool clash = false;
      for (const std::u16string& n : names)
        clash = clash || (caseVariants ? n == candidate : compareFolded(n, candidate) == 0);
      if (!clash) names.push_back(candidate);
    }
    std::sort(names.begin(), names.end(), [](const std::u16string& a, const std::u16string& b) {
      return compareNames(a, b) < 0;
    });
    for (const std::u16string& n : names) {
      walkOrder.push_back(prefix + n);
      if (depth < 3 && random() % 2 == 0) walk(prefix + n + u"\\", depth + 1);
    }
  }
};

void expectKeysAscendInWalkOrder(bool caseVariants);

TEST(ListLine, KeyOrderFollowsTheWalkOrder) {
  for (const bool caseVariants : {false, true}) {
    SCOPED_TRACE(caseVariants ? "names that fold alike allowed" : "names unique under folding");
    expectKeysAscendInWalkOrder(caseVariants);
    if (HasFatalFailure()) return;
  }
}

// Names that differ only in case share a folder on case-sensitive file systems: with them the
// key order must still be the walk's order and a strict weak order.
TEST(ListLine, CaseVariantSiblingsKeepTheWalkOrder) {
  const std::vector<std::u16string> walk = {
      u"A", u"A\\x", u"AB", u"Ab",   u"Ab\\A", u"Ab\\a", u"aB", u"ab",
      u"L", u"L\\a", u"l",  u"l\\A", u"l\\a",  u"M",     u"m",  u"m\\x",
  };
  // The walk's own order, level by level (A before a, A\x before AB).
  for (std::size_t i = 0; i < walk.size(); ++i) {
    for (std::size_t j = 0; j < walk.size(); ++j) {
      const std::u16string a = u"0*" + walk[i];
      const std::u16string b = u"0*" + walk[j];
      const KeyOrder expected = i < j    ? KeyOrder::kCurrentFirst
                                : i == j ? KeyOrder::kSame
                                         : KeyOrder::kStoredFirst;
      ASSERT_EQ(compareKeys(a, b), expected) << show(a) << " against " << show(b);
    }
  }
}

TEST(ListLine, CaseOnlyDifferenceOfTheLastName) {
  struct RenameCase {
    std::u16string_view current;
    std::u16string_view stored;
    bool expected;
  };
  const RenameCase cases[] = {
      {u"0*a.txt", u"0*A.txt", true},   {u"0*D\\sub\\X", u"0*D\\sub\\x", true},
      {u"0*\u00c9", u"0*\u00e9", true}, {u"0*a.txt", u"0*a.txt", false},  // the same key
      {u"0*a.txt", u"0*b.txt", false},                                    // another name
      {u"0*d\\x", u"0*D\\x", false},                                      // a folder above differs
      {u"0*a", u"0*A\\x", false},                                         // another level
      {u"0*a", u"1*A", false},                                            // another path argument
      {u"0*ab", u"0*a", false},
  };
  for (const RenameCase& c : cases) {
    SCOPED_TRACE(show(c.current) + " against " + show(c.stored));
    EXPECT_EQ(differInLastNameCaseOnly(c.current, c.stored), c.expected);
    EXPECT_EQ(differInLastNameCaseOnly(c.stored, c.current), c.expected);
  }
}

void expectKeysAscendInWalkOrder(bool caseVariants) {
  TreeBuilder tree;
  tree.caseVariants = caseVariants;
  // One walk of one argument, pairwise: every earlier key comes first.
  for (int round = 0; round < 60; ++round) {
    tree.walkOrder.clear();
    tree.walk(u"", 0);
    const std::vector<std::u16string>& order = tree.walkOrder;
    for (std::size_t i = 0; i < order.size(); ++i) {
      const std::u16string a = u"7*" + order[i];
      EXPECT_EQ(compareKeys(a, a), KeyOrder::kSame);
      for (std::size_t j = i + 1; j < order.size(); ++j) {
        const std::u16string b = u"7*" + order[j];
        ASSERT_EQ(compareKeys(a, b), KeyOrder::kCurrentFirst)
            << show(a) << " must come before " << show(b);
        ASSERT_EQ(compareKeys(b, a), KeyOrder::kStoredFirst)
            << show(b) << " must come after " << show(a);
      }
    }
  }
}

// ---- Reading a stored list ----

using Status = ListReader::Status;

TEST(ListReader, ReadsLinesOneAtATime) {
  ListFile list(
      utf16Bytes(u"0*notes.txt|120\r\n"
                 u"1*A||\r\n"
                 u"1*A\\x.bin|4096|0000001a\r\n"
                 u"1*b.txt|12|d98c1dd4 04b2008f 980980e9 7e42f8ec\r\n"
                 u"12*\u00e9t\u00e9 \u4e2d\U0001F600.txt|0|1d9a0b1c2d3e4f5,1d9a0b1c2d3e4f6\r\n"
                 u"4294967295*last|5\r\n"));
  ListReader reader(list.file());
  struct Expected {
    std::u16string_view line;
    std::u16string_view key;
    std::u16string_view relativePath;
    std::uint32_t pathIndex;
  };
  const Expected expected[] = {
      {u"0*notes.txt|120\r\n", u"0*notes.txt", u"notes.txt", 0},
      {u"1*A||\r\n", u"1*A", u"A", 1},
      {u"1*A\\x.bin|4096|0000001a\r\n", u"1*A\\x.bin", u"A\\x.bin", 1},
      {u"1*b.txt|12|d98c1dd4 04b2008f 980980e9 7e42f8ec\r\n", u"1*b.txt", u"b.txt", 1},
      {u"12*\u00e9t\u00e9 \u4e2d\U0001F600.txt|0|1d9a0b1c2d3e4f5,1d9a0b1c2d3e4f6\r\n",
       u"12*\u00e9t\u00e9 \u4e2d\U0001F600.txt", u"\u00e9t\u00e9 \u4e2d\U0001F600.txt", 12},
      {u"4294967295*last|5\r\n", u"4294967295*last", u"last", 4294967295u},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(show(e.line));
    // A line that is only looked at stays current.
    for (int look = 0; look < 2; ++look) {
      ASSERT_EQ(reader.look(), Status::kLine);
      EXPECT_EQ(reader.line(), e.line);
      EXPECT_EQ(reader.key(), e.key);
      EXPECT_EQ(reader.relativePath(), e.relativePath);
      EXPECT_EQ(reader.pathIndex(), e.pathIndex);
    }
    reader.consume();
  }
  EXPECT_EQ(reader.look(), Status::kEnd);
  reader.consume();
  EXPECT_EQ(reader.look(), Status::kEnd);
}

TEST(ListReader, EmptyFileAndLoneByteOrderMarkAreTheEnd) {
  for (const std::string& bytes : {std::string(), utf16Bytes(u"\uFEFF")}) {
    ListFile list(bytes);
    ListReader reader(list.file());
    EXPECT_EQ(reader.look(), Status::kEnd);
    EXPECT_EQ(reader.look(), Status::kEnd);
  }
}

TEST(ListReader, SkipsAByteOrderMarkAtTheStartOnly) {
  ListFile list(utf16Bytes(u"\uFEFF0*a|1\r\n0*b|2\r\n"));
  ListReader reader(list.file());
  ASSERT_EQ(reader.look(), Status::kLine);
  EXPECT_EQ(reader.line(), u"0*a|1\r\n");
  EXPECT_EQ(reader.pathIndex(), 0u);
  reader.consume();
  ASSERT_EQ(reader.look(), Status::kLine);
  EXPECT_EQ(reader.line(), u"0*b|2\r\n");
  reader.consume();
  EXPECT_EQ(reader.look(), Status::kEnd);

  // Further in, a byte-order mark stands where the path index must be.
  ListFile inner(utf16Bytes(u"0*a|1\r\n\uFEFF0*b|2\r\n"));
  ListReader innerReader(inner.file());
  ASSERT_EQ(innerReader.look(), Status::kLine);
  innerReader.consume();
  EXPECT_EQ(innerReader.look(), Status::kInvalid);
  EXPECT_EQ(innerReader.error(), platform::kErrorInvalidData);
}

TEST(ListReader, LongestLineIsAcceptedAndOneUnitMoreRefused) {
  for (std::size_t units : {kMaxListLineUnits, kMaxListLineUnits + 1}) {
    SCOPED_TRACE("line of " + std::to_string(units) + " units");
    // "0*" + path + "|1\r\n" is 6 units plus the path.
    const std::u16string path(units - 6, u'p');
    const std::u16string line = u"0*" + path + u"|1\r\n";
    ASSERT_EQ(line.size(), units);
    ListFile list(utf16Bytes(u"0*a|1\r\n" + line + u"0*z|1\r\n"));
    ListReader reader(list.file());
    ASSERT_EQ(reader.look(), Status::kLine);
    reader.consume();
    if (units <= kMaxListLineUnits) {
      ASSERT_EQ(reader.look(), Status::kLine);
      EXPECT_EQ(reader.line(), line);
      EXPECT_EQ(reader.relativePath(), path);
      reader.consume();
      ASSERT_EQ(reader.look(), Status::kLine);
      EXPECT_EQ(reader.line(), u"0*z|1\r\n");
    } else {
      EXPECT_EQ(reader.look(), Status::kInvalid);
      EXPECT_EQ(reader.error(), platform::kErrorInvalidData);
    }
  }
}

TEST(ListReader, RefusesWhatIsNotAListOfOurs) {
  const std::string good = utf16Bytes(u"0*a|1\r\n");
  std::string utf8Lines;
  for (int k = 0; k < 3000; ++k) utf8Lines += "0*file" + std::to_string(k) + ".txt|12\r\n";
  struct BadCase {
    const char* what;
    std::string bytes;
    int goodLinesFirst;
  };
  const BadCase cases[] = {
      {"odd length", good + "x", 1},
      {"odd length, one byte", "x", 0},
      {"line without '|'", utf16Bytes(u"0*a\r\n"), 0},
      {"line without '|' after a good one", good + utf16Bytes(u"0*a\r\n"), 1},
      {"last line without line end", good + utf16Bytes(u"0*b|2"), 1},
      {"last line ends in carriage return only", good + utf16Bytes(u"0*b|2\r"), 1},
      {"line feed without carriage return", utf16Bytes(u"0*a|1\n"), 0},
      {"blank line", utf16Bytes(u"\r\n"), 0},
      {"missing index", utf16Bytes(u"*a|1\r\n"), 0},
      {"missing '*'", utf16Bytes(u"0a|1\r\n"), 0},
      {"letters before '*'", utf16Bytes(u"x*a|1\r\n"), 0},
      {"negative index", utf16Bytes(u"-1*a|1\r\n"), 0},
      {"index beyond 32 bits", utf16Bytes(u"4294967296*a|1\r\n"), 0},
      {"empty relative path", utf16Bytes(u"0*|1\r\n"), 0},
      {"UTF-8 text, short", "0*ab|1\r\n", 0},
      {"UTF-8 text, long", utf8Lines, 0},
      {"UTF-16 big-endian",
       std::string("\0"
                   "0\0*\0a\0|\0"
                   "1\0\r\0\n",
                   14),
       0},
      {"line longer than the longest line, never ending",
       utf16Bytes(u"0*" + std::u16string(3 * kMaxListLineUnits, u'p')), 0},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.what);
    ListFile list(c.bytes);
    ListReader reader(list.file());
    for (int k = 0; k < c.goodLinesFirst; ++k) {
      ASSERT_EQ(reader.look(), Status::kLine);
      reader.consume();
    }
    EXPECT_EQ(reader.look(), Status::kInvalid);
    EXPECT_EQ(reader.error(), platform::kErrorInvalidData);
    // Refused for good: looking again does not read on.
    reader.consume();
    EXPECT_EQ(reader.look(), Status::kInvalid);
  }
}

TEST(ListReader, ReadsAListFarLargerThanItsWindow) {
  // Lines of many lengths, some nearly as long as allowed, so that lines straddle every
  // refill of the window at different places.
  std::mt19937 random(1);
  std::vector<std::u16string> lines;
  std::u16string text;
  for (std::uint32_t k = 0; k < 200000; ++k) {
    std::u16string path = u"dir\\name" + ascii(padded(k));
    if (k % 5000 == 17)
      path += std::u16string(kMaxListLineUnits - 40 - path.size(), u'L');
    else
      path += std::u16string(random() % 40, u'x');
    std::u16string line = ascii(std::to_string(k / 1000)) + u"*" + path;
    // Appended piece by piece: u"|" + std::u16string(...) trips GCC 12's -Wrestrict false
    // positive in optimised builds.
    if (k % 7 == 0) {
      line += u"||\r\n";
    } else {
      line += u'|';
      line += ascii(std::to_string(k));
      line += u"\r\n";
    }
    lines.push_back(line);
    text += line;
  }
  ListFile list(utf16Bytes(text));
  ListReader reader(list.file());
  for (std::uint32_t k = 0; k < lines.size(); ++k) {
    ASSERT_EQ(reader.look(), Status::kLine) << "line " << k;
    ASSERT_EQ(reader.line(), lines[k]) << "line " << k;
    ASSERT_EQ(reader.pathIndex(), k / 1000) << "line " << k;
    if (k % 3 == 0) {
      ASSERT_EQ(reader.look(), Status::kLine);  // a second look changes nothing
      ASSERT_EQ(reader.line(), lines[k]) << "line " << k;
    }
    reader.consume();
  }
  EXPECT_EQ(reader.look(), Status::kEnd);
}

TEST(ListReader, FindsAheadWithoutMovingOn) {
  // Lines of 1,000 units, so that about a hundred fill the window and the look ahead must read
  // on.
  std::u16string text;
  std::vector<std::u16string> keys;
  for (int k = 0; k < 400; ++k) {
    std::u16string key = u"0*" + ascii(std::to_string(1000 + k)) + std::u16string(990, u'x');
    keys.push_back(key);
    text += key + u"|1\r\n";
  }
  ListFile list(utf16Bytes(text));
  ListReader reader(list.file());
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(reader.look(), Status::kLine);
    reader.consume();
  }
  ASSERT_EQ(reader.look(), Status::kLine);
  // Where the key of line `wanted` comes among the keys ahead; none when out of reach.
  std::vector<ListKey> ahead;
  const auto positionOf = [&](std::size_t wanted) -> std::optional<std::size_t> {
    reader.keysAhead(ahead);
    const std::u16string_view path = std::u16string_view(keys[wanted]).substr(2);
    for (std::size_t k = 0; k < ahead.size(); ++k) {
      if (ahead[k].index == 0 && ahead[k].path == path) return k;
    }
    return std::nullopt;
  };
  // The look ahead reaches the lines that end within kAheadUnits of the current line's start.
  const std::size_t reach = ListReader::kAheadUnits / 1000;
  ASSERT_LT(reach, 200u);
  EXPECT_EQ(positionOf(3), 0u);  // the current line comes first
  EXPECT_EQ(positionOf(4), 1u);
  EXPECT_EQ(positionOf(3 + reach - 1), reach - 1);
  EXPECT_EQ(positionOf(3 + reach), std::nullopt);
  EXPECT_EQ(reader.key(), keys[3]);
  // Farther on, the first window holds too little: the look ahead reads on behind it, and the
  // current line stays current.
  for (int k = 3; k < 60; ++k) {
    ASSERT_EQ(reader.look(), Status::kLine);
    reader.consume();
  }
  ASSERT_EQ(reader.look(), Status::kLine);
  EXPECT_GT(60 + reach, ListReader::kWindowUnits / 1000);
  EXPECT_EQ(positionOf(60 + reach - 1), reach - 1);
  EXPECT_EQ(ahead.size(), reach);
  EXPECT_EQ(positionOf(399), std::nullopt);
  EXPECT_EQ(reader.key(), keys[60]);
  for (std::size_t k = 60; k < keys.size(); ++k) {
    ASSERT_EQ(reader.look(), Status::kLine);
    ASSERT_EQ(reader.key(), keys[k]);
    reader.consume();
  }
  EXPECT_EQ(reader.look(), Status::kEnd);
  reader.keysAhead(ahead);
  EXPECT_TRUE(ahead.empty());
}

}  // namespace
}  // namespace Tallyroot
