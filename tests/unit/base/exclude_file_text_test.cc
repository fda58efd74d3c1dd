// The text of an exclude file: which encodings are taken (by their byte-order mark, UTF-8
// without one), which files are refused, how lines become patterns, and that the pieces the
// file is read in change nothing.
#include "base/exclude_file_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace Tallyroot {
namespace {

using Patterns = std::vector<std::u16string>;

// The patterns of `bytes` fed in pieces of `piece` bytes (all at once when 0); nothing when
// the file is refused.
std::optional<Patterns> patternsOf(const std::string& bytes, std::size_t piece = 0) {
  Patterns patterns;
  ExcludeFileText text(
      [&patterns](std::u16string_view pattern) { patterns.emplace_back(pattern); });
  const std::size_t step = piece == 0 ? bytes.size() + 1 : piece;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    if (!text.take(std::string_view(bytes).substr(at, step))) return std::nullopt;
  }
  if (!text.finish()) return std::nullopt;
  return patterns;
}

std::string utf16(std::u16string_view text, bool bigEndian) {
  std::string bytes;
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

std::string narrow(const std::optional<Patterns>& patterns) {
  if (!patterns) return "refused";
  std::string out;
  for (const std::u16string& pattern : *patterns) {
    for (const char16_t c : pattern) out += c < 0x80 ? static_cast<char>(c) : '#';
    out += '|';
  }
  return out;
}

const std::u16string kText =
    u"# comment\r\n*.tmp\r\n\r\n   \n  build/  \n  # indented comment\ncaf\u00e9\n"
    u"\U0001F600.txt\nlast";
const Patterns kPatterns = {u"*.tmp", u"build/", u"caf\u00e9", u"\U0001F600.txt", u"last"};
const std::string kUtf8 =
    "# comment\r\n*.tmp\r\n\r\n   \n  build/  \n  # indented comment\ncaf\xC3\xA9\n"
    "\xF0\x9F\x98\x80.txt\nlast";

TEST(ExcludeFileText, EncodingsTakenAndRefused) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<Patterns> patterns;  // none: refused
  };
  const std::string le = std::string("\xFF\xFE", 2);
  const std::string be = std::string("\xFE\xFF", 2);
  const std::vector<Case> cases = {
      {"UTF-8", kUtf8, kPatterns},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + kUtf8, kPatterns},
      {"UTF-16 LE with a byte-order mark", le + utf16(kText, false), kPatterns},
      {"UTF-16 BE with a byte-order mark", be + utf16(kText, true), kPatterns},
      {"empty", "", Patterns{}},
      {"a byte-order mark alone", "\xEF\xBB\xBF", Patterns{}},
      {"a UTF-16 byte-order mark alone", le, Patterns{}},
      {"shorter than a byte-order mark", "x", Patterns{u"x"}},
      {"a mark's first bytes, then text", "\xEF\xBBx", std::nullopt},
      {"a U+FEFF inside a line is a blank", "a\xEF\xBB\xBF\n\xEF\xBB\xBF b", Patterns{u"a", u"b"}},
      // Not UTF-8.
      {"a byte that starts no character", "a\n\xFF\n", std::nullopt},
      {"a lone continuation byte", "a\x80", std::nullopt},
      {"a character cut short by a line end", "caf\xC3\nx", std::nullopt},
      {"a character cut short by the end", "caf\xC3", std::nullopt},
      {"an overlong form", "\xC0\xAF", std::nullopt},
      {"an overlong three-byte form", "\xE0\x80\xAF", std::nullopt},
      {"a surrogate in UTF-8", "\xED\xA0\x80", std::nullopt},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", std::nullopt},
      {"a NUL byte", std::string("a\0b", 3), std::nullopt},
      {"UTF-16 LE without a mark", utf16(u"*.tmp\r\n", false), std::nullopt},
      // Not UTF-16.
      {"an odd length", le + utf16(u"*.tmp", false) + "x", std::nullopt},
      {"an unpaired high surrogate at the end", le + utf16(u"a\xD83D", false), std::nullopt},
      {"a high surrogate before a letter",
       le + utf16(u"\xD83D"
                  u"a\n",
                  false),
       std::nullopt},
      {"a lone low surrogate", be + utf16(u"a\xDE00", true), std::nullopt},
      {"a NUL unit", le + utf16(std::u16string(u"a\0b", 3), false), std::nullopt},
      // UTF-32 LE begins like UTF-16 LE, then has NUL units.
      {"UTF-32 LE", std::string("\xFF\xFE\0\0*\0\0\0", 8), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(narrow(patternsOf(c.bytes)), narrow(c.patterns));
    // However the file is cut into reads: a byte-order mark, a character, a surrogate pair
    // or a line end split between two reads.
    for (const std::size_t piece : {1, 2, 3, 5}) {
      EXPECT_EQ(narrow(patternsOf(c.bytes, piece)), narrow(c.patterns)) << piece << "-byte reads";
    }
  }
}

TEST(ExcludeFileText, NothingIsTakenAfterARefusal) {
  Patterns patterns;
  ExcludeFileText text(
      [&patterns](std::u16string_view pattern) { patterns.emplace_back(pattern); });
  EXPECT_TRUE(text.take("a\n"));
  EXPECT_FALSE(text.take("\xFF"));
  EXPECT_FALSE(text.take("b\n"));
  EXPECT_FALSE(text.finish());
  EXPECT_EQ(patterns, Patterns{u"a"});
}

}  // namespace
}  // namespace Tallyroot
