// Telling a stored line's checksum type from its field, so that a list stored with one type
// is refused when compared with another.
#include "actions/checksum_field.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tallyroot {
namespace {

struct FieldCase {
  std::u16string line;
  char16_t runType;
  std::u16string stored;  // the type named as stored; empty when the line is accepted
};

TEST(ChecksumField, OtherStoredTypeTable) {
  const std::u16string md5 = u"0*a|3|98500190 b04fd23c 7d3f96d6 727fe128\r\n";
  const std::u16string crc = u"0*a|3|031a73ae\r\n";
  const std::u16string date = u"1*sub\\a|3|1d9c0e9f0a1b2c3,1d9c0e9f0a1b2c4\r\n";
  const std::u16string none = u"0*a|3\r\n";
  const std::u16string sha256 =
      u"0*a|3|ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad\r\n";
  const std::vector<FieldCase> cases = {
      {md5, u'm', u""},
      {md5, u'c', u"md5"},
      {md5, u'd', u"md5"},
      {md5, u'n', u"md5"},
      {crc, u'c', u""},
      {crc, u'm', u"crc"},
      {crc, u'n', u"crc"},
      {date, u'd', u""},
      {date, u'm', u"date"},
      {date, u'c', u"date"},
      {none, u'n', u""},
      {none, u'm', u"none"},
      {none, u'c', u"none"},
      {none, u'd', u"none"},
      {sha256, u's', u""},
      {sha256, u'm', u"sha256"},
      {sha256, u'c', u"sha256"},
      {md5, u's', u"md5"},
      {crc, u's', u"crc"},
      // A field of no known form is left to the comparison as it stands.
      {u"0*a|3|zzzz\r\n", u'm', u""},
      {u"0*a|3|031A73AE\r\n", u'c', u""},
      {u"0*a|3|98500190 b04fd23c 7d3f96d6\r\n", u'm', u""},
      // A length that is empty or a key without a bar is no file line of ours.
      {u"0*a\r\n", u'm', u""},
  };
  for (const FieldCase& c : cases) {
    const ChecksumFieldForm* stored = otherStoredType(c.line, c.runType);
    const std::u16string name = stored ? std::u16string(stored->name) : std::u16string();
    EXPECT_EQ(name, c.stored) << std::string(c.line.begin(), c.line.end() - 2) << " run "
                              << static_cast<char>(c.runType);
  }
}

TEST(ChecksumField, EveryTypeHasAFormThatFitsItsOwnField) {
  for (char16_t type : {u'c', u'm', u's', u'd', u'n'}) {
    ASSERT_NE(checksumFieldForm(type), nullptr) << static_cast<char>(type);
    EXPECT_EQ(checksumFieldForm(type)->type, type);
  }
  EXPECT_EQ(checksumFieldForm(u'x'), nullptr);
}

}  // namespace
}  // namespace Tallyroot
