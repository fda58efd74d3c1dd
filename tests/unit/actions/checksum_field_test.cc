// Telling a stored line's checksum type from its field, so that a list stored with one type
// is refused when compared with another.
#include "actions/checksum_field.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

namespace Tallyroot {
namespace {

struct FieldCase {
  std::u16string line;
  ChecksumType runType;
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
      {md5, ChecksumType::kMd5, u""},
      {md5, ChecksumType::kCrc, u"md5"},
      {md5, ChecksumType::kDate, u"md5"},
      {md5, ChecksumType::kNone, u"md5"},
      {crc, ChecksumType::kCrc, u""},
      {crc, ChecksumType::kMd5, u"crc"},
      {crc, ChecksumType::kNone, u"crc"},
      {date, ChecksumType::kDate, u""},
      {date, ChecksumType::kMd5, u"date"},
      {date, ChecksumType::kCrc, u"date"},
      {none, ChecksumType::kNone, u""},
      {none, ChecksumType::kMd5, u"none"},
      {none, ChecksumType::kCrc, u"none"},
      {none, ChecksumType::kDate, u"none"},
      {sha256, ChecksumType::kSha256, u""},
      {sha256, ChecksumType::kMd5, u"sha256"},
      {sha256, ChecksumType::kCrc, u"sha256"},
      {md5, ChecksumType::kSha256, u"md5"},
      {crc, ChecksumType::kSha256, u"crc"},
      // A field of no known form is left to the comparison as it stands.
      {u"0*a|3|zzzz\r\n", ChecksumType::kMd5, u""},
      {u"0*a|3|031A73AE\r\n", ChecksumType::kCrc, u""},
      {u"0*a|3|98500190 b04fd23c 7d3f96d6\r\n", ChecksumType::kMd5, u""},
      // A length that is empty or a key without a bar is no file line of ours.
      {u"0*a\r\n", ChecksumType::kMd5, u""},
  };
  for (const FieldCase& c : cases) {
    const std::optional<ChecksumType> stored = otherStoredType(c.line, c.runType);
    const std::u16string name =
        stored ? std::u16string(checksumTypeName(*stored)) : std::u16string();
    const std::u16string_view run = checksumTypeName(c.runType);
    EXPECT_EQ(name, c.stored) << std::string(c.line.begin(), c.line.end() - 2) << " run "
                              << std::string(run.begin(), run.end());
  }
}

// Each type's own field fits its form and no other: the forms exclude one another, so the
// type a stored line was written with is told without regard to the order they are tried in.
TEST(ChecksumField, EveryTypeFitsItsOwnFieldAndNoOther) {
  struct OwnField {
    ChecksumType type;
    std::u16string_view field;
    bool present;
  };
  const OwnField fields[] = {
      {ChecksumType::kCrc, u"031a73ae", true},
      {ChecksumType::kMd5, u"98500190 b04fd23c 7d3f96d6 727fe128", true},
      {ChecksumType::kSha256, u"ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
       true},
      {ChecksumType::kDate, u"1d9c0e9f0a1b2c3,1d9c0e9f0a1b2c4", true},
      {ChecksumType::kNone, u"", false},
  };
  ASSERT_EQ(std::size(fields), std::size(kChecksumTypes)) << "a type without a field here";
  for (const OwnField& own : fields) {
    for (const ChecksumTypeInfo& form : kChecksumTypes) {
      EXPECT_EQ(fitsChecksumField(form.type, own.field, own.present), form.type == own.type)
          << "field of "
          << std::string(checksumTypeName(own.type).begin(), checksumTypeName(own.type).end())
          << " against the form of " << std::string(form.name.begin(), form.name.end());
    }
  }
}

// What a type writes into a list is what its check accepts, for every entry of the table:
// the writing and the check follow the same entry.
TEST(ChecksumField, WhatEachTypeWritesFitsItsOwnCheck) {
  alignas(8) unsigned char bytes[ElementRecord::kNameOffset + 8] = {};
  ElementRecord* record = new (bytes) ElementRecord();
  const std::uint32_t checksum[kChecksumWords] = {0, 0xffffffff, 0x12, 0xabcdef01,
                                                  5, 6,          7,    0x80000000};
  for (const ChecksumTypeInfo& entry : kChecksumTypes) {
    SCOPED_TRACE(std::string(entry.name.begin(), entry.name.end()));
    std::u16string line = u"0*a|3";
    appendStoredField(line, entry.type, *record, checksum);
    const bool present = line.size() > 5;
    const std::u16string_view field =
        present ? std::u16string_view(line).substr(6) : std::u16string_view();
    EXPECT_EQ(present, entry.form != ChecksumForm::kNothing);
    EXPECT_TRUE(fitsChecksumField(entry.type, field, present));
    if (entry.form == ChecksumForm::kWords) {
      EXPECT_EQ(field.size(), longestFieldUnits(entry));
    }
    line.append(u"\r\n");
    for (const ChecksumTypeInfo& run : kChecksumTypes) {
      const std::optional<ChecksumType> stored = otherStoredType(line, run.type);
      EXPECT_EQ(stored, run.type == entry.type ? std::nullopt : std::optional(entry.type));
    }
  }
}

}  // namespace
}  // namespace Tallyroot
