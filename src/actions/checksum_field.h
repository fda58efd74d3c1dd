// The checksum field of a stored file line, by checksum type: what each type writes there, so
// that a list stored with one type is not compared field by field with another.
#pragma once

#include <optional>
#include <string_view>

namespace Tallyroot {

struct ChecksumFieldForm {
  char16_t type;             // the run's checksum type character
  std::u16string_view name;  // as given to -checksum
  // True when `field` (the text after the length, without its '|') has this type's form;
  // `present` is false for a line that ends after the length.
  bool (*fits)(std::u16string_view field, bool present);
};

// The form of a type's field; null for a type without a row.
const ChecksumFieldForm* checksumFieldForm(char16_t type);

// For a stored file line (with its line end) whose field cannot be of `runType`: the form of
// the type it was stored with. None when the field fits `runType`, or fits no type at all (a
// line that is compared as it stands).
const ChecksumFieldForm* otherStoredType(std::u16string_view fileLine, char16_t runType);

}  // namespace Tallyroot
