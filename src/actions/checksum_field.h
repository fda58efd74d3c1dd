// The checksum field of a file line, by checksum type: how each type writes its value in a
// list and on screen, and whether a stored field has the form a type writes, so that a list
// stored with one type is not compared field by field with another. Every rule follows the
// type's entry in kChecksumTypes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/checksum_type.h"
#include "base/element_record.h"

namespace Tallyroot {

// Appends the field of a file line as the list holds it: '|' and the value, or nothing for a
// type without a field. `checksum` holds the digest's words.
void appendStoredField(std::u16string& line, ChecksumType type, const ElementRecord& record,
                       const std::uint32_t* checksum);

// Appends what the screen shows of the value after the length: " -> Checksum: <words>",
// " -> Created: <time> -> Modified: <time>", or nothing.
void appendShownField(std::u16string& text, ChecksumType type, const ElementRecord& record,
                      const std::uint32_t* checksum);

// True when `field` (the text after the length, without its '|') has the form that `type`
// writes; `present` is false for a line that ends after the length.
bool fitsChecksumField(ChecksumType type, std::u16string_view field, bool present);

// For a stored file line (with its line end) whose field cannot be of `runType`: the type it
// was stored with. None when the field fits `runType`, or fits no type at all (a line that is
// compared as it stands).
std::optional<ChecksumType> otherStoredType(std::u16string_view fileLine, ChecksumType runType);

}  // namespace Tallyroot
