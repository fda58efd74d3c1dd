// The checksum types a run can take: one entry each, with the name -checksum knows it by and
// the form of its value in lists and on screen. Everything else about a type is read from its
// entry; only the making of its engine lives with the engines (checksum/digest_engine.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/element_record.h"

namespace Tallyroot {

enum class ChecksumType : std::uint8_t {
  kCrc,     // the program's own 32-bit CRC of the contents
  kMd5,     // the program's MD5 variant of the contents
  kSha256,  // SHA-256 of the contents
  kDate,    // the creation and modification times from the listing
  kNone,    // the length alone
};

// The type a run takes when -checksum does not name one.
inline constexpr ChecksumType kDefaultChecksumType = ChecksumType::kMd5;

// What a file line holds after its length, and so what a type shows after it on screen.
enum class ChecksumForm : std::uint8_t {
  kNothing,  // no field: the line ends after the length
  kWords,    // the digest of the contents: its words as "%08x", `wordSeparator` between them
  kTimes,    // the creation and modification times, "%I64x,%I64x" (on screen each by name)
};

struct ChecksumTypeInfo {
  ChecksumType type;
  std::u16string_view name;  // as given to -checksum
  ChecksumForm form;
  std::uint8_t words = 0;             // kWords: the words of the digest
  std::u16string_view wordSeparator;  // kWords: between two words
};

// Every type, in the order the names are tried; the usage message names the first four in this
// order, with sha256 after md5.
inline constexpr ChecksumTypeInfo kChecksumTypes[] = {
    {ChecksumType::kCrc, u"crc", ChecksumForm::kWords, 1, u""},
    {ChecksumType::kMd5, u"md5", ChecksumForm::kWords, 4, u" "},
    {ChecksumType::kDate, u"date", ChecksumForm::kTimes, 0, u""},
    {ChecksumType::kNone, u"none", ChecksumForm::kNothing, 0, u""},
    {ChecksumType::kSha256, u"sha256", ChecksumForm::kWords, 8, u""},
};

// The entry of a type.
constexpr const ChecksumTypeInfo& checksumTypeInfo(ChecksumType type) {
  for (const ChecksumTypeInfo& entry : kChecksumTypes) {
    if (entry.type == type) return entry;
  }
  return kChecksumTypes[0];  // not reached: every type has its entry
}

// The type a -checksum parameter names; none for a name that is not in the table (names are
// compared exactly, letter case included).
constexpr std::optional<ChecksumType> checksumTypeFromName(std::u16string_view name) {
  for (const ChecksumTypeInfo& entry : kChecksumTypes) {
    if (entry.name == name) return entry.type;
  }
  return std::nullopt;
}

// The name of a type, as -checksum takes it.
constexpr std::u16string_view checksumTypeName(ChecksumType type) {
  return checksumTypeInfo(type).name;
}

// Whether the type reads the file's contents: the types whose value is a digest. The others
// take everything from the listing.
constexpr bool readsContents(ChecksumType type) {
  return checksumTypeInfo(type).form == ChecksumForm::kWords;
}

// The code units of a type's field in a list line (without its '|'); the most a times field
// can take.
constexpr std::size_t longestFieldUnits(const ChecksumTypeInfo& entry) {
  switch (entry.form) {
    case ChecksumForm::kNothing:
      return 0;
    case ChecksumForm::kWords:
      return entry.words * 8u + (entry.words - 1u) * entry.wordSeparator.size();
    case ChecksumForm::kTimes:
      return 16 + 1 + 16;
  }
  return 0;
}

namespace checksum_type_checks {
constexpr bool everyTypeFits() {
  for (const ChecksumTypeInfo& entry : kChecksumTypes) {
    if (&checksumTypeInfo(entry.type) != &entry) return false;  // one entry per type
    if (entry.form == ChecksumForm::kWords && (entry.words == 0 || entry.words > kChecksumWords))
      return false;
    if (longestFieldUnits(entry) > kLongestChecksumUnits) return false;
  }
  return true;
}
}  // namespace checksum_type_checks
// A list line and the walk's checksum words must have room for every type's value.
static_assert(checksum_type_checks::everyTypeFits(),
              "a checksum type with two entries, or one wider than kChecksumWords or "
              "kLongestChecksumUnits allow");

}  // namespace Tallyroot
