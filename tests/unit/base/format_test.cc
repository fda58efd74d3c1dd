/*
 * Tests formatInto and appendFormatted, a formatter that knows only %s, %i, %x, %08x, %I64i, %I64x
 * and %%, and that matches each conversion to one kind of argument. Most tests are tables: each
 * row gives a format, its arguments and the expected text, and formatWith turns the row's vector
 * into a call. A success replaces the buffer's old contents and returns the new length in UTF-16
 * units. A failure returns -1 and leaves the buffer empty, while appendFormatted instead keeps
 * what was there and adds nothing.
 */
#include "base/format.h"
#include "support/test_support.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Tallyroot {
namespace {

using testing_support::narrow;

// One table row; in the failure table, expected is left empty and never read.
struct FormatCase {
  std::u16string_view format;
  std::vector<FormatArg> args;
  std::u16string_view expected;
};

// FormatArgs is an initializer list; the tables hold vectors, so build the call per size.
std::int32_t formatWith(std::u16string& buffer, std::u16string_view format,
                        const std::vector<FormatArg>& args) {
  // Six arguments are enough for every table row, the longest being the five-argument list line;
  // the seven-argument case calls formatInto directly.
  switch (args.size()) {
    case 0:
      return formatInto(buffer, format, {});
    case 1:
      return formatInto(buffer, format, {args[0]});
    case 2:
      return formatInto(buffer, format, {args[0], args[1]});
    case 3:
      return formatInto(buffer, format, {args[0], args[1], args[2]});
    case 4:
      return formatInto(buffer, format, {args[0], args[1], args[2], args[3]});
    case 5:
      return formatInto(buffer, format, {args[0], args[1], args[2], args[3], args[4]});
    case 6:
      return formatInto(buffer, format, {args[0], args[1], args[2], args[3], args[4], args[5]});
    default:
      // Returning -2 rather than the formatter's -1 makes an oversized row fail in both tables: it
      // cannot equal an expected length, and it cannot equal -1.
      ADD_FAILURE() << "too many arguments for the test helper";
      return -2;
  }
}

// The extremes test sign handling at the edges; for example, the magnitude of kInt32Min,
// 2147483648, has no positive int32 counterpart.
constexpr std::int32_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// Kinds are matched loosely within one width: %i takes a uint32, and %x shows int32 -1 as its
// 32-bit pattern ffffffff. Likewise %I64i takes a uint64, and %I64x shows int64 -1 as
// ffffffffffffffff.
TEST(Format, EveryConversion) {
  const std::vector<FormatCase> cases = {
      {u"plain text", {}, u"plain text"},
      {u"", {}, u""},
      // %s copies its text as data, '%' included.
      {u"%s", {u"abc"}, u"abc"},
      {u"<%s>", {u""}, u"<>"},
      {u"%s", {u"100%s%i%%"}, u"100%s%i%%"},
      {u"%s\\%s", {u"D:\\data", u"a%d.txt"}, u"D:\\data\\a%d.txt"},
      {u"%s", {u"\u00e9\u4e2d\U0001F600"}, u"\u00e9\u4e2d\U0001F600"},
      // %i: 32-bit signed decimal.
      {u"%i", {std::int32_t{0}}, u"0"},
      {u"%i", {std::int32_t{42}}, u"42"},
      {u"%i", {std::int32_t{-1}}, u"-1"},
      {u"%i", {std::int32_t{-905}}, u"-905"},
      {u"%i", {kInt32Max}, u"2147483647"},
      {u"%i", {kInt32Min}, u"-2147483648"},
      {u"%i", {std::uint32_t{7}}, u"7"},
      {u"%i*%s", {std::uint32_t{10}, u"a.txt"}, u"10*a.txt"},
      // %x and %08x: 32-bit lowercase hexadecimal, the second zero-filled to eight digits.
      {u"%x", {std::uint32_t{0}}, u"0"},
      {u"%x", {std::uint32_t{255}}, u"ff"},
      {u"%x", {std::uint32_t{0xDEADBEEF}}, u"deadbeef"},
      {u"(0x%x)", {std::uint32_t{0x50}}, u"(0x50)"},
      {u"%x", {std::int32_t{-1}}, u"ffffffff"},
      {u"%08x", {std::uint32_t{0}}, u"00000000"},
      {u"%08x", {std::uint32_t{0x1a}}, u"0000001a"},
      {u"%08x", {std::uint32_t{0x80070005}}, u"80070005"},
      {u"%08x", {std::uint32_t{0xFFFFFFFF}}, u"ffffffff"},
      // %I64i: 64-bit signed decimal, also beyond 2^32.
      {u"%I64i", {std::int64_t{0}}, u"0"},
      {u"%I64i", {std::int64_t{4096}}, u"4096"},
      {u"%I64i", {std::int64_t{4294967295}}, u"4294967295"},
      {u"%I64i", {std::int64_t{4294967296}}, u"4294967296"},
      {u"%I64i", {std::int64_t{5000000000}}, u"5000000000"},
      {u"%I64i", {std::int64_t{-1}}, u"-1"},
      {u"%I64i", {std::int64_t{-5000000000}}, u"-5000000000"},
      {u"%I64i", {kInt64Max}, u"9223372036854775807"},
      {u"%I64i", {kInt64Min}, u"-9223372036854775808"},
      {u"%I64i", {std::uint64_t{1} << 40}, u"1099511627776"},
      // %I64x: 64-bit lowercase hexadecimal without leading zeros.
      {u"%I64x", {std::uint64_t{0}}, u"0"},
      {u"%I64x", {std::uint64_t{0xABC}}, u"abc"},
      {u"%I64x", {std::uint64_t{0x100000000}}, u"100000000"},
      {u"%I64x", {std::uint64_t{0x01D9A0B1C2D3E4F5}}, u"1d9a0b1c2d3e4f5"},
      {u"%I64x", {std::numeric_limits<std::uint64_t>::max()}, u"ffffffffffffffff"},
      {u"%I64x", {std::int64_t{-1}}, u"ffffffffffffffff"},
      // %% is one percent sign and takes no argument.
      {u"%%", {}, u"%"},
      {u"100%%", {}, u"100%"},
      {u"%%s", {}, u"%s"},
      {u"%%%s%%", {u"x"}, u"%x%"},
      // The list-line formats, whole.
      {u"%i*%s||\r\n", {std::uint32_t{0}, u"A"}, u"0*A||\r\n"},
      {u"%i*%s|%I64i|%I64x,%I64x\r\n",
       {std::uint32_t{3}, u"b.txt", std::int64_t{12}, std::uint64_t{0x1d9a0b1c2d3e4f5},
        std::uint64_t{0x1}},
       u"3*b.txt|12|1d9a0b1c2d3e4f5,1\r\n"},
  };
  // Each case is traced by its format, so a failing row can be found in the output.
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(narrow(c.format));
    // Starting from non-empty text proves that formatInto replaces the buffer rather than
    // appending to it.
    std::u16string buffer = u"old contents";
    const std::int32_t length = formatWith(buffer, c.format, c.args);
    EXPECT_EQ(buffer, c.expected) << narrow(buffer);
    // The length counts UTF-16 units; for example, "0*A||\r\n" gives 7.
    EXPECT_EQ(length, static_cast<std::int32_t>(c.expected.size()));
  }
}

// Seven arguments are more than formatWith handles. %08x pads 0x04b2008f to "04b2008f" but leaves
// a full eight-digit value like d98c1dd4 as it is.
TEST(Format, Md5LineWithSevenArguments) {
  std::u16string buffer;
  const std::int32_t length =
      formatInto(buffer, u"%i*%s|%I64i|%08x %08x %08x %08x\r\n",
                 {std::uint32_t{1}, u"A\\x.bin", std::int64_t{0}, std::uint32_t{0xd98c1dd4},
                  std::uint32_t{0x04b2008f}, std::uint32_t{0x980980e9}, std::uint32_t{0x7e42f8ec}});
  EXPECT_EQ(buffer, u"1*A\\x.bin|0|d98c1dd4 04b2008f 980980e9 7e42f8ec\r\n");
  EXPECT_EQ(length, static_cast<std::int32_t>(buffer.size()));
}

// Width is enforced even where the value would fit: %i refuses an int64 of 1, and %I64x refuses a
// uint32. Argument counts must match exactly, in both directions.
TEST(Format, MismatchedMissingOrSurplusArgumentsFail) {
  const std::vector<FormatCase> cases = {
      // Wrong kind of argument.
      {u"%s", {std::int32_t{1}}, {}},
      {u"%s", {std::int64_t{1}}, {}},
      {u"%i", {u"1"}, {}},
      {u"%i", {std::int64_t{1}}, {}},
      {u"%x", {std::uint64_t{1}}, {}},
      {u"%08x", {u"1"}, {}},
      {u"%08x", {std::int64_t{1}}, {}},
      {u"%I64i", {std::int32_t{1}}, {}},
      {u"%I64i", {u"1"}, {}},
      {u"%I64x", {std::uint32_t{1}}, {}},
      {u"%i*%s", {u"a.txt", std::uint32_t{0}}, {}},
      // Too few arguments.
      {u"%s", {}, {}},
      {u"%i", {}, {}},
      {u"%s %s", {u"one"}, {}},
      {u"%i*%s|%I64i", {std::uint32_t{0}, u"a"}, {}},
      // Too many arguments.
      {u"text", {u"surplus"}, {}},
      {u"%%", {std::int32_t{1}}, {}},
      {u"%s", {u"a", u"b"}, {}},
      // Conversions the formatter does not know, and a lone '%' at the end.
      {u"%d", {std::int32_t{1}}, {}},
      {u"%u", {std::uint32_t{1}}, {}},
      {u"%X", {std::uint32_t{1}}, {}},
      {u"%5i", {std::int32_t{1}}, {}},
      {u"%8x", {std::uint32_t{1}}, {}},
      {u"%I32i", {std::int32_t{1}}, {}},
      {u"%I64d", {std::int64_t{1}}, {}},
      {u"%I64", {std::int64_t{1}}, {}},
      {u"%ls", {u"x"}, {}},
      {u"%", {}, {}},
      {u"100%", {}, {}},
      {u"abc%", {std::int32_t{1}}, {}},
  };
  // Every row must fail the same way, whatever the reason: with a -1 result and an emptied buffer.
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(narrow(c.format));
    std::u16string buffer = u"old contents";
    EXPECT_EQ(formatWith(buffer, c.format, c.args), -1);
    // The old contents are cleared even on failure, unlike appendFormatted below.
    EXPECT_TRUE(buffer.empty()) << narrow(buffer);
  }
}

// The second call has two conversions but only one argument, and the third passes the wrong width.
// Neither touches the text already built.
TEST(Format, AppendKeepsWhatWasThereAndAddsNothingOnFailure) {
  std::u16string out = u"0*A";
  EXPECT_TRUE(appendFormatted(out, u"|%I64i\r\n", {std::int64_t{5000000000}}));
  EXPECT_EQ(out, u"0*A|5000000000\r\n");
  EXPECT_FALSE(appendFormatted(out, u"tail %s %i", {u"x"}));
  EXPECT_EQ(out, u"0*A|5000000000\r\n");
  EXPECT_FALSE(appendFormatted(out, u"%I64i", {std::int32_t{1}}));
  EXPECT_EQ(out, u"0*A|5000000000\r\n");
}

}  // namespace
}  // namespace Tallyroot
