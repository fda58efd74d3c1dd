// The case folding of names is one table in every build: the Latin-1 rule below 256 and
// Unicode's simple lower-case mappings above, whatever the runtime's own lower-casing says.
#include <gtest/gtest.h>

#include "base/case_folding.h"

namespace Tallyroot {
namespace {

// Below 256: A-Z and 0xC0-0xDE except 0xD7 to lower case, everything else unchanged.
TEST(CaseFolding, FoldsLatin1ByItsOwnRule) {
  for (unsigned unit = 0; unit < 0x100; ++unit) {
    const bool upper =
        (unit >= 'A' && unit <= 'Z') || (unit >= 0xC0 && unit <= 0xDE && unit != 0xD7);
    const unsigned expected = upper ? unit + 0x20 : unit;
    EXPECT_EQ(static_cast<unsigned>(foldCase(static_cast<char16_t>(unit))), expected)
        << std::hex << unit;
  }
}

// Values from UnicodeData.txt's simple lower-case field. The first block are the characters
// the C library's and the Windows runtime's tables folded differently.
TEST(CaseFolding, FoldsByUnicodesSimpleLowerCaseMappings) {
  struct Case {
    char16_t unit;
    char16_t folded;
  };
  const Case cases[] = {
      {0x0130, 0x0069},  // capital I with dot above: i
      {0x01C5, 0x01C6},  // title-case Dz with caron
      {0x01C8, 0x01C9},  // title-case Lj
      {0x01CB, 0x01CC},  // title-case Nj
      {0x01F2, 0x01F3},  // title-case Dz
      {0x03F4, 0x03B8},  // capital theta symbol: theta
      {0x1E9E, 0x00DF},  // capital sharp s: sharp s
      {0x2126, 0x03C9},  // ohm sign: omega
      {0x212A, 0x006B},  // kelvin sign: k
      {0x212B, 0x00E5},  // angstrom sign: a with ring
      {0x0100, 0x0101},  // A with macron
      {0x0178, 0x00FF},  // Y with diaeresis
      {0x0391, 0x03B1},  // Greek Alpha
      {0x03A3, 0x03C3},  // Greek Sigma
      {0x0416, 0x0436},  // Cyrillic Zhe
      {0x10A0, 0x2D00},  // Georgian An
      {0x2C2F, 0x2C5F},  // Glagolitic Caudate Chrivi (Unicode 14)
      {0xA7C0, 0xA7C1},  // Old Polish O (Unicode 14)
      {0xFF21, 0xFF41},  // fullwidth A
      {0x2160, 0x2170},  // Roman numeral one
      {0x24B6, 0x24D0},  // circled A
      // No simple lower-case mapping: unchanged.
      {0x01C6, 0x01C6},
      {0x03B1, 0x03B1},
      {0x0131, 0x0131},  // dotless i
      {0x00B5, 0x00B5},  // micro sign
      {0xF05C, 0xF05C},
      {0xFFFF, 0xFFFF},
      // Halves of surrogate pairs stay as they are.
      {0xD800, 0xD800},
      {0xDBFF, 0xDBFF},
      {0xDC00, 0xDC00},
      {0xDFFF, 0xDFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(static_cast<unsigned>(foldCase(c.unit)), static_cast<unsigned>(c.folded))
        << "U+" << std::hex << static_cast<unsigned>(c.unit);
  }
}

// Whole-table properties: folding twice changes nothing more, and nothing maps into a surrogate.
TEST(CaseFolding, FoldingIsIdempotentAndStaysOutOfSurrogates) {
  unsigned changed = 0;
  for (unsigned unit = 0; unit < 0x10000; ++unit) {
    const char16_t once = foldCase(static_cast<char16_t>(unit));
    EXPECT_EQ(foldCase(once), once) << std::hex << unit;
    if (unit < 0xD800 || unit > 0xDFFF) {
      EXPECT_FALSE(once >= 0xD800 && once <= 0xDFFF) << std::hex << unit;
    }
    if (once != unit) ++changed;
  }
  // A table that lost its generated part would still fold Latin-1 (56 units).
  EXPECT_GT(changed, 1000u);
}

}  // namespace
}  // namespace Tallyroot
