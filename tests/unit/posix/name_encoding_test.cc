// File names on POSIX are bytes and become UTF-16 inside the program. Every byte string must
// come back exactly, no decoded name may hold a character that a list line or a Windows path
// gives a meaning to, and names shown on a terminal must not be able to steer it.
#include "platform/posix/name_encoding.h"

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Tallyroot::platform {
namespace {

std::string hexBytes(std::string_view bytes) {
  std::string out;
  char hex[4];
  for (unsigned char b : bytes) {
    std::snprintf(hex, sizeof hex, "%02X ", b);
    out += hex;
  }
  return out;
}

std::string hexUnits(std::u16string_view text) {
  std::string out;
  char hex[8];
  for (char16_t c : text) {
    std::snprintf(hex, sizeof hex, "%04X ", static_cast<unsigned>(c));
    out += hex;
  }
  return out;
}

std::string terminalText(std::u16string_view text) {
  std::string out;
  appendEncodedText(out, text, OutputTarget::kTerminal);
  return out;
}

// Code units a decoded name must never hold: they would split a list line ('|', '*', line
// ends), act as a separator in a key ('\'), or be refused in a Windows name.
bool isReservedUnit(char16_t c) {
  return (c >= 0x01 && c <= 0x1F) || c == u'\\' || c == u'|' || c == u'*' || c == u'?' ||
         c == u'"' || c == u'<' || c == u'>' || c == u':' || c == 0;
}

struct MappingCase {
  std::string_view bytes;
  std::u16string_view decoded;
};

TEST(NameEncoding, MapsNamesToTheseCodeUnits) {
  const MappingCase cases[] = {
      {"plain.txt", u"plain.txt"},
      {"a b", u"a b"},
      // Valid UTF-8, one to four bytes.
      {"\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
      {"\xE4\xB8\xAD", u"\u4e2d"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"\xF0\x90\x82\x80", u"\U00010080"},  // its low surrogate is 0xDC80
      // Characters Windows refuses in names: U+F000 + the character.
      {"\\", u"\uF05C"},
      {"|", u"\uF07C"},
      {"*", u"\uF02A"},
      {"?", u"\uF03F"},
      {"\"", u"\uF022"},
      {"<", u"\uF03C"},
      {">", u"\uF03E"},
      {":", u"\uF03A"},
      {"\x01", u"\uF001"},
      {"\t", u"\uF009"},
      {"\n", u"\uF00A"},
      {"\r", u"\uF00D"},
      {"\x1B", u"\uF01B"},
      {"\x1F", u"\uF01F"},
      {"a:b|c", u"a\uF03Ab\uF07Cc"},
      // Allowed on Windows, so left alone.
      {"\x7F", u"\u007F"},
      {"_[]^`{}~!#$%&'()+,;=@", u"_[]^`{}~!#$%&'()+,;=@"},
      // Bytes that are not valid UTF-8: U+DC00 + byte.
      {"\xFF", u"\xDCFF"},
      {"\x80", u"\xDC80"},
      {"\xBF", u"\xDCBF"},
      {"\xFE\xFF", u"\xDCFE\xDCFF"},
      {"a\xE9z", u"a\xDCE9z"},                  // Latin-1, not UTF-8
      {"\xC0\x80", u"\xDCC0\xDC80"},            // overlong NUL
      {"\xC1\xBF", u"\xDCC1\xDCBF"},            // overlong '\x7F'
      {"\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},  // overlong '/'
      {"\xF0\x80\x80\x80", u"\xDCF0\xDC80\xDC80\xDC80"},
      {"\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},            // encoded high surrogate
      {"\xED\xB2\x80", u"\xDCED\xDCB2\xDC80"},            // encoded U+DC80 itself
      {"\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},  // beyond U+10FFFF
      {"\xE2\x82", u"\xDCE2\xDC82"},                      // cut short at the end
      {"\xE2\x82x", u"\xDCE2\xDC82x"},                    // cut short before ASCII
      // A name that holds the private-use twin of a refused character keeps its bytes, so
      // that it cannot read back as that character.
      {"\xEF\x81\x9C", u"\xDCEF\xDC81\xDC9C"},  // U+F05C
      {"\xEF\x80\x8A", u"\xDCEF\xDC80\xDC8A"},  // U+F00A
      {"\xEF\x80\xBA", u"\xDCEF\xDC80\xDCBA"},  // U+F03A
      // Private-use characters that are no such twin stay as they are.
      {"\xEF\x81\x81", u"\uF041"},  // U+F041, twin of 'A', which needs no mapping
      {"\xEF\x80\x80", u"\uF000"},
      {"\xEF\x81\xBF", u"\uF07F"},
  };
  for (const MappingCase& c : cases) {
    SCOPED_TRACE(hexBytes(c.bytes));
    const std::u16string decoded = decodePath(c.bytes);
    EXPECT_EQ(decoded, c.decoded) << hexUnits(decoded);
    EXPECT_EQ(encodePath(decoded), c.bytes);
  }
}

TEST(NameEncoding, SlashStaysTheSeparatorOfAPath) {
  const std::string path = "/home/u\xFF/a:b/\\x/\xC3\xA9";
  const std::u16string decoded = decodePath(path);
  EXPECT_EQ(decoded, u"/home/u\xDCFF/a\uF03Ab/\uF05Cx/\u00e9");
  EXPECT_EQ(encodePath(decoded), path);
  std::u16string appended = u"prefix";
  appendDecodedPath(appended, "/x|y");
  EXPECT_EQ(appended, u"prefix/x\uF07Cy");
}

TEST(NameEncoding, TextThatIsNoNameMapsOnlyInvalidBytes) {
  EXPECT_EQ(decodeText("-store"), u"-store");
  EXPECT_EQ(decodeText("a\\b:c|d*e?\t"), u"a\\b:c|d*e?\t");
  EXPECT_EQ(decodeText("\xC3\xA9\xFF"), u"\u00e9\xDCFF");
}

// Bytes of every kind: runs of valid UTF-8 of random code points (private-use twins and
// encoded surrogates included) mixed with random bytes, never '/' or NUL.
std::string randomName(std::mt19937& random) {
  std::string name;
  const int pieces = 1 + static_cast<int>(random() % 6);
  for (int p = 0; p < pieces; ++p) {
    switch (random() % 4) {
      case 0: {
        // Any bytes at all.
        const int count = 1 + static_cast<int>(random() % 5);
        for (int k = 0; k < count; ++k) name += static_cast<char>(1 + random() % 255);
        break;
      }
      case 1:
        // A character that Windows refuses, or a control character.
        name += "\\|*?\"<>:\x01\x09\x0A\x0D\x1B\x1F\x7F"[random() % 15];
        break;
      default: {
        // A code point encoded as UTF-8, surrogates and private-use twins included.
        static constexpr char32_t kRanges[][2] = {
            {0x20, 0x7E},     {0x80, 0x7FF},    {0x800, 0xFFFF},
            {0xD800, 0xDFFF}, {0xF000, 0xF0FF}, {0x10000, 0x10FFFF},
        };
        const auto& range = kRanges[random() % std::size(kRanges)];
        const char32_t c = range[0] + random() % (range[1] - range[0] + 1);
        if (c < 0x80) {
          name += static_cast<char>(c);
        } else if (c < 0x800) {
          name += static_cast<char>(0xC0 | (c >> 6));
          name += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
          name += static_cast<char>(0xE0 | (c >> 12));
          name += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          name += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          name += static_cast<char>(0xF0 | (c >> 18));
          name += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
          name += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          name += static_cast<char>(0x80 | (c & 0x3F));
        }
        break;
      }
    }
  }
  for (char& b : name) {
    if (b == '/' || b == '\0') b = 'x';
  }
  return name;
}

TEST(NameEncoding, EveryByteStringComesBackExactly) {
  std::mt19937 random(2024);
  for (int round = 0; round < 50000; ++round) {
    const std::string name = randomName(random);
    const std::u16string decoded = decodePath(name);
    ASSERT_EQ(encodePath(decoded), name) << hexBytes(name) << "-> " << hexUnits(decoded);
    for (char16_t c : decoded) {
      ASSERT_FALSE(isReservedUnit(c)) << hexBytes(name) << "-> " << hexUnits(decoded);
    }
  }
}

TEST(NameEncoding, EveryTwoByteNameComesBackExactly) {
  for (int first = 1; first < 256; ++first) {
    for (int second = 1; second < 256; ++second) {
      if (first == '/' || second == '/') continue;
      const std::string name{static_cast<char>(first), static_cast<char>(second)};
      const std::u16string decoded = decodePath(name);
      ASSERT_EQ(encodePath(decoded), name) << hexBytes(name);
      for (char16_t c : decoded) ASSERT_FALSE(isReservedUnit(c)) << hexBytes(name);
    }
  }
}

TEST(NameEncoding, TerminalShowsControlCharactersAsQuestionMarks) {
  struct TerminalCase {
    std::string_view name;
    std::string_view shown;
  };
  const TerminalCase names[] = {
      {"plain", "plain"},
      {"\x1B[31mred", "?[31mred"},
      {"a\tb", "a?b"},
      {"line\nbreak", "line?break"},
      {"cr\rhere", "cr?here"},
      {"bell\x07", "bell?"},
      // DEL is a control character too. FAILS at present: the ASCII fast path of
      // appendEncodedText writes every unit from 0x20 to 0x7F unchanged, DEL included.
      {"del\x7F", "del?"},
      {"\xC2\x9Bx", "?x"},  // U+009B, the one-byte control sequence introducer
      {"\xC2\x85", "?"},    // U+0085, next line
      {"bad\xFF\xFE", "bad??"},
      // Characters that are merely refused by Windows are shown as themselves.
      {"a\\b:c|d*e?f\"g<h>", "a\\b:c|d*e?f\"g<h>"},
      {"\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"},
      {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},
  };
  for (const TerminalCase& c : names) {
    SCOPED_TRACE(hexBytes(c.name));
    EXPECT_EQ(terminalText(decodePath(c.name)), c.shown)
        << hexBytes(terminalText(decodePath(c.name)));
  }
  // The program's own text keeps its line ends; only names are made harmless.
  EXPECT_EQ(terminalText(u"browsing /x\n"), "browsing /x\n");
  EXPECT_EQ(terminalText(u"\r\n"), "\r\n");
}

// Fails at present for names holding DEL (0x7F), like the table above.
TEST(NameEncoding, TerminalTextOfAnyNameHoldsNoControlCharacter) {
  std::mt19937 random(77);
  for (int round = 0; round < 20000; ++round) {
    const std::string name = randomName(random);
    const std::string shown = terminalText(decodePath(name));
    for (std::size_t k = 0; k < shown.size(); ++k) {
      const unsigned char b = static_cast<unsigned char>(shown[k]);
      ASSERT_TRUE(b >= 0x20 && b != 0x7F) << hexBytes(name) << "shown as " << hexBytes(shown);
      // U+0080 to U+009F are C2 80 to C2 9F in UTF-8.
      if (b == 0xC2 && k + 1 < shown.size()) {
        const unsigned char next = static_cast<unsigned char>(shown[k + 1]);
        ASSERT_FALSE(next >= 0x80 && next <= 0x9F)
            << hexBytes(name) << "shown as " << hexBytes(shown);
      }
    }
  }
}

}  // namespace
}  // namespace Tallyroot::platform
