// The checksum types a run can take, and the names -checksum knows them by.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tallyroot {

enum class ChecksumType : std::uint8_t {
  kCrc,     // the program's own 32-bit CRC of the contents
  kMd5,     // the program's MD5 variant of the contents
  kSha256,  // SHA-256 of the contents
  kDate,    // the creation and modification times from the listing
  kNone,    // the length alone
};

struct ChecksumTypeName {
  ChecksumType type;
  std::u16string_view name;  // as given to -checksum
};

// Every type with its name, in the order the names are tried; the usage message names the
// first four in this order, with sha256 after md5.
inline constexpr ChecksumTypeName kChecksumTypeNames[] = {
    {ChecksumType::kCrc, u"crc"},       {ChecksumType::kMd5, u"md5"},
    {ChecksumType::kDate, u"date"},     {ChecksumType::kNone, u"none"},
    {ChecksumType::kSha256, u"sha256"},
};

// The type a -checksum parameter names; none for a name that is not in the table (names are
// compared exactly, letter case included).
constexpr std::optional<ChecksumType> checksumTypeFromName(std::u16string_view name) {
  for (const ChecksumTypeName& entry : kChecksumTypeNames) {
    if (entry.name == name) return entry.type;
  }
  return std::nullopt;
}

// The name of a type, as -checksum takes it.
constexpr std::u16string_view checksumTypeName(ChecksumType type) {
  for (const ChecksumTypeName& entry : kChecksumTypeNames) {
    if (entry.type == type) return entry.name;
  }
  return {};
}

}  // namespace Tallyroot
