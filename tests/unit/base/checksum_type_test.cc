// The names -checksum takes and the types they stand for.
#include "base/checksum_type.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Tallyroot {
namespace {

using testing_support::narrow;

// Each known name must turn into its type and that type back into the same name, so the table and
// both lookups agree in the two directions.
TEST(ChecksumType, NamesAndTypesMapBothWays) {
  const struct {
    std::u16string_view name;
    ChecksumType type;
  } known[] = {
      {u"crc", ChecksumType::kCrc},       {u"md5", ChecksumType::kMd5},
      {u"sha256", ChecksumType::kSha256}, {u"date", ChecksumType::kDate},
      {u"none", ChecksumType::kNone},
  };
  for (const auto& k : known) {
    EXPECT_EQ(checksumTypeFromName(k.name), k.type) << narrow(k.name);
    EXPECT_EQ(checksumTypeName(k.type), k.name) << narrow(k.name);
  }
  // Every type has one name of its own.
  std::set<ChecksumType> types;
  // A set drops duplicate types, so its size equals the table's length only when no two entries
  // share a type.
  for (const ChecksumTypeInfo& entry : kChecksumTypes) types.insert(entry.type);
  EXPECT_EQ(types.size(), std::size(kChecksumTypes));
}

TEST(ChecksumType, OnlyExactNamesAreKnown) {
  for (std::u16string_view name :
       {u"", u"MD5", u"Crc", u"md", u"md55", u"sha", u"sha-256", u" md5", u"none ", u"c"}) {
    // A change of case, a cut or added character, or surrounding spaces must all give no type.
    EXPECT_EQ(checksumTypeFromName(name), std::nullopt) << "'" << narrow(name) << "'";
  }
}

}  // namespace
}  // namespace Tallyroot
