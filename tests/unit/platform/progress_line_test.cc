// The progress text on a terminal is cut to the terminal's width so that it never wraps: it
// keeps the start (what is being done) and the end (the name) around "..." in the middle.
#include "platform/progress_line.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include "support/readable_text.h"

namespace Tallyroot::platform {
namespace {

bool isHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

std::string show(std::u16string_view text) {
  return readable(text);
}

// The pieces the tests build lines from, with the cells a terminal gives them.
struct Piece {
  std::u16string_view text;
  std::size_t cells;
};
constexpr Piece kPieces[] = {
    {u"a", 1},      {u"Z", 1},          {u"/", 1},
    {u" ", 1},      {u"\u00e9", 1},     {u"\uFF71", 1},  // halfwidth katakana
    {u"\xDCFF", 1},                                      // a byte that was not UTF-8
    {u"\uF05C", 1},                                      // a '\' from a name
    {u"\u4e2d", 2}, {u"\uD55C", 2},     {u"\uFF21", 2},  // fullwidth A
    {u"\u3000", 2}, {u"\U0001F600", 2}, {u"\U00020000", 2},
};

// Cells of a text made of the pieces above and of ASCII.
std::size_t cellsOf(std::u16string_view text) {
  std::size_t cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = isHigh(text[i]) && i + 1 < text.size() && isLow(text[i + 1]) ? 2 : 1;
    const std::u16string_view glyph = text.substr(i, length);
    std::size_t width = glyph[0] < 0x80 ? 1 : 0;
    for (const Piece& piece : kPieces) {
      if (piece.text == glyph) width = piece.cells;
    }
    if (width == 0) ADD_FAILURE() << "no width known for " << show(glyph);
    cells += width;
    i += length;
  }
  return cells;
}

bool splitsAPair(std::u16string_view text, std::size_t at) {
  return at > 0 && at < text.size() && isHigh(text[at - 1]) && isLow(text[at]);
}

// Checks one fitting against the rules, whatever the line and the width.
void expectFitted(std::u16string_view line, std::size_t columns) {
  SCOPED_TRACE(show(line) + " in " + std::to_string(columns) + " columns");
  const std::u16string fitted = fitProgressLine(line, columns);
  const std::size_t limit = columns - 1;  // the last column stays free
  ASSERT_LE(cellsOf(fitted), limit) << show(fitted);
  if (cellsOf(line) <= limit) {
    EXPECT_EQ(fitted, line) << "a line that fits must stay as it is";
    return;
  }
  // Too narrow for more than (part of) the ellipsis.
  if (limit <= 3) return;
  // Start of the line, "...", end of the line; '.' is not among the pieces of the test lines.
  const std::size_t dots = fitted.find(u"...");
  ASSERT_NE(dots, std::u16string::npos) << show(fitted);
  const std::u16string_view head = std::u16string_view(fitted).substr(0, dots);
  const std::u16string_view tail = std::u16string_view(fitted).substr(dots + 3);
  EXPECT_TRUE(line.starts_with(head)) << show(fitted);
  EXPECT_TRUE(line.ends_with(tail)) << show(fitted);
  EXPECT_LE(head.size() + tail.size(), line.size()) << "start and end overlap";
  EXPECT_FALSE(splitsAPair(line, head.size())) << "the start ends inside a surrogate pair";
  EXPECT_FALSE(splitsAPair(line, line.size() - tail.size()))
      << "the end begins inside a surrogate pair";
  // The room is used: at most one cell is lost on each side to a wide character.
  EXPECT_GE(cellsOf(fitted) + 2, limit) << show(fitted);
}

TEST(ProgressLine, CellWidths) {
  struct WidthCase {
    char32_t c;
    std::size_t cells;
  };
  const WidthCase cases[] = {
      {U'a', 1},   {U'~', 1},   {0xE9, 1},   {0x3A3, 1},   {0x434, 1},   {0xFF71, 1},
      {0xF05C, 1}, {0xDCFF, 1}, {0x1100, 2}, {0x3000, 2},  {0x4E2D, 2},  {0xAC00, 2},
      {0xD7A3, 2}, {0xFF21, 2}, {0xFFE0, 2}, {0x1F600, 2}, {0x20000, 2}, {0x2A6DF, 2},
  };
  for (const WidthCase& c : cases) {
    EXPECT_EQ(cellWidth(c.c), c.cells) << std::hex << static_cast<unsigned>(c.c);
  }
}

TEST(ProgressLine, Examples) {
  struct FitCase {
    std::u16string_view line;
    std::size_t columns;
    std::u16string_view fitted;
  };
  const FitCase cases[] = {
      {u"processing /data/a.txt", 80, u"processing /data/a.txt"},
      {u"processing /data/a.txt", 23, u"processing /data/a.txt"},
      {u"processing /home/user/some/very/long/path/file.txt", 20, u"processi...file.txt"},
      {u"processing /home/user/some/very/long/path/file.txt", 21, u"processi.../file.txt"},
      {u"abcdefghij", 10, u"abc...hij"},
      {u"abcdefghij", 5, u"...j"},
      {u"abcdefghij", 4, u"..."},
      {u"abcdefghij", 2, u"."},
  };
  for (const FitCase& c : cases) {
    EXPECT_EQ(fitProgressLine(c.line, c.columns), c.fitted)
        << show(c.line) << " in " << c.columns << " columns";
    expectFitted(c.line, c.columns);
  }
}

TEST(ProgressLine, WideCharactersAndSurrogatePairs) {
  const std::u16string_view lines[] = {
      u"\u4e2d\uD55C\u4e2d\uD55C\u4e2d\uD55C\u4e2d\uD55C",
      u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600",
      u"a\U0001F600b\U0001F600c\U0001F600d\U0001F600e\U0001F600",
      u"\U00020000x\U00020000y\U00020000z\U00020000",
      u"\xDCFF\xDCFF\xDCFFz\xDCFF\xDCFF\xDCFF\xDCFF",
  };
  for (std::u16string_view line : lines) {
    for (std::size_t columns = 2; columns <= cellsOf(line) + 2; ++columns) {
      expectFitted(line, columns);
    }
  }
}

TEST(ProgressLine, RandomLinesAtEveryWidth) {
  std::mt19937 random(31);
  for (int round = 0; round < 400; ++round) {
    std::u16string line = u"processing ";
    const std::size_t pieces = random() % 80;
    for (std::size_t k = 0; k < pieces; ++k) line += kPieces[random() % std::size(kPieces)].text;
    for (std::size_t columns = 2; columns <= 100; columns += 1 + random() % 7) {
      expectFitted(line, columns);
      if (HasFatalFailure()) return;
    }
  }
}

// A terminal one column wide has no column to spare: its only column is the last one, and
// writing into it makes some terminals wrap. FAILS with the current fitting, which keeps one
// cell for a width of 1 (a long line becomes "." and a one-cell line stays as it is), so on
// such a terminal the progress text can wrap.
TEST(ProgressLine, OneColumnTerminalGetsNothing) {
  EXPECT_EQ(cellsOf(fitProgressLine(u"processing /data/a.txt", 1)), 0u);
  EXPECT_EQ(cellsOf(fitProgressLine(u"a", 1)), 0u);
}

}  // namespace
}  // namespace Tallyroot::platform
