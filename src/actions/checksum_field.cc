#include "actions/checksum_field.h"

namespace Tallyroot {
namespace {

bool isHex(char16_t c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f');
}

bool hexRun(std::u16string_view text, std::size_t minimum, std::size_t maximum) {
  if (text.size() < minimum || text.size() > maximum) return false;
  for (char16_t c : text) {
    if (!isHex(c)) return false;
  }
  return true;
}

bool fitsNone(std::u16string_view, bool present) {
  return !present;
}

// "%08x"
bool fitsCrc(std::u16string_view field, bool present) {
  return present && hexRun(field, 8, 8);
}

// "%08x %08x %08x %08x"
bool fitsMd5(std::u16string_view field, bool present) {
  if (!present || field.size() != 35) return false;
  for (std::size_t group = 0; group < 4; ++group) {
    if (!hexRun(field.substr(group * 9, 8), 8, 8)) return false;
    if (group < 3 && field[group * 9 + 8] != u' ') return false;
  }
  return true;
}

// 64 lowercase hexadecimal digits: the eight words of a SHA-256 digest.
bool fitsSha256(std::u16string_view field, bool present) {
  return present && hexRun(field, 64, 64);
}

// "%I64x,%I64x": creation and modification time.
bool fitsDate(std::u16string_view field, bool present) {
  const std::size_t comma = field.find(u',');
  return present && comma != std::u16string_view::npos && hexRun(field.substr(0, comma), 1, 16) &&
         hexRun(field.substr(comma + 1), 1, 16);
}

}  // namespace

bool fitsChecksumField(ChecksumType type, std::u16string_view field, bool present) {
  switch (type) {
    case ChecksumType::kCrc:
      return fitsCrc(field, present);
    case ChecksumType::kMd5:
      return fitsMd5(field, present);
    case ChecksumType::kSha256:
      return fitsSha256(field, present);
    case ChecksumType::kDate:
      return fitsDate(field, present);
    case ChecksumType::kNone:
      return fitsNone(field, present);
  }
  return false;
}

std::optional<ChecksumType> otherStoredType(std::u16string_view fileLine, ChecksumType runType) {
  std::u16string_view rest = fileLine;
  while (!rest.empty() && (rest.back() == u'\n' || rest.back() == u'\r')) rest.remove_suffix(1);
  const std::size_t lengthBar = rest.find(u'|');
  if (lengthBar == std::u16string_view::npos) return std::nullopt;
  rest.remove_prefix(lengthBar + 1);
  const std::size_t fieldBar = rest.find(u'|');
  const bool present = fieldBar != std::u16string_view::npos;
  const std::u16string_view field = present ? rest.substr(fieldBar + 1) : std::u16string_view();
  if (fitsChecksumField(runType, field, present)) return std::nullopt;
  // The forms exclude one another, so the order in which they are tried does not matter.
  for (const ChecksumTypeName& other : kChecksumTypeNames) {
    if (fitsChecksumField(other.type, field, present)) return other.type;
  }
  return std::nullopt;
}

}  // namespace Tallyroot
