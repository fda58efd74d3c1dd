// The checksum field of a stored file line, by checksum type: what each type writes there, so
// that a list stored with one type is not compared field by field with another.
#pragma once

#include <optional>
#include <string_view>

#include "base/checksum_type.h"

namespace Tallyroot {

// True when `field` (the text after the length, without its '|') has the form that `type`
// writes; `present` is false for a line that ends after the length.
bool fitsChecksumField(ChecksumType type, std::u16string_view field, bool present);

// For a stored file line (with its line end) whose field cannot be of `runType`: the type it
// was stored with. None when the field fits `runType`, or fits no type at all (a line that is
// compared as it stands).
std::optional<ChecksumType> otherStoredType(std::u16string_view fileLine, ChecksumType runType);

}  // namespace Tallyroot
